#pragma once

#include <atomic>
#include <string>

namespace quillby {

// State the main window's areas share; TFormMain owns the one instance.
struct MainWindowState {
    // Connectivity (refreshed by the connectivity watch).
    std::atomic<bool> IsOnline {false};
    bool WasOnline = false;
    // Raised when the window closes or the user cancels the running download; pool tasks read it.
    std::atomic<bool> StopBackgroundWork {false};
    bool CtrlHeld = false;

    // Shelf layout.
    bool ShelfReady = false;
    int ShelfColumns = 1;
    int ShelfColumnsLaidOut = 0;
    bool ShelfDragging = false;
    std::string ShelfSortColumn = "last_open_date";
    std::string ShelfSortOrder = " DESC";

    // Reading screens.
    std::string CurrentBookId;
    std::string EpubBookId;
    bool EpubClosedOnExit = false;
    bool LiteModeOn = false;
    bool SyncLastReadOn = false;
};

}  // namespace quillby
