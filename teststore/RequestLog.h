#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace quillby::teststore {

// Every request the store receives, one JSON object a line, kept in memory for the control
// endpoint and appended to the request-log file.
class RequestLog {
public:
    explicit RequestLog(const std::filesystem::path& file);

    // Adds the entry (its "seq" is set here) and returns the sequence number.
    uint64_t Append(nlohmann::json entry);
    // Sets a member of the entry kept in memory (the file's line is written already); an entry
    // cleared meanwhile is left alone.
    void Set(uint64_t seq, const std::string& member, nlohmann::json value);
    // Entries with seq > since, in order.
    nlohmann::json Since(uint64_t since) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::ofstream file_;
    std::vector<nlohmann::json> entries_;
    uint64_t nextSeq_ = 1;
};

}  // namespace quillby::teststore
