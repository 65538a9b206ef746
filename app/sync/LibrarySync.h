#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/state/Book.h"
#include "core/ws/StoreTransport.h"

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
        TooLarge,  // the reply is past what a library can hold (its size or its entries): nothing written
    };
    Kind kind = Kind::Failed;
    std::string version;  // the stored library version after the run
    // Books whose downloaded files are outdated (a newer edition, or a sample that was bought):
    // their folders are deleted after the commit.
    std::vector<std::string> outdatedBooks;
    // Books marked as leaving for My Cloud that the store's whole list, read in full, no longer
    // holds: their rows went with the run's transaction; their folders are deleted after the commit.
    std::vector<std::string> movedToCloud;
    int inserted = 0;
    int updated = 0;
};

// The books marked as leaving for My Cloud when a request went out, each with its mark: a mark
// made later (a new move while the request was out) is not the request's to settle.
using MovingToCloudMarks = std::vector<std::pair<std::string, std::string>>;

// Past these a syncMyBooks reply is no library but a fault or an attack: it changes nothing, and
// memory stays bounded however the store answers. Far above the largest account (10,000 books
// make 5 MB).
constexpr std::size_t kMostSyncReplyBytes = StoreRequest::kMostStoreReplyBytes;
constexpr std::size_t kMostSyncReplyEntries = 100000;

// Brings the user's mybooks rows and the in-memory book list up to date with the store's list.
class LibrarySync {
public:
    LibrarySync(const LocalDatabase& database, std::string userName);

    // Builds the list from the user's rows when it is empty (or `clear` asks for it anew).
    void LoadBookList(TBookList& books, bool clear) const;

    // The moves to My Cloud that were asked for and whose answers were never applied (the program
    // ended, or the answer was lost or refused): when there are any, the next run asks for the
    // store's whole list to settle them.
    MovingToCloudMarks MarksMovingToCloud() const;

    // Applies a syncMyBooks reply in one transaction. The book list changes only when the
    // transaction committed, and then follows what was written. `wholeList`: the request sent the
    // version "0", so the reply lists every book the store has in the user's My Books, and these
    // marks (taken before the request went out) follow it: a marked book gone from the list was
    // moved. Only a list read in full may say so: its count is its number of entries and every
    // entry is a book; any other list leaves every mark and every row.
    SyncOutcome ApplyReply(const std::string& reply, TBookList& books,
                           const MovingToCloudMarks* wholeList = nullptr) const;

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
