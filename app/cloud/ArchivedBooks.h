#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/shelf/ShelfSort.h"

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

// Choice 1: asks the store to take each book in order (`move` gives the reply's code) and
// deletes the files of each one it took. A refusal while online goes on with the next book; while
// offline it ends the loop. True when every book moved.
struct ArchiveToCloudSteps {
    std::function<std::string(const std::string& bookId)> move;
    std::function<void(const std::string& bookId)> deleteFiles;
    std::function<bool()> online;
};
bool MoveArchivedBooksToCloud(const std::vector<std::string>& bookIds, const ArchiveToCloudSteps& steps);

}  // namespace quillby
