#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cloud/CloudRules.h"

namespace quillby {

class LocalDatabase;

// Moving books to My Cloud once the user confirmed: the request, then (on the store's yes) the
// books leave the device. The steps are the program's own or a test's.
struct CloudMoveSteps {
    // deleteFromMyBook with the ids joined as JoinBookIds does; the reply's body, empty on failure.
    std::function<std::string(const std::string& joinedIds)> send;
    // A book about to leave: its download is cancelled first.
    std::function<void(const std::string& bookId)> cancelDownload;
    // After the rows are gone: the book's files.
    std::function<void(const std::string& bookId)> deleteFiles;
    // After the rows are gone: the in-memory book list follows the database.
    std::function<void()> rebuildBookList;
};

// Marks the books as leaving for My Cloud, before their request goes out. Should the program end
// before the store's answer is applied, or the answer be lost, the next synchronisation finds the
// mark and follows the store's list: a book the store no longer has in My Books leaves the shelf,
// the others stay. Throws SqliteError; then no request may go out.
void MarkMovingToCloud(const LocalDatabase& database, const std::string& userName,
                       const std::vector<std::string>& bookIds);

// What the device does with the store's reply (as ReadCloudReply read it) to the request for
// `bookIds`: on the store's yes each book's download is cancelled, the rows (and their marks) go
// in one transaction, then (with `removeFiles`) each book's files, then the book list is rebuilt.
// Any other reply leaves the marks for the next synchronisation. `steps.send` is not used.
CloudReply ApplyCloudMove(const LocalDatabase& database, const std::string& userName,
                          const std::vector<std::string>& bookIds, CloudReply reply, const CloudMoveSteps& steps,
                          bool removeFiles);

// Marks the books, sends the request for `bookIds` (none: nothing is sent and the answer is a
// success), then applies the reply as ApplyCloudMove does.
CloudReply MoveBooksToCloud(const LocalDatabase& database, const std::string& userName,
                            const std::vector<std::string>& bookIds, const CloudMoveSteps& steps, bool removeFiles);

}  // namespace quillby
