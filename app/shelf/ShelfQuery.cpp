#include "app/shelf/ShelfQuery.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/db/LocalDatabase.h"
#include "core/text/BookSearch.h"

namespace quillby {
namespace {

// The search runs inside the statement, so a row's long texts are looked through where they lie
// and never copied out for it.
constexpr const char* kSearchFunction = "shelf_search";

// How much of the sort column the sort compares: a store text of megabytes would otherwise be
// copied whole into the sort at every build. Texts equal that far count as equal.
constexpr int kSortKeyChars = 4096;

// The first `chars` characters of a column.
std::string Head(std::string_view column, int chars)
{
    return "substr(" + std::string(column) + ", 1, " + std::to_string(chars) + ")";
}

// The statement for a filter: the user and the collection are bound values; the sort column
// comes from the fixed table of sort keys.
std::string ShelfSql(const ShelfFilter& filter, const std::string& columns, bool listView, bool searching)
{
    std::string sql = "SELECT " + columns + " FROM mybooks WHERE is_active = 1";
    if (filter.collectionId)
        sql += " AND collection_id = ?";
    sql += " AND user_name = ?";
    if (searching)
        sql += std::string(" AND ") + kSearchFunction + "(book_name, author, publisher_name)";
    const std::string key = Head(SortColumn(filter.sort.key), kSortKeyChars);
    // The list leaves out rows without a name (book_name LIKE '%%' matches every other value).
    if (listView)
        sql += " AND book_name IS NOT NULL ORDER BY " + key;
    else
        sql += " ORDER BY LOWER(" + key + ")";
    sql += filter.sort.descending ? " DESC" : " ASC";
    return sql;
}

// A field of a row and what the statement selects for it.
template <typename Row>
struct Field {
    std::string column;
    std::string Row::*member;
};

template <typename Row>
std::vector<Row> Load(const LocalDatabase& database, const ShelfFilter& filter, const std::vector<Field<Row>>& fields,
                      bool listView)
{
    std::string columns;
    for (const Field<Row>& field : fields)
        columns += (columns.empty() ? "" : ", ") + field.column;
    SqliteConnection db = database.Open();
    const bool searching = IsSearch(filter.searchBoxText);
    if (searching) {
        db.DefineTextTest(kSearchFunction, 3, [&filter](std::span<const std::string_view> texts) {
            return SearchMatches(filter.searchBoxText, texts[0], texts[1], texts[2]);
        });
    }
    // Each row is read straight into room made for all the user's shown books: a list of 10,000
    // rows in between, or one that grows, is as much new memory again, which costs more than
    // reading the rows.
    const long long shown = std::atoll(
        db.QueryValue("SELECT COUNT(*) FROM mybooks WHERE is_active = 1 AND user_name = ?", {filter.userName}).c_str());
    std::vector<Row> result;
    result.reserve(static_cast<std::size_t>(std::max(0LL, shown)));
    SqliteStatement select(db, ShelfSql(filter, columns, listView, searching));
    if (filter.collectionId)
        select.BindAll({*filter.collectionId, filter.userName});
    else
        select.BindAll({filter.userName});
    while (select.Step()) {
        Row& row = result.emplace_back();
        for (std::size_t column = 0; column < fields.size(); ++column)
            row.*fields[column].member = select.ColumnText(static_cast<int>(column));
    }
    return result;
}

}  // namespace

std::vector<ShelfRow> LoadShelfRows(const LocalDatabase& database, const ShelfFilter& filter)
{
    return Load<ShelfRow>(database, filter,
                          {{"book_id", &ShelfRow::bookId},
                           {"is_new", &ShelfRow::isNew},
                           {"download_date", &ShelfRow::downloadDate},
                           {"is_sample", &ShelfRow::isSample},
                           {"has_new_edition", &ShelfRow::hasNewEdition}},
                          false);
}

std::vector<ShelfListRow> LoadShelfListRows(const LocalDatabase& database, const ShelfFilter& filter)
{
    // As much of each store text as a list cell shows, and one character more (kShelfTextChars).
    return Load<ShelfListRow>(database, filter,
                              {{"book_id", &ShelfListRow::bookId},
                               {Head("book_name", kShelfTextChars), &ShelfListRow::bookName},
                               {Head("author", kShelfTextChars), &ShelfListRow::author},
                               {Head("publisher_name", kShelfTextChars), &ShelfListRow::publisherName},
                               {Head("category_name", kShelfTextChars), &ShelfListRow::categoryName},
                               {"last_open_date", &ShelfListRow::lastOpenDate},
                               {"download_date", &ShelfListRow::downloadDate}},
                              true);
}

}  // namespace quillby
