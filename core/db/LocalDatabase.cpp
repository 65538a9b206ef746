/*
 * Implements the LocalDatabase accessors over SQLite. Each method opens its own SqliteConnection
 * on path_, runs bound statements and lets the connection close when it returns. Names cannot be
 * bound, so every table or column name spliced into SQL text is first checked against the
 * DatabaseSchema lists; the type and default text for ALTER TABLE must also pass IsPlainType and
 * IsPlainDefault. Work that reads and then inserts, or that runs two dependent statements, goes
 * inside an immediate TransactionGuard and ends with Commit. Counts come back from QueryValue as
 * text and are turned into int by ToCount.
 */
#include "core/db/LocalDatabase.h"

#include <cctype>
#include <cstdlib>
#include <exception>
#include <sqlite3.h>

#include "core/db/DatabaseSchema.h"
#include "core/paths/DataFolders.h"
#include "core/util/DebugLog.h"
#include "core/util/TextUtil.h"

namespace quillby {
namespace {

// Runs before any connection opens, so an unknown name fails with SQLITE_ERROR without touching
// the database.
void RequireKnownColumn(const std::string& table, const std::string& column)
{
    if (!IsKnownColumn(table, column))
        throw SqliteError("no such column: " + table + "." + column, SQLITE_ERROR);
}

// A declared type such as integer or Varchar(255,0).
bool IsPlainType(const std::string& type)
{
    // Accepts letters optionally followed by digits and commas in parentheses, so "integer" and
    // "Varchar(255,0)" pass while "" and "int(" do not.
    size_t i = 0;
    while (i < type.size() && std::isalpha(static_cast<unsigned char>(type[i])))
        ++i;
    if (i == 0)
        return false;
    if (i == type.size())
        return true;
    if (type[i] != '(' || type.back() != ')')
        return false;
    for (size_t j = i + 1; j + 1 < type.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(type[j])) && type[j] != ',')
            return false;
    return true;
}

// A default literal: a number, or a text between double quotes with none inside.
bool IsPlainDefault(const std::string& literal)
{
    // Quoted text may hold no inner quote. "abc" in quotes passes because the first quote after
    // the opening one is the last character; "a"b" fails because a quote is found at index 2.
    if (IsDecimalDigits(literal))
        return true;
    if (literal.size() >= 2 && literal.front() == '"' && literal.back() == '"')
        return literal.find('"', 1) == literal.size() - 1;
    return false;
}

int ToCount(const std::string& text)
{
    // strtol gives 0 for text with no leading digits, including empty text.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

LocalDatabase::LocalDatabase() : path_(GetDatabasePath())
{ }

LocalDatabase::LocalDatabase(std::string databasePath) : path_(std::move(databasePath))
{ }

SqliteConnection LocalDatabase::Open() const
{
    return SqliteConnection(path_);
}

std::string LocalDatabase::GetUserField(const std::string& column) const
{
    RequireKnownColumn("users", column);
    SqliteConnection db(path_);
    // LIMIT 1 reads only the first row, matching the single-row users table.
    const std::string sql = "SELECT " + column + " FROM users LIMIT 1";
    SqliteStatement statement(db, sql);
    if (!statement.Step())
        throw SqliteError("SQL failed: " + sql + ": the users table has no row", SQLITE_ERROR);
    return statement.ColumnText(0);
}

void LocalDatabase::SetUserField(const std::string& column, const DbValue& value) const
{
    RequireKnownColumn("users", column);
    SqliteConnection db(path_);
    // There is no WHERE clause, so every row of users receives the value.
    db.Execute("UPDATE users SET " + column + " = ?", {value});
}

std::string LocalDatabase::GetBookField(const std::string& userName, const std::string& column,
                                        const std::string& bookId) const noexcept
{
    // Every exception, including the unknown-column one, ends in the debug log and an empty
    // result, which keeps the noexcept promise.
    try {
        RequireKnownColumn("mybooks", column);
        SqliteConnection db(path_);
        return db.QueryValue("SELECT " + column + " FROM mybooks WHERE book_id = ? AND user_name = ?",
                             {bookId, userName});
    } catch (const std::exception& e) {
        DebugLog(std::string("GetBookField: ") + e.what());
    }
    return {};
}

void LocalDatabase::SetBookField(const std::string& userName, const std::string& column, const std::string& bookId,
                                 const DbValue& value) const noexcept
{
    // Checked before any connection opens; this returns silently rather than logging.
    if (bookId.empty() || column.empty())
        return;
    try {
        RequireKnownColumn("mybooks", column);
        SqliteConnection db(path_);
        db.Execute("UPDATE mybooks SET " + column + " = ? WHERE book_id = ? AND user_name = ?",
                   {value, bookId, userName});
    } catch (const std::exception& e) {
        DebugLog(std::string("SetBookField: ") + e.what());
    }
}

void LocalDatabase::DeleteBook(const std::string& userName, const std::string& bookId) const
{
    SqliteConnection db(path_);
    db.Execute("DELETE FROM mybooks WHERE book_id = ? AND user_name = ?", {bookId, userName});
}

std::string LocalDatabase::InsertCollection(const std::string& userName, const std::string& name) const
{
    SqliteConnection db(path_);
    // Reading the largest id and inserting the next one must not interleave with another writer.
    TransactionGuard transaction(db, TransactionGuard::Kind::Immediate);
    const std::string largest = db.QueryValue("SELECT MAX(CAST(collection_id AS INTEGER)) FROM collections");
    // MAX spans all users: a largest id of "7" gives 8, and empty or non-numeric text gives 1.
    const long long id = (largest.empty() ? 0 : std::strtoll(largest.c_str(), nullptr, 10)) + 1;
    db.Execute("INSERT INTO collections(collection_id, user_name, collection_name) VALUES(?, ?, ?)",
               {id, userName, name});
    transaction.Commit();
    return std::to_string(id);
}

std::string LocalDatabase::GetCollectionId(const std::string& userName, const std::string& name) const
{
    SqliteConnection db(path_);
    return db.QueryValue("SELECT collection_id FROM collections WHERE collection_name = ? AND user_name = ?",
                         {name, userName});
}

void LocalDatabase::RenameCollection(const std::string& userName, const std::string& oldName,
                                     const std::string& newName) const
{
    SqliteConnection db(path_);
    db.Execute("UPDATE collections SET collection_name = ? WHERE user_name = ? AND collection_name = ?",
               {newName, userName, oldName});
}

void LocalDatabase::DeleteCollection(const std::string& userName, const std::string& name,
                                     const std::string& collectionId) const
{
    SqliteConnection db(path_);
    // Both statements commit together, so a failure between them cannot leave books pointing at a
    // deleted collection id.
    TransactionGuard transaction(db, TransactionGuard::Kind::Immediate);
    db.Execute("DELETE FROM collections WHERE collection_name = ? AND user_name = ?", {name, userName});
    // Books return to collection "0", the id that CountBooksOutsideCollections counts as outside
    // all collections.
    db.Execute("UPDATE mybooks SET collection_id = ? WHERE collection_id = ? AND user_name = ?",
               {"0", collectionId, userName});
    transaction.Commit();
}

int LocalDatabase::CountBooksInCollection(const std::string& userName, const std::string& collectionId,
                                          const std::string& isActive) const
{
    SqliteConnection db(path_);
    return ToCount(
        db.QueryValue("SELECT COUNT(*) FROM mybooks WHERE collection_id = ? AND user_name = ? AND is_active = ?",
                      {collectionId, userName, isActive}));
}

int LocalDatabase::CountBooksOutsideCollections(const std::string& userName, const std::string& isActive) const
{
    SqliteConnection db(path_);
    return ToCount(
        db.QueryValue("SELECT COUNT(*) FROM mybooks WHERE is_active = ? AND collection_id = ? AND user_name = ?",
                      {isActive, "0", userName}));
}

int LocalDatabase::CountBooksByName(const std::string& userName, const std::string& isActive,
                                    const std::string& prefix) const
{
    SqliteConnection db(path_);
    return ToCount(
        db.QueryValue("SELECT COUNT(*) FROM mybooks WHERE is_active = ? AND user_name = ? AND book_name LIKE ?",
                      {isActive, userName, prefix + "%"}));
}

void EnsureColumn(SqliteConnection& connection, const std::string& table, const std::string& column,
                  const std::string& type, const std::string& defaultLiteral)
{
    // Names and literals reach the ALTER statement as text, so each must come from the fixed lists.
    if (!IsKnownTable(table) || !IsKnownColumn(table, column) || !IsPlainType(type) || !IsPlainDefault(defaultLiteral))
        throw SqliteError("refused column definition " + table + "." + column + " " + type + " DEFAULT " +
                              defaultLiteral,
                          SQLITE_MISUSE);
    // SQLite matches column names without regard to ASCII letter case: "synclastread" is already
    // syncLastRead, and adding it again fails.
    const std::string present = connection.QueryValue(
        "SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE", {table, column});
    // Any count other than "0" means a column of that name, in any ASCII letter case, already
    // exists.
    if (present != "0")
        return;
    // Built as text because SQLite cannot bind names or types in ALTER TABLE; the checks above
    // limit what reaches this statement.
    connection.ExecuteScript("ALTER TABLE " + table + " ADD " + column + " " + type + " DEFAULT " + defaultLiteral);
}

void LocalDatabase::EnsureColumn(const std::string& table, const std::string& column, const std::string& type,
                                 const std::string& defaultLiteral) const
{
    SqliteConnection db(path_);
    // Qualified so the call reaches the free function on this connection rather than this member,
    // which hides it.
    quillby::EnsureColumn(db, table, column, type, defaultLiteral);
}

std::string LocalDatabase::GetSchemaVersion() const
{
    SqliteConnection db(path_);
    // user_version is the integer SQLite keeps in the database file header, returned here as text.
    return db.QueryValue("PRAGMA user_version");
}

void LocalDatabase::SetSchemaVersion(const std::string& version) const noexcept
{
    try {
        if (!IsDecimalDigits(version))
            throw SqliteError("refused schema version \"" + version + "\"", SQLITE_MISUSE);
        SqliteConnection db(path_);
        db.ExecuteScript("PRAGMA user_version = " + version);
    } catch (const std::exception& e) {
        DebugLog(std::string("SetSchemaVersion: ") + e.what());
    }
}

}  // namespace quillby
