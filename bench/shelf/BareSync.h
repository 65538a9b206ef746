/*
 * Loads a syncMyBooks reply into SQLite by hand: the reply is parsed whole, the database opened,
 * and every book inserted through one reused prepared statement inside a single immediate
 * transaction that also sets the users' mybooks version before committing. Two guard structs close
 * the connection and finalise the statement however the function leaves.
 */
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace bench {

// The floor a synchronisation is held against: a syncMyBooks reply parsed into a JSON tree and
// its books inserted into the mybooks table of the database at `path` with one prepared statement
// in one transaction, over the bare SQLite C API. Every book member must be a string.
inline void BareSync(const std::string& reply, const std::string& path, const char* userName = "bench")
{
    // Declared before the statement so it is destroyed after it, which finalises the statement
    // before sqlite3_close runs.
    struct Connection {
        sqlite3* db = nullptr;
        ~Connection() { sqlite3_close(db); }
        void Check(int rc) const
        {
            // SQLITE_DONE and SQLITE_ROW are normal results of sqlite3_step, so only other codes
            // throw, with the connection's last error text.
            if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
                throw std::runtime_error(sqlite3_errmsg(db));
        }
    } connection;
    struct Statement {
        sqlite3_stmt* statement = nullptr;
        ~Statement() { sqlite3_finalize(statement); }
    } insert;
    // Parsed before opening, so malformed JSON throws without touching the database.
    const nlohmann::json parsed = nlohmann::json::parse(reply);
    connection.Check(sqlite3_open(path.c_str(), &connection.db));
    sqlite3* db = connection.db;
    // On a throw before COMMIT, closing the connection rolls the open transaction back.
    connection.Check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    connection.Check(
        sqlite3_prepare_v2(db,
                           "INSERT INTO mybooks (user_name, book_id, book_edition, book_name, author, publisher_id, "
                           "publisher_name, category_id, category_name, last_open_date, is_sample, has_new_edition, "
                           "buy_date, has_struct, file_type, related_book, related_score, subs_id, subs_name, "
                           "book_id_offset, invert_read_direction, refresh_name, thumbnail_path) VALUES (?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, '0', ?, ?, ?, ?, ?, ?, ?, ?, ?, '0', ?)",
                           -1, &insert.statement, nullptr));
    // Bound in order to parameters 2 to 21; buy_date is listed twice and fills both last_open_date
    // and buy_date, while has_new_edition and refresh_name are fixed at '0' in the SQL.
    const char* members[] = {"book_id",
                             "book_edition",
                             "book_name",
                             "book_author",
                             "publisher_id",
                             "publisher_name",
                             "category_id",
                             "category_name",
                             "buy_date",
                             "is_sample",
                             "buy_date",
                             "has_struct",
                             "file_type",
                             "book_related",
                             "book_related_score",
                             "subs_id",
                             "subs_name",
                             "book_id_offset",
                             "invert_read_direction",
                             "book_thumbnail_path"};
    for (const nlohmann::json& book : parsed["data"]["books"]) {
        sqlite3_bind_text(insert.statement, 1, userName, -1, SQLITE_STATIC);
        int index = 2;
        for (const char* member : members) {
            // get_ref throws when the member is not a string.
            const std::string& value = book[member].get_ref<const std::string&>();
            sqlite3_bind_text(insert.statement, index++, value.data(), static_cast<int>(value.size()),
                              SQLITE_TRANSIENT);
        }
        connection.Check(sqlite3_step(insert.statement));
        sqlite3_reset(insert.statement);
    }
    // sqlite3_exec runs both statements in turn, so the version is set inside the transaction it
    // commits.
    connection.Check(sqlite3_exec(db, "UPDATE users SET mybooks_version = 'v1'; COMMIT", nullptr, nullptr, nullptr));
}

}  // namespace bench
