/*
 * Shared pieces of the shelf benchmarks: a fresh database in a per-process temporary folder, a
 * synthetic syncMyBooks reply of kBooks books, and wall-clock timing of a callable in milliseconds
 * summarised as min, median and max.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/db/SchemaUpgrade.h"

namespace bench {

constexpr int kBooks = 10000;

// A fresh database at the current schema, made from the program's template.
inline std::string FreshDatabase(const std::string& name)
{
    // The process id keeps concurrent runs apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quillby-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    // Removes an earlier file of that name so the upgrade starts from the template.
    std::filesystem::remove(path);
    quillby::UpgradeDatabase({path, QUILLBY_TEMPLATE_DB, {}});
    return path;
}

// A syncMyBooks reply with kBooks books, Thai names and quotes included.
inline std::string SyncReply()
{
    nlohmann::json books = nlohmann::json::array();
    // Ids run from 100000 to 109999; every tenth book (i = 0, 10, ...) is a sample and every
    // seventh (i = 0, 7, ...) has file type nvbk.
    for (int i = 0; i < kBooks; ++i) {
        const std::string n = std::to_string(100000 + i);
        books.push_back({{"book_id", n},
                         {"book_edition", "1"},
                         {"book_name", "หนังสือ เล่มที่ " + n + " (a \"quoted\" title)"},
                         {"book_author", "ผู้เขียน " + n},
                         {"publisher_id", "12"},
                         {"publisher_name", "Publisher " + std::to_string(i % 50)},
                         {"category_id", "3"},
                         {"category_name", "Novels"},
                         {"is_sample", i % 10 ? "0" : "1"},
                         {"pack_size", "10"},
                         {"buy_date", "2024-05-06 07:08:09"},
                         {"page_count", "120"},
                         {"book_related", ""},
                         {"book_related_score", ""},
                         {"file_type", i % 7 ? "NUV" : "nvbk"},
                         {"has_struct", "0"},
                         {"book_thumbnail_path", "https://covers.example/" + n + ".jpg"},
                         {"book_id_offset", "0"},
                         {"subs_id", ""},
                         {"subs_name", ""},
                         {"invert_read_direction", "0"}});
    }
    // The books sit under data.books, the path BareSync reads; pack_size and page_count are in
    // each book but not among BareSync's members.
    return nlohmann::json {{"status", {{"success", true}, {"message", "OK"}}},
                           {"data", {{"count", kBooks}, {"version", "v1"}, {"books", books}}},
                           {"update", "1"}}
        .dump();
}

struct Spread {
    double min, median, max;
};

inline Spread SpreadOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    // Needs at least one value; with an even count the median is the upper middle one, e.g. the
    // third of four.
    return {ms.front(), ms[ms.size() / 2], ms.back()};
}

template <typename F>
double TimeMs(F&& run)
{
    // The steady clock keeps the measured wall time unaffected by system clock changes.
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
