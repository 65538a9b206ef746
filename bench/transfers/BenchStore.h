#pragma once

// The local store for the transfer benchmarks, and the small measuring helpers they share.

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "tests/support/TestEnvironment.h"
#include "tests/support/TeststoreHttp.h"
#include "tests/support/TeststoreProcess.h"

namespace quillby::bench {

// A fresh folder under the system's temporary folder (the test environment's root is not set up in
// a benchmark, and its folders would land in the working directory).
inline std::filesystem::path BenchTempDir(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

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
