#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quillby {

// A failure of the database layer. The message names the SQL that failed and SQLite's own text;
// bound values never appear in it.
class SqliteError : public std::runtime_error {
public:
    SqliteError(const std::string& message, int code);
    int Code() const { return code_; }

private:
    int code_;
};

// A value bound to a statement parameter: text stays text, a number written bare is an integer.
class DbValue {
public:
    DbValue() = default;  // NULL
    DbValue(std::string text) : value_(std::move(text)) { }
    DbValue(const char* text) : value_(std::string(text)) { }
    DbValue(std::string_view text) : value_(std::string(text)) { }
    DbValue(int number) : value_(static_cast<std::int64_t>(number)) { }
    DbValue(long number) : value_(static_cast<std::int64_t>(number)) { }
    DbValue(long long number) : value_(static_cast<std::int64_t>(number)) { }

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool IsInteger() const { return std::holds_alternative<std::int64_t>(value_); }
    const std::string& Text() const { return std::get<std::string>(value_); }
    std::int64_t Integer() const { return std::get<std::int64_t>(value_); }

private:
    std::variant<std::monostate, std::string, std::int64_t> value_;
};

using DbRow = std::vector<std::string>;

class SqliteStatement;

// One connection to an SQLite file, closed exactly once when the object goes. Every connection
// waits up to 5 s for a lock held by another connection before a statement fails. Execute, Query
// and QueryValue keep their prepared statements for the connection's life, so a loop that runs
// the same SQL text for many rows prepares it once.
class SqliteConnection {
public:
    enum class OpenMode { ReadWrite, ReadWriteCreate, ReadOnly };
    static constexpr int kBusyTimeoutMs = 5000;

    explicit SqliteConnection(const std::string& path, OpenMode mode = OpenMode::ReadWrite);
    ~SqliteConnection();
    SqliteConnection(SqliteConnection&& other) noexcept;
    SqliteConnection& operator=(SqliteConnection&& other) noexcept;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs one or more statements that take no values (schema text, BEGIN, COMMIT, PRAGMA).
    void ExecuteScript(std::string_view sql);
    // Runs one statement with bound values to its end; answers the number of rows changed.
    int Execute(std::string_view sql, std::initializer_list<DbValue> values = {});
    // Every row of one statement, each column as text (NULL as "").
    std::vector<DbRow> Query(std::string_view sql, std::initializer_list<DbValue> values = {});
    // The first column of the first row, "" when there is no row.
    std::string QueryValue(std::string_view sql, std::initializer_list<DbValue> values = {});

    // Defines for this connection's statements an SQL function of `arguments` values that answers
    // 1 when `test` takes their texts (NULL as ""), else 0. The texts are SQLite's own, not
    // copies: a WHERE clause can look through long texts that the query does not select.
    using TextTest = std::function<bool(std::span<const std::string_view> texts)>;
    void DefineTextTest(const std::string& name, int arguments, TextTest test);

    sqlite3* Handle() const { return db_; }
    const std::string& Path() const { return path_; }
    [[noreturn]] void Fail(std::string_view sql, int code) const;

private:
    static constexpr size_t kMaxCachedStatements = 64;
    SqliteStatement Cached(std::string_view sql);
    void Close() noexcept;

    sqlite3* db_ = nullptr;
    std::string path_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    std::vector<std::unique_ptr<TextTest>> textTests_;  // outlive the handle that calls them
};

// One prepared statement. Parameters are numbered from 1; columns from 0.
class SqliteStatement {
public:
    SqliteStatement(SqliteConnection& connection, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& Bind(int index, const DbValue& value);
    SqliteStatement& BindAll(std::initializer_list<DbValue> values);
    // Text bound as it stands (SQLite keeps its own copy): a loop over many rows copies nothing.
    SqliteStatement& BindText(int index, std::string_view text);
    // Advances to the next row: true when a row is there, false when the statement is done.
    bool Step();
    // Steps to the end, for statements that return no rows.
    void Run();
    // Makes the statement ready to run again and clears its bindings.
    void Reset();

    int ColumnCount() const;
    std::string ColumnName(int column) const;
    std::string ColumnText(int column) const;
    DbRow Row() const;

private:
    friend class SqliteConnection;
    // A statement held in the connection's cache: reset, not finalized, when this object goes.
    SqliteStatement(SqliteConnection& connection, sqlite3_stmt* borrowed, std::string_view sql);
    static sqlite3_stmt* Prepare(SqliteConnection& connection, const std::string& sql);

    SqliteConnection* connection_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
    bool owned_ = true;
};

// BEGIN on construction; ROLLBACK when the guard goes without Commit().
class TransactionGuard {
public:
    enum class Kind { Deferred, Immediate };
    explicit TransactionGuard(SqliteConnection& connection, Kind kind = Kind::Deferred);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    void Commit();

private:
    SqliteConnection& connection_;
    bool open_ = true;
};

}  // namespace quillby
