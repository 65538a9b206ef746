// 10,000 books inserted, then the same 10,000 updated, in one transaction: through our layer
// three ways (one SqliteStatement for all rows; Execute per row, which reuses the connection's
// cached statement; a SqliteStatement prepared for each row) beside the bare SQLite C API with the
// same statements. Each round uses a fresh database per variant made from the template, and the
// variants take turns in every position of the order; min, median and max of the rounds are printed
// with the ratio of the medians to the bare loop.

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

// Every variant inserts and then updates this many rows; with ids from 100000 upward the last book
// is 109999, so every book_id has six digits.
constexpr int kBooks = 10000;
// Eight times are sorted per variant, so SpreadOf's median is the value at index 4, the upper of
// the two middle ones.
constexpr int kRounds = 8;  // twice in each of the four places of the order

// Its 23 placeholders take InsertValues' 23 strings in order, bound from index 1; all values,
// numbers included, go in as text.
constexpr const char* kInsert =
    "INSERT INTO mybooks (user_name, book_id, book_edition, book_name, author, publisher_id, publisher_name, "
    "category_id, category_name, last_open_date, is_sample, has_new_edition, buy_date, has_struct, file_type, "
    "related_book, related_score, subs_id, subs_name, book_id_offset, invert_read_direction, refresh_name, "
    "thumbnail_path) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// The first 24 placeholders fill the SET list and the last two fill the WHERE clause, so
// UpdateValues ends with the book id and the user name. That user name equals the one InsertValues
// writes, so each update matches the row inserted before it.
constexpr const char* kUpdate =
    "UPDATE mybooks SET book_edition = ?, book_name = ?, author = ?, publisher_id = ?, publisher_name = ?, "
    "category_id = ?, category_name = ?, is_sample = ?, book_filesize = ?, sample_filesize = ?, buy_date = ?, "
    "pack_size = ?, has_struct = ?, file_type = ?, related_book = ?, related_score = ?, subs_id = ?, "
    "subs_name = ?, book_id_offset = ?, invert_read_direction = ?, page_count = ?, has_new_edition = ?, "
    "is_active = ?, thumbnail_path = ? WHERE book_id = ? AND user_name = ?";

// Only these strings differ from row to row; every other column is a constant in InsertValues and
// UpdateValues.
struct Book {
    std::string id, name, author, thumbnail;
};

// Runs once in main, before any clock starts. The names hold multi-byte UTF-8 text and embedded
// double quotes, which reach the database only as bound values and never inside the SQL text.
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

// The order must follow kInsert's column list, and the array's size must equal its placeholder
// count. Each call copies the book's strings into a new array, a cost that every variant pays
// alike.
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

// The name gains a " 2" suffix, so each update changes the row it hits.
std::array<std::string, 26> UpdateValues(const Book& b)
{
    return {"2",  b.name + " 2", b.author, "12",   "Publisher", "7", "Novels", "0", "",  "",    "2024-01-02 03:04:05",
            "10", "0",           "NUV",    "",     "",          "",  "",       "0", "0", "250", "1",
            "1",  b.thumbnail,   b.id,     "alice"};
}

// For the kind "bare" in round 3 the file is "bare3.dll" in the temporary folder. main calls this
// outside Milliseconds, so building the database from the template is never timed.
std::string FreshDatabase(const fs::path& folder, int round, const char* kind)
{
    const fs::path path = folder / (std::string(kind) + std::to_string(round) + ".dll");
    quillby::UpgradeDatabase({path.string(), QUILLBY_TEMPLATE_DB, {}});
    return path.string();
}

