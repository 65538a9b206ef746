/*
 * Tests LocalDatabase against a real database file upgraded from the template. The fixture gives
 * each test a fresh file at the current version. InsertSyncedBook writes through whatever database
 * db_ holds, so a test that works on another file assigns that file's handle to db_ first. The
 * tests cover the defaults a synced row gets, how texts given by a user are stored and kept to
 * that user, how a collection id is chosen, waiting on another writer's lock, which accessors
 * swallow errors and which throw, and the all-or-nothing collection delete.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/db/DbTestSupport.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

// A database at the current version, from the template through the real upgrade.
class LocalDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No file exists at this path yet, so UpgradeDatabase makes it from the template.
        path_ = test::MakeTempDir("local") / "tomeva.dll";
        UpgradeDatabase({path_.string(), test::TemplateDatabasePath().string(), {}});
        db_ = LocalDatabase(path_.string());
    }

    // A row as the synchronisation inserts it: only the columns it names, everything else defaults.
    void InsertSyncedBook(const std::string& user, const std::string& bookId, const std::string& name)
    {
        // Opens its own connection to the database db_ names at the time of the call.
        SqliteConnection c = db_.Open();
        c.Execute("INSERT INTO mybooks (user_name, book_id, book_edition, book_name, author, publisher_id, "
                  "publisher_name, category_id, category_name, last_open_date, is_sample, has_new_edition, "
                  "buy_date, has_struct, file_type, related_book, related_score, subs_id, subs_name, "
                  "book_id_offset, invert_read_direction, refresh_name, thumbnail_path) VALUES "
                  "(?, ?, '1', ?, 'author', '3', 'pub', '4', 'cat', '20120102030405', '0', '0', "
                  "'2012-01-02 03:04:05', '0', 'NUV', '', '', '', '', '0', '0', '0', '')",
                  {user, bookId, name});
    }

    fs::path path_;
    // Holds an empty path until SetUp assigns the database it made.
    LocalDatabase db_ {""};
};

TEST_F(LocalDatabaseTest, NewlySynchronisedBookShowsOnTheShelfAsNotDownloaded)
{
    InsertSyncedBook("alice", "17", "Book");
    // Columns that InsertSyncedBook does not name, with the values their defaults must give.
    const std::pair<const char*, const char*> expected[] = {
        {"is_active", "1"}, {"download_date", "0"}, {"is_new", "1"},       {"collection_id", "0"},
        {"pack_size", "1"}, {"page_count", "0"},    {"current_page", "0"}, {"current_chapter", "0"},
        {"language", ""},   {"book_name", "Book"},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ(db_.GetBookField("alice", column, "17"), value) << column;
    // The new book counts as outside every collection because collection_id defaults to 0.
    EXPECT_EQ(db_.CountBooksOutsideCollections("alice", "1"), 1);
}

TEST_F(LocalDatabaseTest, HostileTextsAreStoredVerbatimAndChangesStayWithTheirUser)
{
    // Quotes, column names and SQL fragments, each of which must be stored as plain text and never
    // alter the statement it is passed to.
    const std::string hostile[] = {
        "a\"b", "collection_name", "user_name", "x\" OR \"1\"=\"1", "'; DROP TABLE mybooks; --",
    };
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text);
        // Each text gets its own database, so the rows of one pass do not affect the counts of the
        // next.
        const fs::path path = test::MakeTempDir("hostile") / "tomeva.dll";
        UpgradeDatabase({path.string(), test::TemplateDatabasePath().string(), {}});
        LocalDatabase db(path.string());
        const std::string other = "bob";
        // Points InsertSyncedBook at this pass's database; without it the rows would go into the
        // fixture's file and the checks below would fail.
        db_ = db;
        InsertSyncedBook(text, "1", "first");
        InsertSyncedBook(text, "2", "second");
        InsertSyncedBook(other, "1", "first");
        InsertSyncedBook(other, "2", "second");

        // The users table has a single row, so the text becomes its user_name.
        db.SetUserField("user_name", text);
        EXPECT_EQ(db.GetUserField("user_name"), text);

        // Book values.
        db.SetBookField(text, "book_name", "1", text);
        EXPECT_EQ(db.GetBookField(text, "book_name", "1"), text);
        EXPECT_EQ(db.GetBookField(other, "book_name", "1"), "first");
        EXPECT_EQ(db.CountBooksByName(text, "1", text), 1);
        EXPECT_EQ(db.CountBooksByName(other, "1", text), 0);

        // Collections: both users make one of this name; the other user's stays untouched.
        const std::string mine = db.InsertCollection(text, text);
        const std::string theirs = db.InsertCollection(other, text);
        EXPECT_EQ(db.GetCollectionId(text, text), mine);
        EXPECT_EQ(db.GetCollectionId(other, text), theirs);
        // Book 2 of each user goes into that user's collection, while book 1 stays at 0.
        db.SetBookField(text, "collection_id", "2", std::stoi(mine));
        db.SetBookField(other, "collection_id", "2", std::stoi(theirs));
        EXPECT_EQ(db.CountBooksInCollection(text, mine, "1"), 1);

        db.RenameCollection(text, text, text + " renamed");
        EXPECT_EQ(db.GetCollectionId(text, text + " renamed"), mine);
        EXPECT_EQ(db.GetCollectionId(other, text), theirs);

        db.DeleteCollection(text, text + " renamed", mine);
        EXPECT_EQ(db.GetCollectionId(text, text + " renamed"), "");
        EXPECT_EQ(db.GetBookField(text, "collection_id", "2"), "0");
        EXPECT_EQ(db.GetBookField(other, "collection_id", "2"), theirs);
        // After the delete, book 2 of text falls back to 0, leaving both of text's books outside
        // collections (2). The other user still has book 2 in their own collection (1).
        EXPECT_EQ(db.CountBooksOutsideCollections(text, "1"), 2);
        EXPECT_EQ(db.CountBooksOutsideCollections(other, "1"), 1);

        db.DeleteBook(text, "1");
        EXPECT_EQ(db.GetBookField(text, "book_id", "1"), "");
        EXPECT_EQ(db.GetBookField(other, "book_id", "1"), "1");

        SqliteConnection c = db.Open();
        // Four rows less the deleted one; only the other user's collection remains.
        EXPECT_EQ(c.QueryValue("SELECT COUNT(*) FROM mybooks"), "3");
        EXPECT_EQ(c.QueryValue("SELECT COUNT(*) FROM collections"), "1");
    }
}

TEST_F(LocalDatabaseTest, NewCollectionIdIsTheLargestNumericIdPlusOne)
{
    struct Case {
        std::vector<int> existing;
        std::string next;
    };
    // {9, 10} expects 11, so ids are compared as numbers: as text, "9" would sort above "10".
    const Case cases[] = {{{}, "1"}, {{1, 7}, "8"}, {{9, 10}, "11"}};
    for (const Case& c : cases) {
        SqliteConnection connection = db_.Open();
        // Each case starts from an empty table.
        connection.ExecuteScript("DELETE FROM collections");
        int n = 0;
        for (const int id : c.existing)  // ids of different users count alike
            connection.Execute("INSERT INTO collections VALUES (?, ?, ?)", {id, "user" + std::to_string(n++), "c"});
        EXPECT_EQ(db_.InsertCollection("alice", "new"), c.next);
        EXPECT_EQ(db_.GetCollectionId("alice", "new"), c.next);
    }
}

TEST_F(LocalDatabaseTest, SetBookFieldWaitsForAnotherWritersLock)
{
    InsertSyncedBook("alice", "5", "Book");
    SqliteConnection holder = db_.Open();
    // An immediate transaction takes the write lock at once, so the writer thread cannot write
    // until it is committed.
    TransactionGuard lock(holder, TransactionGuard::Kind::Immediate);
    holder.Execute("UPDATE users SET fontSize = '4'");

    // SetBookField swallows failures. If it gave up before the commit, the page would stay at 0
    // and the final check would fail.
    std::thread writer([&] { db_.SetBookField("alice", "current_page", "5", 42); });
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the lock is held this long on purpose
    lock.Commit();
    writer.join();
    EXPECT_EQ(db_.GetBookField("alice", "current_page", "5"), "42");
}

TEST_F(LocalDatabaseTest, FailuresFollowEachAccessorsRule)
{
    InsertSyncedBook("alice", "5", "Book");
    // Swallowed: unknown column, missing row, other user's row, empty id or column.
    EXPECT_EQ(db_.GetBookField("alice", "no_such_column", "5"), "");
    EXPECT_EQ(db_.GetBookField("alice", "book_name", "6"), "");
    EXPECT_EQ(db_.GetBookField("bob", "book_name", "5"), "");
    db_.SetBookField("alice", "no_such_column", "5", 1);
    db_.SetBookField("alice", "", "5", "x");
    db_.SetBookField("alice", "book_name", "", "x");
    EXPECT_EQ(db_.GetBookField("alice", "book_name", "5"), "Book");

    // A missing database file stays missing.
    const fs::path absent = path_.parent_path() / "absent.dll";
    // On a missing file the book accessors fail quietly and the user accessor throws; none of them
    // creates the file.
    LocalDatabase missing(absent.string());
    EXPECT_EQ(missing.GetBookField("alice", "book_name", "5"), "");
    missing.SetBookField("alice", "book_name", "5", "x");
    EXPECT_THROW(missing.GetUserField("user_name"), SqliteError);
    EXPECT_FALSE(fs::exists(absent));

    // Passed on: unknown columns and an empty users table.
    EXPECT_THROW(db_.GetUserField("no_such_column"), SqliteError);
    EXPECT_THROW(db_.SetUserField("no_such_column", "x"), SqliteError);
    // An empty value is stored and read back as empty, unlike a failure, which throws.
    db_.SetUserField("user_name", "");
    EXPECT_EQ(db_.GetUserField("user_name"), "");
    db_.Open().ExecuteScript("DELETE FROM users");
    EXPECT_THROW(db_.GetUserField("user_name"), SqliteError);
}

TEST_F(LocalDatabaseTest, DeleteCollectionChangesNothingWhenItsSecondStatementFails)
{
    InsertSyncedBook("alice", "5", "Book");
    const std::string id = db_.InsertCollection("alice", "Shelf A");
    db_.SetBookField("alice", "collection_id", "5", std::stoi(id));
    // The trigger makes every update of mybooks fail, so the step that moves books out of the
    // collection throws.
    db_.Open().ExecuteScript(
        "CREATE TRIGGER refuse BEFORE UPDATE ON mybooks BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(db_.DeleteCollection("alice", "Shelf A", id), SqliteError);
    // The collection row and the book's membership both survive, so removing the row was rolled
    // back together with the failed update.
    EXPECT_EQ(db_.GetCollectionId("alice", "Shelf A"), id);
    EXPECT_EQ(db_.CountBooksInCollection("alice", id, "1"), 1);
}

TEST_F(LocalDatabaseTest, SchemaVersionAccessors)
{
    EXPECT_EQ(db_.GetSchemaVersion(), "22");
    db_.SetSchemaVersion("22");
    EXPECT_EQ(db_.GetSchemaVersion(), "22");
    // A value that is not a plain number is refused without an error, and the version stays.
    db_.SetSchemaVersion("1; DROP TABLE users");  // refused and swallowed
    EXPECT_EQ(db_.GetSchemaVersion(), "22");
    // The users table is still there and readable, so the refused statement ran none of its text.
    EXPECT_EQ(db_.GetUserField("syncLastRead"), "1");
    // EnsureColumn takes only columns it knows, and a default that is not a plain value throws.
    EXPECT_THROW(db_.EnsureColumn("users", "not_in_the_lists", "integer", "0"), SqliteError);
    EXPECT_THROW(db_.EnsureColumn("users", "fontSize", "integer", "0); DROP TABLE users; --"), SqliteError);
}

}  // namespace
}  // namespace quillby
