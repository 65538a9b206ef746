/*
 * Keeps an ordered, numbered record of requests: Append numbers an entry, writes it as one JSON
 * line to the log file and keeps it in memory, Set later adds members to the kept copy, Since
 * reads it back, and Clear empties it. A single mutex guards the file, the list and the counter.
 */
#include "teststore/RequestLog.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quillby::teststore {

RequestLog::RequestLog(const std::filesystem::path& file)
{
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    // Opened for appending, so lines from earlier runs stay in the file.
    file_.open(file, std::ios::binary | std::ios::app);
    if (!file_)
        throw std::runtime_error("cannot open the request log " + file.string());
}

uint64_t RequestLog::Append(nlohmann::json entry)
{
    std::lock_guard lock(mutex_);
    const uint64_t seq = nextSeq_++;
    entry["seq"] = seq;
    // Invalid UTF-8 in the entry is replaced rather than raising, and each line is flushed at once
    // so the file is current while the store runs.
    file_ << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    file_.flush();
    entries_.push_back(std::move(entry));
    return seq;
}

void RequestLog::Set(uint64_t seq, const std::string& member, nlohmann::json value)
{
    std::lock_guard lock(mutex_);
    // Answers end soon after their requests came: the entry is near the end.
    for (auto e = entries_.rbegin(); e != entries_.rend(); ++e)
        if ((*e)["seq"].get<uint64_t>() == seq) {
            (*e)[member] = std::move(value);
            return;
        }
}

nlohmann::json RequestLog::Since(uint64_t since) const
{
    std::lock_guard lock(mutex_);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& e : entries_)
        if (e["seq"].get<uint64_t>() > since)
            out.push_back(e);
    return out;
}

void RequestLog::Clear()
{
    std::lock_guard lock(mutex_);
    // Only the kept copy goes; the file keeps its lines, and nextSeq_ keeps counting, so numbers
    // are never reused after a clear.
    entries_.clear();
}

}  // namespace quillby::teststore
