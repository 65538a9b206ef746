/*
 * Tests the SQLite wrapper against a fresh database file in each test. A fixture opens a
 * read-write-create connection and makes table t, and each test drives Execute, Query, QueryValue,
 * TransactionGuard and SqliteStatement on it. The tests check that values come back as text, that
 * errors carry the SQL and SQLite's message but no bound values, and that a guard without Commit
 * rolls back. They also check that prepared statements run again after Reset or a failed call, and
 * hold no read lock afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <sqlite3.h>

#include "core/db/SqliteDatabase.h"
#include "tests/support/TestEnvironment.h"

namespace quillby {
namespace {

class SqliteDatabaseTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, so the file and table t start empty.
    void SetUp() override
    {
        path_ = (test::MakeTempDir("sqlite") / "t.db").string();
        db_.emplace(path_, SqliteConnection::OpenMode::ReadWriteCreate);
        db_->ExecuteScript("CREATE TABLE t (a TEXT, b INTEGER)");
    }
    std::string path_;
    std::optional<SqliteConnection> db_;
};

TEST_F(SqliteDatabaseTest, ReadsEveryColumnAsTextAndNullAsEmpty)
{
    // DbValue() binds NULL, which comes back as an empty string in row 0.
    db_->Execute("INSERT INTO t VALUES (?, ?)", {DbValue(), 42});
    db_->Execute("INSERT INTO t VALUES (?, ?)", {"x\"y'z", DbValue("007")});
    const auto rows = db_->Query("SELECT a, b, 1.5 FROM t ORDER BY rowid");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (DbRow {"", "42", "1.5"}));
    // Integer affinity of b turns the text "007" into 7; a keeps the text exactly.
    EXPECT_EQ(rows[1], (DbRow {"x\"y'z", "7", "1.5"}));
    // No row has b equal to 'nothing', so QueryValue returns an empty string rather than throwing.
    EXPECT_EQ(db_->QueryValue("SELECT a FROM t WHERE b = ?", {"nothing"}), "");
}

TEST_F(SqliteDatabaseTest, ErrorsNameTheSqlAndSqliteText)
{
    try {
        db_->Query("SELECT missing FROM t WHERE a = ?", {"secret value"});
        FAIL() << "no error";
    } catch (const SqliteError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("SELECT missing FROM t"), std::string::npos) << message;
        EXPECT_NE(message.find("no such column: missing"), std::string::npos) << message;
        EXPECT_EQ(message.find("secret value"), std::string::npos) << "bound values stay out of messages";
    }
    // One value for two placeholders must throw.
    EXPECT_THROW(db_->Execute("INSERT INTO t VALUES (?, ?)", {"only one"}), SqliteError);
    // A script of two statements is refused, and the next check shows that the DROP never ran.
    EXPECT_THROW(db_->Execute("DELETE FROM t; DROP TABLE t"), SqliteError);
    EXPECT_EQ(db_->QueryValue("SELECT COUNT(*) FROM sqlite_master WHERE name = 't'"), "1");
    // The one-argument constructor opens only an existing file, and this path does not exist in
    // the fresh folder.
    EXPECT_THROW(SqliteConnection(path_ + ".absent"), SqliteError);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".absent")) << "opening for read-write must not create";
}

TEST_F(SqliteDatabaseTest, TransactionGuardRollsBackUnlessCommitted)
{
    {
        // Leaving this scope without Commit rolls the insert back.
        TransactionGuard transaction(*db_);
        db_->Execute("INSERT INTO t VALUES ('gone', 1)");
    }
    {
        TransactionGuard transaction(*db_, TransactionGuard::Kind::Immediate);
        db_->Execute("INSERT INTO t VALUES ('kept', 2)");
        transaction.Commit();
    }
    EXPECT_EQ(db_->Query("SELECT a FROM t"), (std::vector<DbRow> {{"kept"}}));
}

TEST_F(SqliteDatabaseTest, PreparedStatementRunsAgainAfterReset)
{
    SqliteStatement insert(*db_, "INSERT INTO t VALUES (?, ?)");
    for (int i = 0; i < 3; ++i) {
        // Bind numbers placeholders from 1 and returns the statement, so calls chain; Reset lets
        // the same prepared insert run again with new values.
        insert.Bind(1, "row").Bind(2, i).Run();
        insert.Reset();
    }
    SqliteStatement select(*db_, "SELECT SUM(b), COUNT(*) FROM t");
    ASSERT_TRUE(select.Step());
    // Column indexes start at 0 here, unlike Bind, so 1 is the second column.
    EXPECT_EQ(select.ColumnName(1), "COUNT(*)");
    // b holds 0, 1 and 2, so the sum is 3 and the count is 3.
    EXPECT_EQ(select.Row(), (DbRow {"3", "3"}));
    EXPECT_FALSE(select.Step());
}

}  // namespace
}  // namespace quillby

namespace quillby {
namespace {

TEST_F(SqliteDatabaseTest, ReusedStatementsKeepNoReadOpenAndSurviveErrors)
{
    // The same SQL text runs fifty times, inserting b = 0 to 49.
    for (int i = 0; i < 50; ++i)
        db_->Execute("INSERT INTO t VALUES (?, ?)", {"row", i});
    // Each query reads only the first of 50 matching rows: 0 ascending, 49 descending.
    EXPECT_EQ(db_->QueryValue("SELECT b FROM t WHERE a = ? ORDER BY b", {"row"}), "0");
    EXPECT_EQ(db_->QueryValue("SELECT b FROM t WHERE a = ? ORDER BY b DESC", {"row"}), "49");
    EXPECT_THROW(db_->Execute("INSERT INTO t VALUES (?, ?)", {"only one"}), SqliteError);
    // After the failed bind the same insert still works and reports one changed row.
    EXPECT_EQ(db_->Execute("INSERT INTO t VALUES (?, ?)", {"last", 50}), 1);

    // QueryValue stopped after one row of many: the statement must not keep its read lock, or
    // another connection's commit would wait for it.
    SqliteConnection other(path_);
    TransactionGuard transaction(other, TransactionGuard::Kind::Immediate);
    other.Execute("DELETE FROM t");
    // With no busy wait, Commit throws at once if db_ still holds a read lock.
    sqlite3_busy_timeout(other.Handle(), 0);
    EXPECT_NO_THROW(transaction.Commit());
    // db_ sees the other connection's committed delete.
    EXPECT_EQ(db_->QueryValue("SELECT COUNT(*) FROM t"), "0");
}

}  // namespace
}  // namespace quillby
