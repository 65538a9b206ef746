#pragma once

#include <chrono>
#include <functional>

#include "app/state/MainWindowState.h"
#include "app/tasks/BackgroundWork.h"
#include "core/state/Global.h"

namespace quillby {

// TCloseDlg.Choice.
enum class CloseChoice { None = 0, Close = 1, Cancel = 2, BackToShelf = 3 };

// The main window's close handler without widgets. The window supplies what it shows and
// does; Run decides, stops the background work, and answers whether the window may close.
class MainCloseFlow {
public:
    struct Hooks {
        std::function<bool()> readerVisible;  // PanelReader
        std::function<bool()> epubVisible;  // PanelEpub
        std::function<CloseChoice()> askCloseDialog;  // CloseDlg shown modally
        std::function<void()> closeEpubBook;  // RzBmpButtonEpubBackClick
        std::function<void()> closePdfBook;  // ButtonBackClick
        std::function<void(const std::string&, const std::string&)> setSetting;
        std::function<int()> sortIndex;  // ComboBoxSortShelf
        std::function<void()> saveReadingPosition;  // PanelReader visible: position and "nuv zoom"
        std::function<void()> stopDownloads;  // TimerDownloadBook off, queue emptied
        std::function<void(std::chrono::milliseconds)> pumpEvents;
        // The window takes no input while it closes; empty: nothing to disable.
        std::function<void(bool)> setWindowEnabled;
    };

    // Decision 22: the wait is bounded so a stuck transfer cannot keep the program alive.
    static constexpr std::chrono::milliseconds kWaitLimit {30000};

    MainCloseFlow(TGlobal& global, MainWindowState& state, BackgroundWork& work, Hooks hooks,
                  std::chrono::milliseconds waitLimit = kWaitLimit)
        : global_(global), state_(state), work_(work), hooks_(std::move(hooks)), waitLimit_(waitLimit)
    { }

    // True: the window closes (hides). False: it stays open.
    bool Run();

    bool Closing() const { return closing_; }

private:
    TGlobal& global_;
    MainWindowState& state_;
    BackgroundWork& work_;
    Hooks hooks_;
    std::chrono::milliseconds waitLimit_;
    bool closing_ = false;
};

}  // namespace quillby
