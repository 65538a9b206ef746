#include "app/cloud/CloudMoves.h"

#include "core/db/LocalDatabase.h"

namespace quillby {

void MarkMovingToCloud(const LocalDatabase& database, const std::string& userName,
                       const std::vector<std::string>& bookIds)
{
    SqliteConnection db = database.Open();
    TransactionGuard transaction(db, TransactionGuard::Kind::Immediate);
    // Each move marks with a number of its own, so a synchronisation whose request was already out
    // settles only the marks that were there when it went, never this move's.
    const std::string mark = db.QueryValue("SELECT coalesce(max(moving_to_cloud), 0) + 1 FROM mybooks");
    for (const std::string& id : bookIds)
        db.Execute("UPDATE mybooks SET moving_to_cloud = ? WHERE book_id = ? AND user_name = ?", {mark, id, userName});
    transaction.Commit();
}

CloudReply ApplyCloudMove(const LocalDatabase& database, const std::string& userName,
                          const std::vector<std::string>& bookIds, CloudReply reply, const CloudMoveSteps& steps,
                          bool removeFiles)
{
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
    return ApplyCloudMove(database, userName, bookIds, ReadCloudReply(steps.send(JoinBookIds(bookIds))), steps,
                          removeFiles);
}

}  // namespace quillby