// Each phase prepares its statement once, and every row rebinds all of its placeholders. The
// insert statement lives until the function returns, through the whole update phase.
void RunLayer(const std::string& path, const std::vector<Book>& books)
{
    quillby::SqliteConnection db(path);
    quillby::TransactionGuard transaction(db);
    quillby::SqliteStatement insert(db, kInsert);
    for (const Book& b : books) {
        // SQLite numbers its parameters from 1.
        int index = 1;
        for (const std::string& value : InsertValues(b))
            insert.Bind(index++, DbValue(value));
        insert.Run();
        // The statement is reset after every row so that the next row's binds and run can apply to
        // it again.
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

// The same work with one Execute call per row: the connection keeps the statement it prepared for
// the first row and reuses it.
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

// The same work with a statement prepared, bound, run and finalized for each row.
void RunLayerPreparedPerRow(const std::string& path, const std::vector<Book>& books)
{
    quillby::SqliteConnection db(path);
    quillby::TransactionGuard transaction(db);
    // The statement is local to the lambda, so each call prepares and destroys its own statement,
    // 20,000 in all. Because it runs only once, no Reset is needed.
    const auto runOnce = [&db](const char* sql, const auto& values) {
        quillby::SqliteStatement statement(db, sql);
        int index = 1;
        for (const std::string& value : values)
            statement.Bind(index++, DbValue(value));
        statement.Run();
    };
    for (const Book& b : books)
        runOnce(kInsert, InsertValues(b));
    for (const Book& b : books)
        runOnce(kUpdate, UpdateValues(b));
    transaction.Commit();
}

// The length is passed explicitly, so SQLite does not scan for a terminator, and SQLITE_TRANSIENT
// makes SQLite copy each string before the bind returns. A failed step is only reported; the reset
// and clear_bindings still run, so the next row starts from a statement with all parameters NULL.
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

// The file is opened read-write without a create flag, so it must already exist, which
// FreshDatabase ensures. The busy timeout waits up to 5 s on a locked file rather than failing at
// once.
void RunBare(const std::string& path, const std::vector<Book>& books)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 5000);
    // The explicit BEGIN and COMMIT put all 20,000 rows in one transaction, as TransactionGuard
    // does for the layer's variants.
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

// steady_clock is monotonic, so a change of the wall clock during a run does not distort the time.
double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Each round appends one time to ms, so after the loop every variant holds kRounds times.
struct Variant {
    const char* label;
    const char* file;  // database name prefix
    void (*run)(const std::string& path, const std::vector<Book>& books);
    std::vector<double> ms;
};

struct Spread {
    double min, median, max;
};

// It takes the vector by value, so sorting leaves the variant's own times in round order. main
// always passes kRounds values, so the vector is never empty.
Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

}  // namespace

int main()
{
    // mkdtemp replaces the trailing XXXXXX in place, which is why it receives the writable buffer
    // of a non-const string. It returns null when it cannot create the folder.
    std::string pattern = (fs::temp_directory_path() / "quillby-bench-db-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path folder = pattern;
    const std::vector<Book> books = MakeBooks();

    // The bare variant must stay first, because main divides every median by the median of
    // front().
    std::vector<Variant> variants = {
        {"bare C API, one prepared statement", "bare", RunBare, {}},
        {"layer, one SqliteStatement", "layer", RunLayer, {}},
        {"layer, Execute per row (cached)", "execute", RunLayerExecute, {}},
        {"layer, statement prepared per row", "perrow", RunLayerPreparedPerRow, {}},
    };
    const size_t count = variants.size();
    for (int round = 0; round < kRounds; ++round) {
        // Each variant takes every place in the order in turn, so none always runs on a warmer cache.
        for (size_t turn = 0; turn < count; ++turn) {
            // In round 0 the order is bare, layer, execute, perrow. Round 1 starts at (0 + 1) % 4
            // = 1, giving layer, execute, perrow, bare. Round 4 repeats round 0.
            Variant& v = variants[(turn + static_cast<size_t>(round)) % count];
            const std::string path = FreshDatabase(folder, round, v.file);
            v.ms.push_back(Milliseconds([&] { v.run(path, books); }));
            // Each file is removed as soon as its run ends, so at most one fresh database sits in
            // the folder at a time.
            fs::remove(path);
        }
    }
    fs::remove_all(folder);

    std::printf("sync load: %d inserts + %d updates in one transaction, %d rounds (ms)\n", kBooks, kBooks, kRounds);
    std::printf("  %-36s %8s %8s %8s   %s\n", "variant", "min", "median", "max", "median ratio to bare");
    // A ratio of 1.50 means a variant's median took half again as long as the bare loop's.
    const double bare = SpreadOf(variants.front().ms).median;
    for (const Variant& v : variants) {
        const Spread s = SpreadOf(v.ms);
        std::printf("  %-36s %8.1f %8.1f %8.1f   %.2f\n", v.label, s.min, s.median, s.max, s.median / bare);
    }
    return 0;
}
