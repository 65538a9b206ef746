#pragma once

#include <atomic>

#include "app/seams/ForegroundWatch.h"
#include "app/state/ShelfSortOrder.h"
#include "core/state/Book.h"

namespace quillby {

// State the main window's areas share; TFormMain owns the one instance.
struct MainWindowState {
    // Connectivity (refreshed by the connectivity watch).
    std::atomic<bool> IsOnline {false};
    // Raised when the window closes or the user cancels the running download; pool tasks read it.
    std::atomic<bool> StopBackgroundWork {false};

    // Shelf sort: most recently opened first until the user picks another order.
    ShelfSort CurrentSort;

    // The signed-in user's mybooks rows in memory, built once per user and extended by the
    // synchronisations (user-interface thread).
    TBookList BookList;
    // Ticks spent in other programs; the handlers of the program's own modal dialogs reset it.
    ForegroundWatch Foreground;

    // The close handler closes an open EPUB book once, even if the close is asked for again.
    bool EpubClosedOnExit = false;
};

}  // namespace quillby
