#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace quillby {

class CancelToken;

// One store request: a multipart POST of the parts "api", "method" and "data" to `url`.
struct StoreRequest {
    std::string url;
    std::string api;
    std::string method;
    std::string data;
    int connectTimeoutMs = 5000;
    int readTimeoutMs = 30000;  // longest wait without any data moving
    // The longest the whole request may take: a reply that trickles in never ends otherwise.
    int deadlineMs = 120000;
    bool followRedirects = false;
    const CancelToken* cancel = nullptr;
    // A reply past this size is no store reply: the transfer stops there, so memory stays bounded
    // whatever the other end sends, and `overLimit` (when given) is set.
    std::size_t maxReplyBytes = kMostStoreReplyBytes;
    bool* overLimit = nullptr;

    static constexpr std::size_t kMostStoreReplyBytes = 64u * 1024u * 1024u;
};

// Sends store requests. The real one speaks HTTP(S) through libcurl; tests put a fake in its place.
class IStoreTransport {
public:
    virtual ~IStoreTransport() = default;
    // The reply body (possibly empty), or nullopt on any failure: no connection, time-out, TLS,
    // an HTTP status outside 2xx, a redirect not followed, a cancel, a reply past the request's
    // size. Never throws.
    virtual std::optional<std::string> Post(const StoreRequest& request) = 0;
};

}  // namespace quillby
