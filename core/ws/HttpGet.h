#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quillby {

class CancelToken;

// How far a GET has come: body bytes of the final reply so far, and its Content-Length when the
// server gave one.
struct GetProgress {
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;
};

// A GET's default overall deadline: far beyond any file the program fetches at a usable speed.
inline constexpr int kGetDeadlineMs = 60 * 60 * 1000;

// One GET: a pack, an EPUB container, a cover, the update descriptor or installer, the sign-in
// code exchange.
struct GetRequest {
    std::string url;
    int connectTimeoutMs = 10000;
    int stallLimitMs = 30000;  // the longest wait without data once connected
    // 0: the stall limit is watched all the time; else only every this many milliseconds from the
    // connection on, as a watchdog that looks now and then would.
    int stallCheckEveryMs = 0;
    // The longest the whole GET may take, however steadily data trickles in; past it the GET fails
    // as a lost connection does (Network). 0: no limit.
    int deadlineMs = kGetDeadlineMs;
    bool followRedirects = true;  // to http or https; never from https to http
    const CancelToken* cancel = nullptr;  // raised from any thread, ends the transfer within 0.5 s
    // Called on the transferring thread whenever data arrives; keep it short (hand the figures to
    // the user-interface thread with a queued call).
    std::function<void(const GetProgress&)> onProgress;
    // GetToMemory only: a longer reply fails as TooLarge instead of filling memory.
    std::uint64_t maxMemoryBytes = 16u << 20;
};

enum class GetFailure {
    None,
    HttpStatus,  // a reply came, but not with status 200 (see `status`)
    Network,  // no connection, name resolution, TLS, the proxy, a redirect to another protocol
    Stalled,  // no data for longer than the stall limit
    Cancelled,
    Truncated,  // the body ended before its Content-Length
    RedirectRefused,  // an https address redirected to plain http
    TooLarge,  // GetToMemory: longer than maxMemoryBytes
    File,  // GetToFile: the temporary could not be made, written or renamed into place
};
const char* GetFailureName(GetFailure failure);

struct GetResult {
    GetFailure failure = GetFailure::Network;
    long status = 0;  // HTTP status of the final reply; 0 when none arrived
    std::optional<std::uint64_t> contentLength;  // of the final reply, when it gave one
    std::uint64_t received = 0;  // body bytes of the final reply
    // GetToMemory: the body of a reply that came whole, with status 200 or another (HttpStatus,
    // so an error reply can be read); empty after any other failure.
    std::string body;
    // GetToFile with failure File: the errno of what the disk refused (ENOSPC when it is full).
    int fileError = 0;

    bool Ok() const { return failure == GetFailure::None; }
};

// Fetches by HTTP GET over the program's connection rules (TLS 1.2+ verified against the
// deployment's CA bundle, the system proxy by scheme, redirects to http/https only). Success means
// status 200 and, when the reply gave a Content-Length, exactly that many bytes. Blocks the calling
// thread; safe to use from several threads at once. The real one is CurlHttpGetter; tests put a
// fake in its place.
class IHttpGetter {
public:
    virtual ~IHttpGetter() = default;

    // Streams the body into a temporary file beside `target` (whose folder must exist) and renames
    // it to `target` only on success, replacing a file of that name. On any failure no file is
    // left behind: `target` is as it was before (absent, or the earlier file) and the temporary is
    // gone.
    virtual GetResult GetToFile(const GetRequest& request, const std::filesystem::path& target) = 0;

    // For small replies (a cover link's picture, the update descriptor, the code exchange).
    virtual GetResult GetToMemory(const GetRequest& request) = 0;
};

}  // namespace quillby
