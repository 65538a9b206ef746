/*
 * Reads, filters and restores the user's archived (is_active 0) books in the local database. It
 * also runs the per-book state of moving them to the cloud. LoadArchivedBooks gives the list.
 * ArchivedIdsMatching narrows it by the search box for choices 2 and 3. RestoreArchivedBooks then
 * reactivates those ids in one transaction. ArchiveToCloudRun only counts answers: its caller
 * sends each request and reports the code back.
 */
#include "app/cloud/ArchivedBooks.h"

#include <QString>

#include "app/cloud/CloudRules.h"
#include "app/widgets/Text.h"
#include "core/db/LocalDatabase.h"
#include "core/text/BookSearch.h"

namespace quillby {

std::vector<ArchivedBook> LoadArchivedBooks(const LocalDatabase& database, const std::string& userName,
                                            std::optional<long long> collectionId, const ShelfSort& sort)
{
    // The collection and the user are bound; the sort column comes from the fixed table.
    std::string sql = "SELECT book_id, book_name FROM mybooks WHERE is_active = 0";
    // The collection placeholder is added only when a collection is given, so the bound values in
    // Query must follow the same condition.
    if (collectionId)
        sql += " AND collection_id = ?";
    // LIKE '%%' matches any non-null name, so rows whose book_name is NULL are left out.
    sql += " AND user_name = ? AND book_name LIKE '%%' ORDER BY ";
    // The column name comes from SortColumn rather than from the caller, since ORDER BY cannot
    // take a bound value.
    sql += SortColumn(sort.key);
    sql += sort.descending ? " DESC" : " ASC";
    SqliteConnection db = database.Open();
    // Binding order follows the placeholders: the collection first, when present, then the user
    // name.
    const std::vector<DbRow> rows = collectionId ? db.Query(sql, {*collectionId, userName}) : db.Query(sql, {userName});
    std::vector<ArchivedBook> books;
    books.reserve(rows.size());
    for (const DbRow& row : rows)
        books.push_back({row[0], row[1]});
    return books;
}

std::vector<std::string> ArchivedIdsMatching(const std::vector<ArchivedBook>& books, const std::string& searchBoxText)
{
    // When IsSearch says the box holds no search, every book is kept and the text is ignored.
    const bool searching = IsSearch(searchBoxText);
    // Both sides are lowercased as QStrings, so "ABC" matches a book named "xabcx" in any script
    // Qt lowercases.
    const QString wanted = Q(searchBoxText).toLower();
    std::vector<std::string> ids;
    for (const ArchivedBook& book : books)
        if (!searching || Q(book.bookName).toLower().contains(wanted))
            ids.push_back(book.bookId);
    return ids;
}

void RestoreArchivedBooks(const LocalDatabase& database, const std::string& userName,
                          const std::vector<std::string>& bookIds, const std::string& now,
                          std::optional<long long> collectionId)
{
    SqliteConnection db = database.Open();
    // An immediate transaction takes the write lock at once. If any update throws, Commit is never
    // reached.
    TransactionGuard transaction(db, TransactionGuard::Kind::Immediate);
    for (const std::string& id : bookIds) {
        db.Execute("UPDATE mybooks SET is_active = ?, download_date = ?, last_open_date = ? "
                   "WHERE book_id = ? AND user_name = ?",
                   {1, "0", now, id, userName});
        // The collection is set in a second update only when one was given. Otherwise each book
        // keeps its old collection_id.
        if (collectionId)
            db.Execute("UPDATE mybooks SET collection_id = ? WHERE book_id = ? AND user_name = ?",
                       {*collectionId, id, userName});
    }
    transaction.Commit();
}

OldArchiveCollection EnsureOldArchiveCollection(const LocalDatabase& database, const std::string& userName)
{
    const std::string name(kOldArchiveCollection);
    // An empty id from GetCollectionId means the user has no such collection yet, so one is
    // inserted and marked created.
    if (std::string id = database.GetCollectionId(userName, name); !id.empty())
        return {id, false};
    return {database.InsertCollection(userName, name), true};
}

std::optional<std::string> ArchiveToCloudRun::Next() const
{
    // The run ends either after an offline refusal or once every id was handed out.
    if (stopped_ || next_ >= bookIds_.size())
        return std::nullopt;
    return bookIds_[next_];
}

bool ArchiveToCloudRun::Answered(const std::string& code, bool online)
{
    // The position moves on whatever the code, so a refused book is never asked for again.
    ++next_;
    if (code == kMoveSuccessCode)
        return true;
    // allMoved_ never turns true again once any book was refused.
    allMoved_ = false;
    // Only a refusal while offline stops the run. Online refusals let Next() go on to the next id.
    stopped_ = !online;
    return false;
}

}  // namespace quillby
