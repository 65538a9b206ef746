#pragma once

#include <string>
#include <vector>

#include "core/state/Book.h"

namespace quillby {

class LocalDatabase;

// What one syncMyBooks reply did to the local library. Widget-free: the main window's sync area
// shows the outcome (messages, leaving a reading screen, deleting book folders after the commit).
struct SyncOutcome {
    enum class Kind {
        Failed,  // empty or unreadable reply, or a statement failed: nothing changed
        InvalidToken,  // the store no longer knows the token: nothing written, the user must sign in again
        Unchanged,  // success other than "True" or update other than "1": nothing written
        Updated,  // rows written and the new library version stored
    };
    Kind kind = Kind::Failed;
    std::string version;  // the stored library version after the run
    // Books whose downloaded files are outdated (a newer edition, or a sample that was bought):
    // their folders are deleted after the commit.
    std::vector<std::string> outdatedBooks;
    // Books marked as leaving for My Cloud that the store's whole list no longer holds: their
    // rows went with the run's transaction; their folders are deleted after the commit.
    std::vector<std::string> movedToCloud;
    int inserted = 0;
    int updated = 0;
};

// Brings the user's mybooks rows and the in-memory book list up to date with the store's list.
class LibrarySync {
public:
    LibrarySync(const LocalDatabase& database, std::string userName);

    // Builds the list from the user's rows when it is empty (or `clear` asks for it anew).
    void LoadBookList(TBookList& books, bool clear) const;

    // A move to My Cloud was asked for and its answer never applied (the program ended, or the
    // answer was lost or refused): the next run asks for the store's whole list to settle it.
    bool HasBooksMovingToCloud() const;

    // Applies a syncMyBooks reply in one transaction. The book list changes only when the
    // transaction committed, and then follows what was written. `wholeList`: the request sent the
    // version "0", so the reply lists every book the store has in the user's My Books; the books
    // marked as leaving for My Cloud then follow it (gone from the list: the move was made).
    SyncOutcome ApplyReply(const std::string& reply, TBookList& books, bool wholeList = false) const;

private:
    const LocalDatabase& database_;
    std::string userName_;
};

// True when a received edition replaces the stored one: as numbers when both are decimal digits,
// otherwise byte by byte (a text that begins another is the smaller).
bool IsNewerEdition(const std::string& received, const std::string& stored);

// The buy date's digits in the order year, month, day, hour, minute, second ("yyyymmddhhnnss");
// a short date gives a shorter text.
std::string LastOpenFromBuyDate(const std::string& buyDate);

}  // namespace quillby
