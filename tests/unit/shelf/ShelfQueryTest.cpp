/*
 * Checks the shelf queries against a temporary database that SetUp copies from the template,
 * upgrades and seeds. It adds eight rows for "reader", one inactive row and one row whose user
 * name holds quotes and SQL-like text. LoadShelfRows and LoadShelfListRows are compared with
 * hand-written reference statements for every sort key, with and without a collection. Both sides
 * are turned into runs of equal sort values, so ties may come back in any order but the order
 * between runs must agree. Further tests cover the search text, very long texts and a user name
 * that must be bound as a value.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "app/shelf/ShelfQuery.h"
#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/db/DbTestSupport.h"

namespace quillby {
namespace {

class ShelfQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy is upgraded before LocalDatabase opens it, so the queries under test see the
        // upgraded schema rather than the bare template.
        path_ = (test::MakeTempDir("shelf") / "tomeva.dll").string();
        test::CopyTemplate(path_);
        UpgradeDatabase({path_, test::TemplateDatabasePath().string(), {}});
        database_ = std::make_unique<LocalDatabase>(path_);
        SqliteConnection db(path_);
        // Ties in every column, mixed case, a NULL name, an archived book and another user's book.
        const char* names[] = {"anna karenina", "Anna", "zebra", "Zebra", "war", nullptr, "ไทย", "apple"};
        // The seed values cycle so that every column ties somewhere. Author alternates by i % 2,
        // publisher differs only in case by i % 3, and last_open_date repeats every four rows.
        // collection_id is i % 3, so only ids 101, 104 and 107 are in collection 1. Only id 104
        // gets a real download date, and id 105 has a NULL name.
        for (int i = 0; i < 8; ++i) {
            const std::string id = std::to_string(100 + i);
            db.Execute("INSERT INTO mybooks (user_name, book_id, book_name, author, publisher_name, category_name, "
                       "last_open_date, collection_id, download_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {"reader", id, names[i] ? DbValue(names[i]) : DbValue(), i % 2 ? "Bee" : "ant",
                        i % 3 ? "Pub" : "pub", i % 2 ? "Novels" : "Poems", std::to_string(20240000 + i % 4), i % 3,
                        i == 4 ? "20240101000000" : "0"});
        }
        // is_active 0 keeps this row out of every shelf query, just as the reference statements'
        // is_active = 1 does.
        db.Execute("INSERT INTO mybooks (user_name, book_id, book_name, is_active) VALUES ('reader', '200', 'x', 0)");
        // The quotes in this user name would turn a spliced double-quoted comparison into an
        // always-true OR, so UserNamesAreValuesNotSql can only find this row if the name is bound.
        db.Execute("INSERT INTO mybooks (user_name, book_id, book_name) VALUES ('reader\" OR \"1\"=\"1', '300', 'y')");
    }

    // The rows of a reference statement written out in full, with the sort column's value.
    std::vector<std::pair<std::string, std::string>> Reference(const std::string& sql, const std::string& column)
    {
        // The reference statement runs as a subquery, so its own ORDER BY fixes the row order
        // while book_id and the sort column are picked out for grouping.
        std::vector<std::pair<std::string, std::string>> rows;
        SqliteConnection db(path_);
        for (const DbRow& row : db.Query("SELECT book_id, " + column + " FROM (" + sql + ")"))
            rows.emplace_back(row[0], row[1]);
        return rows;
    }

    // Ids grouped by runs of equal sort values: the order between groups is fixed, ties are a set.
    static std::vector<std::set<std::string>> Groups(const std::vector<std::pair<std::string, std::string>>& rows,
                                                     bool lower)
    {
        std::vector<std::set<std::string>> groups;
        // The first row always opens a group because of the empty check; last only needs to differ
        // from real keys after that. With lower set, "Zebra" and "zebra" form one group of two
        // ids, while "Anna" and "anna karenina" stay two groups.
        std::string last = "\x01";
        for (const auto& [id, value] : rows) {
            std::string key = value;
            // Folding uses std::tolower on single bytes, so only ASCII letters change case and
            // Thai bytes pass through as they are.
            if (lower)
                for (char& c : key)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (groups.empty() || key != last)
                groups.emplace_back();
            groups.back().insert(id);
            last = key;
        }
        return groups;
    }

    // Opens a fresh connection on each call, so each value lookup reads what is committed at that
    // moment.
    SqliteConnection Database() { return SqliteConnection(path_); }

    std::string path_;
    std::unique_ptr<LocalDatabase> database_;
};

TEST_F(ShelfQueryTest, SortsAsTheReferenceStatementsForEverySortAndCollection)
{
    // Keys 0 to 4 are every ShelfSortKey tried here. SortFor gives each key's direction, so the
    // reference ORDER BY uses the same ASC or DESC.
    for (int key = 0; key <= 4; ++key) {
        for (const std::optional<long long> collection : {std::optional<long long>(), std::optional<long long>(1)}) {
            const ShelfSort sort = SortFor(static_cast<ShelfSortKey>(key));
            const std::string column(SortColumn(sort.key));
            SCOPED_TRACE(column + (collection ? " in collection 1" : ""));
            const std::string order = sort.descending ? " DESC" : " ASC";
            const std::string filter = collection ? " AND collection_id  = 1" : "";
            // The thumbnail reference orders by LOWER(column), so it is grouped case-blind. The
            // list reference orders by the raw column and adds LIKE "%%". That condition is NULL
            // for a NULL book_name and drops id 105, as the list query must.
            const std::string thumbnailSql = "SELECT * FROM mybooks WHERE is_active = 1 " + filter +
                " AND user_name = \"reader\" ORDER BY LOWER(" + column + ")" + order;
            const std::string listSql = "SELECT * FROM mybooks WHERE is_active = 1 " + filter +
                " AND user_name = \"reader\" AND book_name LIKE \"%%\" ORDER BY " + column + order;
            // An empty search text narrows nothing, so these rows depend only on user, collection
            // and sort.
            const ShelfFilter shelfFilter {"reader", collection, sort, ""};

            std::vector<std::pair<std::string, std::string>> ours;
            // The shelf rows are paired with the stored value of the sort column, fetched per id,
            // so the grouping compares the same data the reference statement sorted on.
            for (const ShelfRow& row : LoadShelfRows(*database_, shelfFilter))
                ours.emplace_back(
                    row.bookId,
                    Database().QueryValue("SELECT " + column + " FROM mybooks WHERE book_id = ?", {row.bookId}));
            // Case-blind groups match the LOWER ordering; the list is checked case-sensitively
            // below because its reference sorts on raw bytes.
            EXPECT_EQ(Groups(ours, true), Groups(Reference(thumbnailSql, column), true));

            ours.clear();
            for (const ShelfListRow& row : LoadShelfListRows(*database_, shelfFilter))
                ours.emplace_back(
                    row.bookId,
                    Database().QueryValue("SELECT " + column + " FROM mybooks WHERE book_id = ?", {row.bookId}));
            EXPECT_EQ(Groups(ours, false), Groups(Reference(listSql, column), false));
        }
    }
}

TEST_F(ShelfQueryTest, SearchNarrowsBothViewsAndTheListDropsUnnamedBooks)
{
    const ShelfSort byTitle = SortFor(ShelfSortKey::Title);
    std::vector<std::string> ids;
    // "ANNA" matches "Anna" (101) and "anna karenina" (100) without regard to case. By lowered
    // title ascending, "anna" comes before "anna karenina", giving 101 then 100.
    for (const ShelfRow& row : LoadShelfRows(*database_, {"reader", std::nullopt, byTitle, "ANNA"}))
        ids.push_back(row.bookId);
    EXPECT_EQ(ids, (std::vector<std::string> {"101", "100"}));

    // The search box's placeholder text counts as no search, so all eight active rows of "reader"
    // come back. The inactive row and the other user's row stay out.
    EXPECT_EQ(LoadShelfRows(*database_, {"reader", std::nullopt, byTitle, "Type to search books"}).size(), 8u);
    // The list view drops the unnamed book 105, leaving seven of the eight.
    EXPECT_EQ(LoadShelfListRows(*database_, {"reader", std::nullopt, byTitle, ""}).size(), 7u);
    // Category names are not searched, so "Novels" finds nothing even though four rows have that
    // category.
    EXPECT_TRUE(LoadShelfRows(*database_, {"reader", std::nullopt, byTitle, "Novels"}).empty());
    EXPECT_EQ(LoadShelfListRows(*database_, {"reader", std::nullopt, byTitle, "ไทย"}).at(0).bookId, "106");

    // Book 104 is the only one seeded with a download date; the row reports it and isNew as the
    // text values shown.
    const ShelfRow downloaded = LoadShelfRows(*database_, {"reader", std::nullopt, byTitle, "war"}).at(0);
    EXPECT_EQ(downloaded.bookId, "104");
    EXPECT_EQ(downloaded.downloadDate, "20240101000000");
    EXPECT_EQ(downloaded.isNew, "1");
}

TEST_F(ShelfQueryTest, ASearchLooksThroughWholeLongTextsThoughTheListReadsTheirHeads)
{
    // Each searched word sits after one MiB of filler (5000 characters for the publisher). It is
    // found only if the search reads the whole text, while the list row keeps just the first
    // kShelfTextChars characters.
    const std::string longName = std::string(1 << 20, 'n') + " Needle";
    Database().Execute("INSERT INTO mybooks (user_name, book_id, book_name, author, publisher_name) "
                       "VALUES ('reader', '400', ?, ?, ?)",
                       {longName, std::string(1 << 20, 'a') + " Pin", std::string(5000, 'p') + " Tack"});
    const ShelfSort byTitle = SortFor(ShelfSortKey::Title);
    // Each search word targets a different column and uses a different letter case.
    for (const char* search : {"NEEDLE", "pin", "tAcK"}) {
        SCOPED_TRACE(search);
        const std::vector<ShelfRow> rows = LoadShelfRows(*database_, {"reader", std::nullopt, byTitle, search});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].bookId, "400");
        const std::vector<ShelfListRow> listed =
            LoadShelfListRows(*database_, {"reader", std::nullopt, byTitle, search});
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].bookName, std::string(kShelfTextChars, 'n'));
        EXPECT_EQ(listed[0].author, std::string(kShelfTextChars, 'a'));
        EXPECT_EQ(listed[0].publisherName, std::string(kShelfTextChars, 'p'));
    }
}

TEST_F(ShelfQueryTest, UserNamesAreValuesNotSql)
{
    const ShelfSort sort = SortFor(ShelfSortKey::RecentActivity);
    // Bound as a value, this name equals only row 300's user_name. Spliced inside double quotes,
    // it would compare as "reader" OR a true condition and return every row.
    const std::vector<ShelfRow> rows = LoadShelfRows(*database_, {"reader\" OR \"1\"=\"1", std::nullopt, sort, ""});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bookId, "300");
    // mybooks has a column named author but no row has that user name, so the name must compare as
    // text and find nothing.
    EXPECT_TRUE(LoadShelfRows(*database_, {"author", std::nullopt, sort, ""}).empty());
}

}  // namespace
}  // namespace quillby
