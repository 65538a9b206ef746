/*
 * Parses injected-fault rules from JSON into Fault values, turns them back into JSON, and keeps
 * them in a FaultTable. The table guards its list with a mutex: Add assigns increasing ids, List
 * reports them, Clear drops them all. Take is the per-request path: it scans faults in the order
 * they were added, returns a copy of the first match, and counts that match down, erasing it when
 * its count reaches zero.
 */
#include "teststore/Faults.h"

#include "teststore/HostileFiles.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quillby::teststore {
namespace {

// The names mirror the strings FromJson accepts; "?" comes only from a value outside the enum.
const char* KindName(Fault::Kind kind)
{
    switch (kind) {
    case Fault::Kind::Status:
        return "status";
    case Fault::Kind::Delay:
        return "delay";
    case Fault::Kind::Stall:
        return "stall";
    case Fault::Kind::Truncate:
        return "truncate";
    case Fault::Kind::Html:
        return "html";
    case Fault::Kind::Reply:
        return "reply";
    case Fault::Kind::Drip:
        return "drip";
    case Fault::Kind::File:
        return "file";
    }
    return "?";
}

// NoLength maps to "none", the same word FromJson reads for it.
const char* TruncationName(Fault::Truncation t)
{
    switch (t) {
    case Fault::Truncation::Length:
        return "length";
    case Fault::Truncation::Chunked:
        return "chunked";
    case Fault::Truncation::NoLength:
        return "none";
    }
    return "?";
}

}  // namespace

// Absent keys take defaults, and a value of the wrong JSON type raises a json exception, which is
// rethrown as std::invalid_argument.
Fault Fault::FromJson(const nlohmann::json& rule)
{
    if (!rule.is_object())
        throw std::invalid_argument("a fault is a JSON object");
    Fault f;
    // An absent key and an empty string both yield "", so the two cannot be told apart.
    auto text = [&](const char* key) { return rule.contains(key) ? rule.at(key).get<std::string>() : std::string(); };
    auto number = [&](const char* key, int fallback) {
        return rule.contains(key) ? rule.at(key).get<int>() : fallback;
    };
    try {
        f.method = text("method");
        f.api = text("api");
        f.path = text("path");
        f.times = number("times", -1);
        // A rule without "kind" is a status fault.
        const std::string kind = rule.contains("kind") ? text("kind") : "status";
        if (kind == "status")
            f.kind = Kind::Status;
        else if (kind == "delay")
            f.kind = Kind::Delay;
        else if (kind == "stall")
            f.kind = Kind::Stall;
        else if (kind == "truncate")
            f.kind = Kind::Truncate;
        else if (kind == "html")
            f.kind = Kind::Html;
        else if (kind == "reply")
            f.kind = Kind::Reply;
        else if (kind == "drip")
            f.kind = Kind::Drip;
        else if (kind == "file")
            f.kind = Kind::File;
        else
            throw std::invalid_argument("unknown fault kind: " + kind);
        // Read after kind because its default depends on it: 500 for a status fault, 200 for any
        // other kind.
        f.status = number("status", f.kind == Kind::Status ? 500 : 200);
        f.delayMs = number("delay_ms", 0);
        f.holdMs = number("hold_ms", 0);
        f.afterBytes = static_cast<size_t>(number("after_bytes", 0));
        f.stallMs = number("stall_ms", 60000);
        f.resume = rule.contains("resume") && rule.at("resume").get<bool>();
        const std::string mode = rule.contains("mode") ? text("mode") : "length";
        if (mode == "length")
            f.truncation = Truncation::Length;
        else if (mode == "chunked")
            f.truncation = Truncation::Chunked;
        else if (mode == "none")
            f.truncation = Truncation::NoLength;
        else
            throw std::invalid_argument("unknown truncation mode: " + mode);
        f.dripBytes = static_cast<size_t>(number("drip_bytes", 10));
        f.dripMs = number("drip_ms", 50);
        f.file = text("file");
        f.body = text("body");
        f.contentType = text("content_type");
        f.location = text("location");
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(std::string("bad fault: ") + e.what());
    }
    // Validation runs after parsing: a rule with only "api" and no method or path is refused.
    if (f.method.empty() && f.path.empty())
        throw std::invalid_argument("a fault needs \"method\" or \"path\"");
    // The range check applies to every kind, including the 200 default of non-status kinds.
    if (f.status < 100 || f.status > 599)
        throw std::invalid_argument("bad status");
    if (f.kind == Kind::Drip && (f.dripBytes == 0 || f.dripMs < 0))
        throw std::invalid_argument("a drip needs drip_bytes > 0 and drip_ms >= 0");
    // A file fault must name a known hostile file, so an absent "file" fails here.
    if (f.kind == Kind::File && !IsHostileFileName(f.file))
        throw std::invalid_argument("unknown file: " + f.file);
    return f;
}

// Numeric fields are always written, strings only when non-empty, and drip settings only for drip
// faults.
nlohmann::json Fault::ToJson() const
{
    nlohmann::json j {{"id", id},
                      {"kind", KindName(kind)},
                      {"times", times},
                      {"status", status},
                      {"delay_ms", delayMs},
                      {"hold_ms", holdMs},
                      {"after_bytes", afterBytes},
                      {"stall_ms", stallMs},
                      {"resume", resume},
                      {"mode", TruncationName(truncation)}};
    if (!method.empty())
        j["method"] = method;
    if (!api.empty())
        j["api"] = api;
    if (!path.empty())
        j["path"] = path;
    if (!body.empty())
        j["body"] = body;
    if (!contentType.empty())
        j["content_type"] = contentType;
    if (!location.empty())
        j["location"] = location;
    if (kind == Kind::Drip) {
        j["drip_bytes"] = dripBytes;
        j["drip_ms"] = dripMs;
    }
    if (!file.empty())
        j["file"] = file;
    return j;
}

int FaultTable::Add(Fault fault)
{
    std::lock_guard lock(mutex_);
    // nextId_ is not reset by Clear, so ids keep increasing and a cleared id is not handed out
    // again.
    fault.id = nextId_++;
    faults_.push_back(std::move(fault));
    return faults_.back().id;
}

void FaultTable::Clear()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
}

nlohmann::json FaultTable::List() const
{
    std::lock_guard lock(mutex_);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& f : faults_)
        out.push_back(f.ToJson());
    return out;
}

// A fault with a method must match it exactly, plus its api and path prefix when those are set; a
// fault without a method matches on path prefix alone. rfind(prefix, 0) == 0 is the prefix test,
// so a fault path "/books/" matches "/books/12".
std::optional<Fault> FaultTable::Take(const std::string& path, const std::string& api, const std::string& method)
{
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        bool match;
        if (!it->method.empty())
            match = it->method == method && (it->api.empty() || it->api == api) &&
                (it->path.empty() || path.rfind(it->path, 0) == 0);
        else
            match = path.rfind(it->path, 0) == 0;
        if (!match)
            continue;
        // The copy is taken before the count goes down, so a fault with times 1 is returned with
        // times 1 and erased.
        Fault f = *it;
        // Counts of zero or below are never decremented, so such faults stay; erase invalidates
        // it, which is harmless because the function returns at once.
        if (it->times > 0 && --it->times == 0)
            faults_.erase(it);
        return f;
    }
    return std::nullopt;
}

}  // namespace quillby::teststore
