// The thumbnail shelf's query over 10,000 books, rows to the shelf's model: once by the reader's
// shelf query, once by the same SELECT through the bare SQLite C API into the same rows; then the
// search over the 10,000 books. Alternating order, spread and ratio of the medians. Then the shelf
// builds (thumbnails and list, by recent activity and by title) with one store title of 1 MB and
// of 10 MB among the books, beside the statement that read every text whole.

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

#include "app/shelf/ShelfQuery.h"
#include "app/sync/LibrarySync.h"
#include "bench/shelf/BenchDatabase.h"
#include "core/db/LocalDatabase.h"

namespace {

// Every timing list below gets this many samples, and each spread prints their min, median and
// max.
constexpr int kRounds = 9;

// Reads the shelf's rows with no layer between: a read-only connection, one prepared SELECT bound
// to the user "bench", and a copy of each result row into a ShelfRow.
std::vector<quillby::ShelfRow> Bare(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT book_id, book_name, author, publisher_name, is_new, download_date, is_sample, "
                       "has_new_edition FROM mybooks WHERE is_active = 1 AND user_name = ? ORDER BY "
                       "LOWER(last_open_date) DESC",
                       -1, &select, nullptr);
    // SQLITE_STATIC is enough here because the bound literal outlives the statement.
    sqlite3_bind_text(select, 1, "bench", -1, SQLITE_STATIC);
    const auto text = [&](int column) {
        const unsigned char* value = sqlite3_column_text(select, column);
        // sqlite3_column_text returns null for an SQL NULL, which becomes an empty string rather
        // than a crash in the std::string constructor.
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    };
    std::vector<quillby::ShelfRow> rows;
    while (sqlite3_step(select) == SQLITE_ROW)
        rows.push_back({text(0), text(4), text(5), text(6), text(7)});
    // The statement is finalized before the close, because sqlite3_close refuses to close a
    // connection that still has unfinalized statements.
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

// The shelf's statements as they read the name, author and publisher whole into the rows.
constexpr const char* kWholeTexts =
    "SELECT book_id, book_name, author, publisher_name, is_new, download_date, is_sample, has_new_edition, "
    "category_name, last_open_date FROM mybooks WHERE is_active = 1 AND user_name = ? ORDER BY ";

// For each title size, writes one long name into book 100005, then times both shelf builds and the
// whole-text statement under each sort key; the 10 MB name overwrites the 1 MB one.
void LongTitles(const std::string& path, const quillby::LocalDatabase& database)
{
    using quillby::ShelfSortKey;
    std::printf("shelf build with one long store title among %d books (ms, min/median/max of %d):\n", bench::kBooks,
                kRounds);
    // 1 << 20 is 1 MiB and 10 << 20 is 10 MiB; size >> 20 prints them back as 1 and 10.
    for (const std::size_t size : {std::size_t(1) << 20, std::size_t(10) << 20}) {
        quillby::SqliteConnection(path).Execute("UPDATE mybooks SET book_name = ? WHERE book_id = '100005'",
                                                {std::string(size, 'T')});
        for (const ShelfSortKey key : {ShelfSortKey::RecentActivity, ShelfSortKey::Title}) {
            const quillby::ShelfFilter filter {"bench", std::nullopt, quillby::SortFor(key), ""};
            // The ORDER BY clause matches the filter's sort key and completes kWholeTexts, which
            // ends in "ORDER BY ".
            const std::string order =
                key == ShelfSortKey::Title ? "LOWER(book_name) ASC" : "LOWER(last_open_date) DESC";
            std::vector<double> thumbnails, list, whole;
            for (int round = 0; round < kRounds; ++round) {
                thumbnails.push_back(bench::TimeMs([&] { (void)quillby::LoadShelfRows(database, filter); }));
                list.push_back(bench::TimeMs([&] { (void)quillby::LoadShelfListRows(database, filter); }));
                // A new connection opens on every round, so its opening cost is part of each
                // whole-text timing.
                whole.push_back(bench::TimeMs(
                    [&] { (void)quillby::SqliteConnection(path).Query(kWholeTexts + order, {"bench"}); }));
            }
            const bench::Spread t = bench::SpreadOf(thumbnails);
            const bench::Spread l = bench::SpreadOf(list);
            const bench::Spread w = bench::SpreadOf(whole);
            std::printf("  %2zu MB title, by %-8s thumbnails %7.1f %7.1f %7.1f | list %7.1f %7.1f %7.1f | "
                        "whole texts %7.1f %7.1f %7.1f\n",
                        size >> 20, key == ShelfSortKey::Title ? "title" : "recent", t.min, t.median, t.max, l.min,
                        l.median, l.max, w.min, w.median, w.max);
        }
    }
}

}  // namespace

int main()
{
    const std::string path = bench::FreshDatabase("shelf.db");
    const quillby::LocalDatabase database(path);
    quillby::TBookList books;
    // The benchmark stops unless the sync inserted exactly kBooks books, so every timing below
    // runs over the full set.
    if (quillby::LibrarySync(database, "bench").ApplyReply(bench::SyncReply(), books).inserted != bench::kBooks)
        throw std::runtime_error("the books did not arrive");

    const quillby::ShelfFilter all {"bench", std::nullopt, quillby::SortFor(quillby::ShelfSortKey::RecentActivity), ""};
    quillby::ShelfFilter search = all;
    // This text is used only by the search rounds; found keeps the match count of the last of
    // them.
    search.searchBoxText = "เล่มที่ 10999";
    std::vector<double> ours, bare, searching;
    std::size_t found = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto runOurs = [&] {
            ours.push_back(bench::TimeMs([&] {
                if (quillby::LoadShelfRows(database, all).size() != bench::kBooks)
                    throw std::runtime_error("rows missing");
            }));
        };
        const auto runBare = [&] {
            bare.push_back(bench::TimeMs([&] {
                if (Bare(path).size() != bench::kBooks)
                    throw std::runtime_error("rows missing");
            }));
        };
        // Odd rounds run the bare read first and even rounds run the shelf query first, so
        // whatever the first reader warms up helps each path equally often.
        if (round % 2) {
            runBare();
            runOurs();
        } else {
            runOurs();
            runBare();
        }
        // The search is timed after both full reads in each round.
        searching.push_back(bench::TimeMs([&] { found = quillby::LoadShelfRows(database, search).size(); }));
    }
    const bench::Spread o = bench::SpreadOf(ours);
    const bench::Spread b = bench::SpreadOf(bare);
    const bench::Spread s = bench::SpreadOf(searching);
    std::printf("shelf query of %d books into the shelf's rows (ms, min/median/max of %d):\n", bench::kBooks, kRounds);
    std::printf("  reader's shelf query       %7.1f %7.1f %7.1f\n", o.min, o.median, o.max);
    std::printf("  bare SELECT                %7.1f %7.1f %7.1f\n", b.min, b.median, b.max);
    // A ratio above 1 means the reader's shelf query is slower than the bare SELECT.
    std::printf("  ratio of medians           %7.2f (aim <= 1.5)\n", o.median / b.median);
    std::printf("  search over them           %7.1f %7.1f %7.1f (%zu found; aim < 50 ms)\n", s.min, s.median, s.max,
                found);
    // The long-title runs come last because they change a stored book name, which would alter the
    // measurements above.
    LongTitles(path, database);
    return 0;
}
