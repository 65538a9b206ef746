// 10,000 books inserted, then the same 10,000 updated, in one transaction: once through our layer
// (SqliteConnection, TransactionGuard, SqliteStatement with DbValue bindings), once through the
// bare SQLite C API with the same statements. Each round uses a fresh database made from the
// template; the median of the rounds is printed with the ratio layer / bare.

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/db/SchemaUpgrade.h"
#include "core/db/SqliteDatabase.h"

namespace fs = std::filesystem;
using quillby::DbValue;

namespace {

constexpr int kBooks = 10000;
constexpr int kRounds = 7;

constexpr const char* kInsert =
    "INSERT INTO mybooks (user_name, book_id, book_edition, book_name, author, publisher_id, publisher_name, "
    "category_id, category_name, last_open_date, is_sample, has_new_edition, buy_date, has_struct, file_type, "
    "related_book, related_score, subs_id, subs_name, book_id_offset, invert_read_direction, refresh_name, "
    "thumbnail_path) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kUpdate =
    "UPDATE mybooks SET book_edition = ?, book_name = ?, author = ?, publisher_id = ?, publisher_name = ?, "
    "category_id = ?, category_name = ?, is_sample = ?, book_filesize = ?, sample_filesize = ?, buy_date = ?, "
    "pack_size = ?, has_struct = ?, file_type = ?, related_book = ?, related_score = ?, subs_id = ?, "
    "subs_name = ?, book_id_offset = ?, invert_read_direction = ?, page_count = ?, has_new_edition = ?, "
    "is_active = ?, thumbnail_path = ? WHERE book_id = ? AND user_name = ?";

struct Book {
    std::string id, name, author, thumbnail;
};

std::vector<Book> MakeBooks()
{
    std::vector<Book> books;
    books.reserve(kBooks);
    for (int i = 0; i < kBooks; ++i) {
        const std::string n = std::to_string(100000 + i);
        books.push_back(
            {n, "หนังสือ เล่มที่ " + n + " (a \"quoted\" title)", "ผู้เขียน " + n, "https://covers.example/" + n + ".jpg"});
    }
    return books;
}

std::array<std::string, 23> InsertValues(const Book& b)
{
    return {"alice",
            b.id,
            "1",
            b.name,
            b.author,
            "12",
            "Publisher",
            "7",
            "Novels",
            "20240102030405",
            "0",
            "0",
            "2024-01-02 03:04:05",
            "0",
            "NUV",
            "",
            "",
            "",
            "",
            "0",
            "0",
            "0",
            b.thumbnail};
}

std::array<std::string, 26> UpdateValues(const Book& b)
{
    return {"2",  b.name + " 2", b.author, "12",   "Publisher", "7", "Novels", "0", "",  "",    "2024-01-02 03:04:05",
            "10", "0",           "NUV",    "",     "",          "",  "",       "0", "0", "250", "1",
            "1",  b.thumbnail,   b.id,     "alice"};
}

std::string FreshDatabase(const fs::path& folder, int round, const char* kind)
{
    const fs::path path = folder / (std::string(kind) + std::to_string(round) + ".dll");
    quillby::UpgradeDatabase({path.string(), QUILLBY_TEMPLATE_DB, {}});
    return path.string();
}

void RunLayer(const std::string& path, const std::vector<Book>& books)
{
    quillby::SqliteConnection db(path);
    quillby::TransactionGuard transaction(db);
    quillby::SqliteStatement insert(db, kInsert);
    for (const Book& b : books) {
        int index = 1;
        for (const std::string& value : InsertValues(b))
            insert.Bind(index++, DbValue(value));
        insert.Run();
        insert.Reset();
    }
    quillby::SqliteStatement update(db, kUpdate);
    for (const Book& b : books) {
        int index = 1;
        for (const std::string& value : UpdateValues(b))
            update.Bind(index++, DbValue(value));
        update.Run();
        update.Reset();
    }
    transaction.Commit();
}

// The same work with one Execute call per row (a statement prepared for each book).
void RunLayerExecute(const std::string& path, const std::vector<Book>& books)
{
    quillby::SqliteConnection db(path);
    quillby::TransactionGuard transaction(db);
    for (const Book& b : books) {
        const auto v = InsertValues(b);
        db.Execute(kInsert, {v[0],  v[1],  v[2],  v[3],  v[4],  v[5],  v[6],  v[7],  v[8],  v[9],  v[10], v[11],
                             v[12], v[13], v[14], v[15], v[16], v[17], v[18], v[19], v[20], v[21], v[22]});
    }
    for (const Book& b : books) {
        const auto v = UpdateValues(b);
        db.Execute(kUpdate,
                   {v[0],  v[1],  v[2],  v[3],  v[4],  v[5],  v[6],  v[7],  v[8],  v[9],  v[10], v[11], v[12],
                    v[13], v[14], v[15], v[16], v[17], v[18], v[19], v[20], v[21], v[22], v[23], v[24], v[25]});
    }
    transaction.Commit();
}

template <size_t N>
void BareRun(sqlite3* db, sqlite3_stmt* stmt, const std::array<std::string, N>& values)
{
    for (size_t i = 0; i < N; ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                          SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) != SQLITE_DONE)
        std::fprintf(stderr, "bare step failed: %s\n", sqlite3_errmsg(db));
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

void RunBare(const std::string& path, const std::vector<Book>& books)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr);
    for (const Book& b : books)
        BareRun(db, insert, InsertValues(b));
    sqlite3_finalize(insert);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, kUpdate, -1, &update, nullptr);
    for (const Book& b : books)
        BareRun(db, update, UpdateValues(b));
    sqlite3_finalize(update);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "quillby-bench-db-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path folder = pattern;
    const std::vector<Book> books = MakeBooks();

    std::vector<double> layer, execute, bare;
    for (int round = 0; round < kRounds; ++round) {
        // Alternate the order so neither side always runs on a warmer cache.
        const std::string a = FreshDatabase(folder, round, "layer");
        const std::string b = FreshDatabase(folder, round, "bare");
        const std::string c = FreshDatabase(folder, round, "execute");
        if (round % 2 == 0) {
            layer.push_back(Milliseconds([&] { RunLayer(a, books); }));
            bare.push_back(Milliseconds([&] { RunBare(b, books); }));
        } else {
            bare.push_back(Milliseconds([&] { RunBare(b, books); }));
            layer.push_back(Milliseconds([&] { RunLayer(a, books); }));
        }
        execute.push_back(Milliseconds([&] { RunLayerExecute(c, books); }));
    }
    fs::remove_all(folder);

    const double l = Median(layer), e = Median(execute), r = Median(bare);
    std::printf("sync load: %d inserts + %d updates in one transaction, median of %d rounds\n", kBooks, kBooks,
                kRounds);
    std::printf("  bare prepared-statement loop      %8.1f ms\n", r);
    std::printf("  layer, one prepared statement     %8.1f ms   ratio %.2f\n", l, l / r);
    std::printf("  layer, Execute per row            %8.1f ms   ratio %.2f\n", e, e / r);
    return 0;
}
