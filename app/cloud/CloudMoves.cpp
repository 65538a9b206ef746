#include "app/cloud/CloudMoves.h"

#include "core/db/LocalDatabase.h"

namespace quillby {

void MarkMovingToCloud(const LocalDatabase& database, const std::string& userName,
                       const std::vector<std::string>& bookIds)
{
    SqliteConnection db = database.Open();
    TransactionGuard transaction(db, TransactionGuard::Kind::Immediate);
    for (const std::string& id : bookIds)
        db.Execute("UPDATE mybooks SET moving_to_cloud = 1 WHERE book_id = ? AND user_name = ?", {id, userName});
    transaction.Commit();
}

CloudReply ApplyCloudMove(const LocalDatabase& database, const std::string& userName,
                          const std::vector<std::string>& bookIds, std::string_view body, const CloudMoveSteps& steps,
                          bool removeFiles)
{
    CloudReply reply = ReadCloudReply(body);
    if (!reply.removed)
        return reply;
    for (const std::string& id : bookIds)
        if (steps.cancelDownload)
            steps.cancelDownload(id);
    {
        SqliteConnection db = database.Open();
        TransactionGuard transaction(db, TransactionGuard::Kind::Immediate);
        for (const std::string& id : bookIds)
            db.Execute("DELETE FROM mybooks WHERE book_id = ? AND user_name = ?", {id, userName});
        transaction.Commit();
    }
    // Files go only once their rows are gone, so no book is left on the shelf without its files.
    if (removeFiles && steps.deleteFiles)
        for (const std::string& id : bookIds)
            steps.deleteFiles(id);
    if (steps.rebuildBookList)
        steps.rebuildBookList();
    return reply;
}

CloudReply MoveBooksToCloud(const LocalDatabase& database, const std::string& userName,
                            const std::vector<std::string>& bookIds, const CloudMoveSteps& steps, bool removeFiles)
{
    if (bookIds.empty())
        return {true, true, std::string(kMoveSuccessCode)};
    MarkMovingToCloud(database, userName, bookIds);
    return ApplyCloudMove(database, userName, bookIds, steps.send(JoinBookIds(bookIds)), steps, removeFiles);
}

}  // namespace quillby
