#pragma once

// The local store for the transfer benchmarks, and the small measuring helpers they share.

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/TestEnvironment.h"
#include "tests/support/TeststoreHttp.h"
#include "tests/support/TeststoreProcess.h"

namespace quillby::bench {

inline double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The process's peak resident size so far, in KiB.
inline long PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// Adds books to the demo account, each a JSON object in the control endpoint's form.
inline void AddBooks(const test::TeststoreProcess& store, const nlohmann::json& books)
{
    nlohmann::json add = nlohmann::json::array();
    for (const auto& book : books)
        add.push_back(book.at("book_id"));
    const nlohmann::json body {{"username", "demo"}, {"upsert", books}, {"add", add}};
    test::HttpPost(store.Control() + "/books", body.dump(), "application/json");
}

}  // namespace quillby::bench
