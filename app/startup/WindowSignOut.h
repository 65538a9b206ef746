#pragma once

#include "app/session/SignOutAreas.h"
#include "app/widgets/BusyCursor.h"

class QTimer;

namespace quillby {

class CloudArea;
class CollectionsArea;
class IPdfReading;
class TFormMain;
class TransferArea;

// The sign-out's steps on the main window and the areas built around it: their timers, the
// transfers, the shelf's covers and search box, and the page-image screen.
class WindowSignOut final : public ISignOutAreas {
public:
    struct Timers {
        QTimer& syncMyBook;
        QTimer& downloadBook;
        QTimer& getThumbnail;
        QTimer& getForeground;
        QTimer& checkBookValid;
        QTimer& closeHint;
    };
    // The areas that were built; an area left out has nothing to stop or empty.
    struct Areas {
        TransferArea* transfers = nullptr;
        CollectionsArea* collections = nullptr;
        CloudArea* cloud = nullptr;
    };

    WindowSignOut(TFormMain& main, Timers timers) : main_(main), timers_(timers) { }

    void SetAreas(Areas areas) { areas_ = areas; }
    // The page-image screen's Back, which the sign-out takes to leave the screen.
    void SetPdfReading(IPdfReading* reading) { pdfReading_ = reading; }

    bool LeavePdfScreen() override;
    void SetBusyCursor(bool busy) override;
    void StopSyncTimer() override;
    void EmptyCollectionMenus() override;
    void EmptyBookList() override;
    void HideCoverViews() override;
    void ForgetArchiveMigrationAsked() override;
    void StopTaskTimers() override;
    void EmptyDownloadQueue() override;
    void EmptySearchBox() override;
    void BreakOffTransfers() override;
    bool WaitForBackgroundWork(std::chrono::milliseconds limit) override;
    void CloseMainWindow() override;
    void Later(std::function<void()> step) override;

private:
    // Nothing of the user who left stays on any window: dialogs, shelf, counts, collections, pages.
    void ForgetSignedOutUser();

    TFormMain& main_;
    Timers timers_;
    Areas areas_;
    IPdfReading* pdfReading_ = nullptr;
    BusyCursor busyCursor_;
};

}  // namespace quillby
