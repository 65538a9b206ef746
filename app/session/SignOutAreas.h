#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace quillby {

// What the sign-out does to the main window's areas, one call per step in the order the sign-out
// makes them. The frame implements it over its timers and screens; tests record the calls.
class ISignOutAreas {
public:
    virtual ~ISignOutAreas() = default;

    // Logout command: leaves the page-image screen as its Back button does (tips hidden, position
    // and "nuv zoom" stored, book closed, last_open_date stamped). False when it was not showing.
    virtual bool LeavePdfScreen() = 0;
    virtual void SetBusyCursor(bool busy) = 0;

    virtual void StopSyncTimer() = 0;
    virtual void EmptyCollectionMenus() = 0;
    virtual void EmptyBookList() = 0;
    virtual void HideCoverViews() = 0;
    // The archive-to-cloud offer may be made again after the next sign-in.
    virtual void ForgetArchiveMigrationAsked() = 0;
    // TimerDownloadBook, TimerGetThumbnail and the library-version poll: no new task starts.
    virtual void StopTaskTimers() = 0;
    // The next user must not inherit the queue.
    virtual void EmptyDownloadQueue() = 0;
    virtual void EmptySearchBox() = 0;
    // Downloads and cover fetches are cancelled through their tokens.
    virtual void BreakOffTransfers() = 0;
    // Runs the event loop until every registered task has finished or `limit` has passed; a
    // result arriving later is dropped. True when everything finished in time.
    virtual bool WaitForBackgroundWork(std::chrono::milliseconds limit) = 0;
    // Closes the main window; the start-up sequence then shows the login again.
    virtual void CloseMainWindow() = 0;

    // Runs `step` once the event in progress has been handled (the invalid-token sign-out is
    // asked for from inside a task's hand-over, which the wait would otherwise wait for).
    virtual void Later(std::function<void()> step) = 0;
};

}  // namespace quillby
