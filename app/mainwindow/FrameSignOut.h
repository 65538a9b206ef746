#pragma once

#include "app/session/SignOutAreas.h"
#include "app/widgets/BusyCursor.h"

namespace quillby {

class IPdfReading;
class ISettingsStore;
class TFormMain;

// The sign-out's steps on the main window as it is built: its timers, the transfers, the shelf's
// covers and search box, and the page-image screen.
class FrameSignOut final : public ISignOutAreas {
public:
    FrameSignOut(TFormMain& main, ISettingsStore& settings) : main_(main), settings_(settings) { }

    // The page-image screen's Back, once the reading area offers it; until then the frame closes
    // the book itself.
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
    ISettingsStore& settings_;
    IPdfReading* pdfReading_ = nullptr;
    BusyCursor busyCursor_;
};

}  // namespace quillby
