// A 10,000-book syncMyBooks reply applied to a fresh database, reply text to COMMIT: once by the
// reader's synchronisation, once by the same parse and a bare prepared insert loop over the SQLite
// C API. The two alternate their order each round; the spread and the ratio of the medians print.

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

#include "app/sync/LibrarySync.h"
#include "bench/shelf/BenchDatabase.h"
#include "core/db/LocalDatabase.h"

namespace {

constexpr int kRounds = 7;

void Check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void Bare(const std::string& reply, const std::string& path)
{
    const nlohmann::json parsed = nlohmann::json::parse(reply);
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db), db);
    Check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO mybooks (user_name, book_id, book_edition, book_name, author, publisher_id, "
                             "publisher_name, category_id, category_name, last_open_date, is_sample, has_new_edition, "
                             "buy_date, has_struct, file_type, related_book, related_score, subs_id, subs_name, "
                             "book_id_offset, invert_read_direction, refresh_name, thumbnail_path) VALUES (?, ?, ?, "
                             "?, ?, ?, ?, ?, ?, ?, ?, '0', ?, ?, ?, ?, ?, ?, ?, ?, ?, '0', ?)",
                             -1, &insert, nullptr),
          db);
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
        sqlite3_bind_text(insert, 1, "bench", -1, SQLITE_STATIC);
        int index = 2;
        for (const char* member : members) {
            const std::string& value = book[member].get_ref<const std::string&>();
            sqlite3_bind_text(insert, index++, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        }
        Check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "UPDATE users SET mybooks_version = 'v1'; COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

}  // namespace

int main()
{
    const std::string reply = bench::SyncReply();
    std::vector<double> ours, bare;
    for (int round = 0; round < kRounds; ++round) {
        const auto runOurs = [&] {
            const std::string path = bench::FreshDatabase("ours.db");
            const quillby::LocalDatabase database(path);
            quillby::TBookList books;
            ours.push_back(bench::TimeMs([&] {
                if (quillby::LibrarySync(database, "bench").ApplyReply(reply, books).inserted != bench::kBooks)
                    throw std::runtime_error("the synchronisation did not insert every book");
            }));
        };
        const auto runBare = [&] {
            const std::string path = bench::FreshDatabase("bare.db");
            bare.push_back(bench::TimeMs([&] { Bare(reply, path); }));
        };
        if (round % 2) {
            runBare();
            runOurs();
        } else {
            runOurs();
            runBare();
        }
    }
    const bench::Spread o = bench::SpreadOf(ours);
    const bench::Spread b = bench::SpreadOf(bare);
    std::printf("sync of %d books, reply to COMMIT (ms, min/median/max of %d):\n", bench::kBooks, kRounds);
    std::printf("  reader's synchronisation   %7.1f %7.1f %7.1f\n", o.min, o.median, o.max);
    std::printf("  parse + bare insert loop   %7.1f %7.1f %7.1f\n", b.min, b.median, b.max);
    std::printf("  ratio of medians           %7.2f (aim <= 1.2)\n", o.median / b.median);
    return 0;
}
