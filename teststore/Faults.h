#pragma once

#include <nlohmann/json_fwd.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillby::teststore {

// One injected fault. It matches a store method (the "method" part of an API request, optionally
// with its "api") or a path prefix, applies `times` times (-1: until removed) and then retires.
struct Fault {
    enum class Kind { Status, Delay, Stall, Truncate, Html, Reply, Drip, File };
    enum class Truncation { Length, Chunked, NoLength };

    int id = 0;
    std::string method;
    std::string api;
    std::string path;
    int times = -1;
    Kind kind = Kind::Status;
    int status = 500;
    int delayMs = 0;  // before the headers, for every kind
    int holdMs = 0;  // after the method ran (its change is saved), before the headers
    size_t afterBytes = 0;  // stall and truncate: bytes of the body sent first
    int stallMs = 60000;  // stall: how long nothing comes before the connection closes
    bool resume = false;  // stall: after the pause the rest of the body comes, and nothing closes
    Truncation truncation = Truncation::Length;
    size_t dripBytes = 10;  // drip: the real body comes this many bytes ...
    int dripMs = 50;  // ... every this many milliseconds (200 bytes/s by default), to its end
    std::string file;  // file: the hostile file (HostileFiles.h) sent in place of the real body
    std::string body;  // status, html, reply: the body (a default when empty)
    std::string contentType;
    std::string location;  // status: a Location header (for redirects)

    static Fault FromJson(const nlohmann::json& rule);  // throws std::invalid_argument
    nlohmann::json ToJson() const;
};

class FaultTable {
public:
    int Add(Fault fault);
    void Clear();
    nlohmann::json List() const;
    // The first fault matching this request, with its remaining count taken down by one.
    std::optional<Fault> Take(const std::string& path, const std::string& api, const std::string& method);

private:
    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
    int nextId_ = 1;
};

}  // namespace quillby::teststore
