/*
 * Builds the texts and hints of the collection buttons and menus, and reads and changes the user's
 * rows in the local database. A hint carries a collection id behind a menu's prefix, with My
 * Shelf's "0" written as "0000" and read back the same way. The database helpers are keyed by user
 * name, and DeleteCollectionReturningBooks changes two tables under one immediate transaction.
 */
#include "app/collections/CollectionRules.h"

#include "core/db/LocalDatabase.h"

namespace quillby {

std::string NextFreeCollectionName(const std::function<bool(const std::string&)>& taken)
{
    // Example: with "Collection 1" and "Collection 3" taken, n=1 is refused and n=2 is returned.
    for (long long n = 1;; ++n) {
        std::string name = "Collection " + std::to_string(n);
        if (!taken(name))
            return name;
    }
}

// Example: ("Work", 3) gives "Work  (3)".
std::string CollectionButtonCaption(const std::string& name, int count)
{
    return name + "  (" + std::to_string(count) + ")";
}

std::string CountedCaption(const std::string& caption, int count)
{
    return caption + " (" + std::to_string(count) + ")";
}

// Each "&" is doubled, so "A&B" becomes "A&&B" and is displayed as A&B.
std::string EscapeMnemonics(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        escaped += c;
        if (c == '&')
            escaped += '&';
    }
    return escaped;
}

std::string CollectionHint(std::string_view prefix, const std::string& collectionId)
{
    // Example: ("SubMenu", "0") gives "SubMenu0000", and ("SubMenu", "12") gives "SubMenu12".
    return std::string(prefix) + (collectionId == "0" ? std::string("0000") : collectionId);
}

std::optional<std::string> CollectionIdFromHint(std::string_view hint, std::string_view prefix)
{
    // A hint shorter than the prefix yields a shorter slice, which compares unequal.
    if (hint.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    // A hint that is only the prefix gives an empty id. Characters beyond the tenth after the
    // prefix are cut.
    std::string id(hint.substr(prefix.size(), 10));
    return id == "0000" ? std::string("0") : id;
}

std::optional<std::string> LibraryButtonCaption(const LibraryCaptionInput& input,
                                                const std::string& searchResultCaption,
                                                const std::string& allBooksCaption)
{
    // Without a search the caption counts every book, whatever the page.
    if (!input.searching)
        return CountedCaption(allBooksCaption, input.allCount);
    if (!input.onShelfPage)
        return std::nullopt;
    return CountedCaption(searchResultCaption, input.shownCount);
}

std::vector<CollectionRow> LoadCollections(const LocalDatabase& database, const std::string& userName)
{
    std::vector<CollectionRow> rows;
    for (const DbRow& row : database.Open().Query(
             "SELECT collection_id, collection_name FROM collections WHERE user_name = ? ORDER BY rowid", {userName}))
        rows.push_back({row[0], row[1]});
    return rows;
}

std::string DeleteCollectionReturningBooks(const LocalDatabase& database, const std::string& userName,
                                           const std::string& name)
{
    SqliteConnection db = database.Open();
    TransactionGuard transaction(db, TransactionGuard::Kind::Immediate);
    // The id is read first, because the row it comes from is gone after the delete.
    const std::string id = db.QueryValue(
        "SELECT collection_id FROM collections WHERE collection_name = ? AND user_name = ?", {name, userName});
    db.Execute("DELETE FROM collections WHERE collection_name = ? AND user_name = ?", {name, userName});
    // With no such collection no book is touched. Returned books take collection_id "0", My Shelf.
    if (!id.empty())
        db.Execute("UPDATE mybooks SET collection_id = ? WHERE collection_id = ? AND user_name = ?",
                   {"0", id, userName});
    // The commit comes after both changes, so the removal and the move of the books land together.
    transaction.Commit();
    return id;
}

std::vector<std::string> CollectionCaptions(const LocalDatabase& database, const std::string& userName,
                                            const std::string& myShelfCaption, const std::vector<CollectionRow>& rows)
{
    std::vector<std::string> captions;
    captions.reserve(rows.size() + 1);
    captions.push_back(CountedCaption(myShelfCaption, database.CountBooksOutsideCollections(userName, "1")));
    for (const CollectionRow& row : rows) {
        // The id is looked up again by name rather than taken from row.id.
        const std::string id = database.GetCollectionId(userName, row.name);
        captions.push_back(CollectionButtonCaption(row.name, database.CountBooksInCollection(userName, id, "1")));
    }
    return captions;
}

}  // namespace quillby
