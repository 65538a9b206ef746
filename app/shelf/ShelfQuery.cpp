#include "app/shelf/ShelfQuery.h"

#include "app/shelf/ShelfSearch.h"
#include "core/db/LocalDatabase.h"

namespace quillby {
namespace {

// The statement for a filter: the user and the collection are bound values; the sort column
// comes from the fixed table of sort keys.
std::string ShelfSql(const ShelfFilter& filter, const std::string& columns, bool listView)
{
    std::string sql = "SELECT " + columns + " FROM mybooks WHERE is_active = 1";
    if (filter.collectionId)
        sql += " AND collection_id = ?";
    sql += " AND user_name = ?";
    const std::string column(SortColumn(filter.sort.key));
    if (listView)
        sql += " AND book_name LIKE '%%' ORDER BY " + column;
    else
        sql += " ORDER BY LOWER(" + column + ")";
    sql += filter.sort.descending ? " DESC" : " ASC";
    return sql;
}

template <typename Row, typename Fill>
std::vector<Row> Load(const LocalDatabase& database, const ShelfFilter& filter, const std::string& columns,
                      bool listView, Fill fill)
{
    SqliteConnection db = database.Open();
    const std::string sql = ShelfSql(filter, columns, listView);
    const std::vector<DbRow> rows =
        filter.collectionId ? db.Query(sql, {*filter.collectionId, filter.userName}) : db.Query(sql, {filter.userName});
    const bool searching = IsSearch(filter.searchBoxText);
    std::vector<Row> result;
    result.reserve(rows.size());
    for (const DbRow& row : rows) {
        // Columns 1..3 of every statement are name, author and publisher.
        if (searching && !SearchMatches(filter.searchBoxText, row[1], row[2], row[3]))
            continue;
        result.push_back(fill(row));
    }
    return result;
}

}  // namespace

std::vector<ShelfRow> LoadShelfRows(const LocalDatabase& database, const ShelfFilter& filter)
{
    return Load<ShelfRow>(database, filter,
                          "book_id, book_name, author, publisher_name, is_new, download_date, is_sample, "
                          "has_new_edition",
                          false, [](const DbRow& r) {
                              return ShelfRow {r[0], r[4], r[5], r[6], r[7]};
                          });
}

std::vector<ShelfListRow> LoadShelfListRows(const LocalDatabase& database, const ShelfFilter& filter)
{
    return Load<ShelfListRow>(
        database, filter, "book_id, book_name, author, publisher_name, category_name, last_open_date, download_date",
        true, [](const DbRow& r) { return ShelfListRow {r[0], r[1], r[2], r[3], r[4], r[5], r[6]}; });
}

}  // namespace quillby
