#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/ShelfSortOrder.h"

namespace quillby {

class LocalDatabase;

// Books archived by earlier versions of the shelf (is_active 0) and the offer's three choices.

struct ArchivedBook {
    std::string bookId;
    std::string bookName;
};

// The user's archived books in the collection shown (none = every collection), with a name, in the
// shelf's sort order.
std::vector<ArchivedBook> LoadArchivedBooks(const LocalDatabase& database, const std::string& userName,
                                            std::optional<long long> collectionId, const ShelfSort& sort);

// The ids whose name contains the search box's text (letter case ignored in every script); every
// id when the box holds no search.
std::vector<std::string> ArchivedIdsMatching(const std::vector<ArchivedBook>& books, const std::string& searchBoxText);

// Choices 2 and 3: each book back on the shelf, not downloaded, opened `now` ("yyyymmddhhnnss"),
// and in `collectionId` when given; all books or none, in one transaction.
void RestoreArchivedBooks(const LocalDatabase& database, const std::string& userName,
                          const std::vector<std::string>& bookIds, const std::string& now,
                          std::optional<long long> collectionId);

// The user's "My Old Archive" collection: the existing one, or a new one. `created` tells which.
struct OldArchiveCollection {
    std::string id;
    bool created = false;
};
OldArchiveCollection EnsureOldArchiveCollection(const LocalDatabase& database, const std::string& userName);

// Choice 1: the store is asked to take each book in turn, one request at a time, and the files of
// each book it took are deleted. A refusal while online goes on with the next book; while offline
// it ends the run.
class ArchiveToCloudRun {
public:
    explicit ArchiveToCloudRun(std::vector<std::string> bookIds) : bookIds_(std::move(bookIds)) { }

    // The book to ask the store for next; none once the run is over.
    std::optional<std::string> Next() const;
    // The store's code for the book Next() gave. True when the store took it: its files go.
    bool Answered(const std::string& code, bool online);
    // Every book asked for so far was taken.
    bool AllMoved() const { return allMoved_; }

private:
    std::vector<std::string> bookIds_;
    std::size_t next_ = 0;
    bool allMoved_ = true;
    bool stopped_ = false;
};

}  // namespace quillby
