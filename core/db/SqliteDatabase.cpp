/*
 * Wraps the SQLite C interface in a connection that owns its handle, a cache of prepared
 * statements keyed by their SQL text, and the text-test functions it registers. Execute, Query and
 * QueryValue each borrow a cached statement through Cached, bind every value, step it, and leave
 * it reset when the borrowed SqliteStatement ends. Every failing call goes through Fail, which
 * throws SqliteError carrying the SQL text and SQLite's message. TransactionGuard issues BEGIN
 * when built and ROLLBACK when it ends without Commit.
 */
#include "core/db/SqliteDatabase.h"

#include <sqlite3.h>

#include <utility>

namespace quillby {

namespace {

void CallTextTest(sqlite3_context* context, int count, sqlite3_value** values)
{
    // The user data is the TextTest that DefineTextTest keeps alive in textTests_; each view
    // points into SQLite's memory and is valid only during this call.
    const auto& test = *static_cast<const SqliteConnection::TextTest*>(sqlite3_user_data(context));
    std::vector<std::string_view> texts;
    texts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const unsigned char* text = sqlite3_value_text(values[i]);
        // SQL NULL gives no text and becomes an empty view; the length is read after the text
        // call, so it is the byte count of the UTF-8 form.
        if (text == nullptr)
            texts.emplace_back();
        else
            texts.emplace_back(reinterpret_cast<const char*>(text),
                               static_cast<size_t>(sqlite3_value_bytes(values[i])));
    }
    // An exception must not cross this C callback, so a throwing test becomes an SQL error with
    // its message, and the statement then fails through Fail.
    try {
        sqlite3_result_int(context, test(texts) ? 1 : 0);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

}  // namespace

SqliteError::SqliteError(const std::string& message, int code) : std::runtime_error(message), code_(code)
{ }

// ---------------------------------------------------------------------------------------------
// SqliteConnection

SqliteConnection::SqliteConnection(const std::string& path, OpenMode mode) : path_(path)
{
    // FULLMUTEX makes SQLite serialise calls on this one handle when several threads use it.
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case OpenMode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case OpenMode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = "cannot open database \"" + path + "\": ";
        // A failed open may still leave a handle holding the message, which is closed here because
        // a throwing constructor runs no destructor.
        message += db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError(message, rc);
    }
    // Extended codes make Code() carry the detailed result, and each statement waits up to
    // kBusyTimeoutMs (5000 ms) for another connection's lock.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

SqliteConnection::~SqliteConnection()
{
    Close();
}

void SqliteConnection::Close() noexcept
{
    for (auto& [sql, stmt] : cache_)
        sqlite3_finalize(stmt);
    cache_.clear();
    // Other statements are owned by objects that end before their connection, so close_v2
    // finishes here.
    if (db_ != nullptr)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)), cache_(std::move(other.cache_)),
      textTests_(std::move(other.textTests_))
{
    // A moved-from map is only valid, not surely empty; clearing it keeps the other object's Close
    // from finalizing statements this object now owns.
    other.cache_.clear();
}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept
{
    // Without this check Close would finalize the very statements the object is about to keep.
    if (this != &other) {
        Close();
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
        cache_ = std::move(other.cache_);
        other.cache_.clear();
        textTests_ = std::move(other.textTests_);
    }
    return *this;
}

SqliteStatement SqliteConnection::Cached(std::string_view sql)
{
    std::string key(sql);
    auto found = cache_.find(key);
    // The statement is prepared before the cache is trimmed, so a bad SQL text throws without
    // touching the cache.
    if (found == cache_.end()) {
        sqlite3_stmt* stmt = SqliteStatement::Prepare(*this, key);
        // The cache is emptied whole, not trimmed: with 64 entries, a 65th distinct text finalizes
        // all 64 and leaves 1.
        if (cache_.size() >= kMaxCachedStatements) {
            for (auto& [text, old] : cache_)
                sqlite3_finalize(old);
            cache_.clear();
        }
        found = cache_.emplace(std::move(key), stmt).first;
    }
    // The returned statement is borrowed, so its destructor resets it and clears its bindings
    // rather than finalizing it.
    return SqliteStatement(*this, found->second, sql);
}

void SqliteConnection::DefineTextTest(const std::string& name, int arguments, TextTest test)
{
    // The test lives on the heap so the pointer handed to SQLite stays fixed when textTests_
    // grows; it is kept only after registration succeeds.
    auto owned = std::make_unique<TextTest>(std::move(test));
    const int rc = sqlite3_create_function_v2(db_, name.c_str(), arguments, SQLITE_UTF8, owned.get(), &CallTextTest,
                                              nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Fail("function " + name, rc);
    textTests_.push_back(std::move(owned));
}

void SqliteConnection::Fail(std::string_view sql, int code) const
{
    std::string message = "SQL failed: ";
    message += sql;
    message += ": ";
    message += db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    throw SqliteError(message, code);
}

void SqliteConnection::ExecuteScript(std::string_view sql)
{
    // sqlite3_exec needs a NUL-terminated string, which a string_view need not be.
    const std::string text(sql);
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Fail(sql, rc);
}

int SqliteConnection::Execute(std::string_view sql, std::initializer_list<DbValue> values)
{
    SqliteStatement statement = Cached(sql);
    statement.BindAll(values);
    statement.Run();
    return sqlite3_changes(db_);
}

std::vector<DbRow> SqliteConnection::Query(std::string_view sql, std::initializer_list<DbValue> values)
{
    SqliteStatement statement = Cached(sql);
    statement.BindAll(values);
    std::vector<DbRow> rows;
    while (statement.Step())
        rows.push_back(statement.Row());
    return rows;
}

std::string SqliteConnection::QueryValue(std::string_view sql, std::initializer_list<DbValue> values)
{
    SqliteStatement statement = Cached(sql);
    statement.BindAll(values);
    // No row, no column and a NULL first column all answer "".
    if (!statement.Step() || statement.ColumnCount() == 0)
        return {};
    return statement.ColumnText(0);
}

// ---------------------------------------------------------------------------------------------
// SqliteStatement

sqlite3_stmt* SqliteStatement::Prepare(SqliteConnection& connection, const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(connection.Handle(), sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK)
        connection.Fail(sql, rc);
    // SQL that is empty or only a comment prepares with SQLITE_OK but yields no statement.
    if (stmt == nullptr)
        throw SqliteError("SQL failed: " + sql + ": no statement", SQLITE_MISUSE);
    // One statement per object: text after the first statement would silently not run.
    for (; tail != nullptr && *tail != '\0'; ++tail) {
        // Only whitespace and semicolons may follow: "SELECT 1; " passes, while "SELECT 1; SELECT
        // 2" or a trailing "-- note" throws.
        if (*tail != ' ' && *tail != '\n' && *tail != '\t' && *tail != '\r' && *tail != ';') {
            sqlite3_finalize(stmt);
            throw SqliteError("SQL failed: " + sql + ": more than one statement", SQLITE_MISUSE);
        }
    }
    return stmt;
}

SqliteStatement::SqliteStatement(SqliteConnection& connection, std::string_view sql)
    : connection_(&connection), sql_(sql)
{
    stmt_ = Prepare(connection, sql_);
}

SqliteStatement::SqliteStatement(SqliteConnection& connection, sqlite3_stmt* borrowed, std::string_view sql)
    : connection_(&connection), stmt_(borrowed), sql_(sql), owned_(false)
{ }

SqliteStatement::~SqliteStatement()
{
    if (stmt_ == nullptr)
        return;
    // An owned statement is finalized; a cached one is reset and unbound so its next use starts
    // clean.
    if (owned_) {
        sqlite3_finalize(stmt_);
    } else {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : connection_(other.connection_), stmt_(std::exchange(other.stmt_, nullptr)), sql_(std::move(other.sql_)),
      owned_(other.owned_)
{ }

SqliteStatement& SqliteStatement::Bind(int index, const DbValue& value)
{
    int rc = SQLITE_OK;
    // Text is bound with SQLITE_TRANSIENT, so SQLite copies it and the DbValue may end before the
    // statement runs.
    if (value.IsNull())
        rc = sqlite3_bind_null(stmt_, index);
    else if (value.IsInteger())
        rc = sqlite3_bind_int64(stmt_, index, value.Integer());
    else
        rc = sqlite3_bind_text64(stmt_, index, value.Text().data(), value.Text().size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        connection_->Fail(sql_, rc);
    return *this;
}

SqliteStatement& SqliteStatement::BindText(int index, std::string_view text)
{
    // An empty view may carry no pointer, which SQLite would bind as NULL.
    const char* data = text.data() != nullptr ? text.data() : "";
    const int rc = sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        connection_->Fail(sql_, rc);
    return *this;
}

SqliteStatement& SqliteStatement::BindAll(std::initializer_list<DbValue> values)
{
    // The count must match exactly: "WHERE a = ? AND b = ?" with one value throws SQLITE_RANGE
    // before anything is bound.
    if (static_cast<int>(values.size()) != sqlite3_bind_parameter_count(stmt_))
        throw SqliteError("SQL failed: " + sql_ + ": " + std::to_string(values.size()) + " values for " +
                              std::to_string(sqlite3_bind_parameter_count(stmt_)) + " parameters",
                          SQLITE_RANGE);
    int index = 1;
    for (const DbValue& value : values)
        Bind(index++, value);
    return *this;
}

bool SqliteStatement::Step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Fail always throws, so an error code never returns from Step.
    connection_->Fail(sql_, rc);
}

void SqliteStatement::Run()
{
    while (Step()) { }
}

void SqliteStatement::Reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int SqliteStatement::ColumnCount() const
{
    return sqlite3_column_count(stmt_);
}

std::string SqliteStatement::ColumnName(int column) const
{
    const char* name = sqlite3_column_name(stmt_, column);
    return name != nullptr ? name : "";
}

std::string SqliteStatement::ColumnText(int column) const
{
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (text == nullptr)
        return {};
    // The length comes from sqlite3_column_bytes, so text holding NUL bytes is kept whole.
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

DbRow SqliteStatement::Row() const
{
    const int count = ColumnCount();
    DbRow row;
    row.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        row.push_back(ColumnText(i));
    return row;
}

// ---------------------------------------------------------------------------------------------
// TransactionGuard

TransactionGuard::TransactionGuard(SqliteConnection& connection, Kind kind) : connection_(connection)
{
    // IMMEDIATE takes the write lock at BEGIN, so any busy wait or failure happens here instead of
    // at the first write.
    connection_.ExecuteScript(kind == Kind::Immediate ? "BEGIN IMMEDIATE TRANSACTION" : "BEGIN TRANSACTION");
}

TransactionGuard::~TransactionGuard()
{
    // A destructor must not throw, so the raw call is used and a failed ROLLBACK is ignored.
    if (open_)
        sqlite3_exec(connection_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TransactionGuard::Commit()
{
    connection_.ExecuteScript("COMMIT");
    // open_ is cleared only after COMMIT succeeds; if COMMIT throws, the destructor rolls back.
    open_ = false;
}

}  // namespace quillby
