#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillby::teststore {

// The command line of the teststore (documented in README.md).
struct Options {
    std::filesystem::path dataFolder = "teststore-data";
    int httpPort = 0;  // 0: any free port
    int httpsPort = 0;  // 0: any free port
    bool demoCatalogue = true;
    std::filesystem::path requestLog;  // empty: <data>/requests.jsonl
    bool requestTimes = false;  // log entries carry when the request came and its answer left
    std::vector<std::string> faults;  // JSON texts, as POSTed to /__control/faults
    std::string verifyWord = "QuillbyDemo";
    std::string offeredVersion = "2.1.3.187";
};

// Parses argv; on a bad command line returns nullopt and fills `error` (empty error: --help).
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
std::string UsageText();

}  // namespace quillby::teststore
