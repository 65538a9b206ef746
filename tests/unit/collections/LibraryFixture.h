/*
 * A temporary library database at the current schema, for collection tests: the constructor copies
 * the template into a fresh folder, runs it through UpgradeDatabase with no old data to migrate,
 * and only then opens it, so every accessor sees the upgraded layout. AddBook writes rows directly
 * through a new connection. Snapshot reads both tables back as text, so a test can compare them
 * before and after a change. Field reads through LocalDatabase's own accessor.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/db/DbTestSupport.h"

namespace quillby::test {

// A library database with books of two users, so a change that reaches past its user shows.
class LibraryFixture {
public:
    LibraryFixture()
    {
        path_ = (MakeTempDir("collections") / "tomeva.dll").string();
        CopyTemplate(path_);
        UpgradeDatabase({path_, TemplateDatabasePath().string(), {}});
        database_ = std::make_unique<LocalDatabase>(path_);
    }

    const LocalDatabase& Db() const { return *database_; }
    // Each call opens a separate connection; nothing stays open between calls.
    SqliteConnection Connection() const { return database_->Open(); }

    void AddBook(const std::string& user, const std::string& id, const std::string& name, int active,
                 long long collection = 0, const std::string& lastOpen = "20240101000000")
    {
        // download_date is always the same fixed value; only last_open_date can be chosen, and a
        // collection of 0 means the book is in no collection.
        Connection().Execute("INSERT INTO mybooks (user_name, book_id, book_name, is_active, collection_id, "
                             "download_date, last_open_date) VALUES (?, ?, ?, ?, ?, ?, ?)",
                             {user, id, name, active, collection, "20240102030405", lastOpen});
    }

    // Every row of both tables as text, to show that nothing else changed.
    std::vector<std::string> Snapshot() const
    {
        std::vector<std::string> rows;
        SqliteConnection db = Connection();
        for (const auto& sql : {"SELECT * FROM mybooks ORDER BY user_name, book_id",
                                "SELECT * FROM collections ORDER BY collection_id"}) {
            // Each field is followed by "|", so a row of values a and b becomes "a|b|", and the
            // rows of both tables end up in one list that compares as a whole.
            for (const DbRow& row : db.Query(sql)) {
                std::string line;
                for (const std::string& value : row)
                    line += value + "|";
                rows.push_back(line);
            }
        }
        return rows;
    }

    std::string Field(const std::string& user, const std::string& column, const std::string& id) const
    {
        return database_->GetBookField(user, column, id);
    }

private:
    std::string path_;
    std::unique_ptr<LocalDatabase> database_;
};

}  // namespace quillby::test
