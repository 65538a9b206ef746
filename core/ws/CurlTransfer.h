#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef void CURL;

namespace quillby {

class CancelToken;

// The connection rules every transfer of the program keeps, POST and GET alike.
struct TransferSettings {
    std::string url;
    std::string caBundle;  // PEM file the server must chain to; empty: the system store
    std::string proxy;  // "host:port" or a proxy URL; empty: direct, whatever the environment says
    int connectTimeoutMs = 10000;
    int stallLimitMs = 30000;  // longest wait with no data moving once connected
    int stallCheckEveryMs = 0;  // 0: the limit is watched all the time; else only at this period
    // The longest the whole transfer may take, connection included; past it the transfer fails as
    // a lost connection does. 0: no limit.
    int deadlineMs = 0;
    bool followRedirects = false;
    const CancelToken* cancel = nullptr;
};

// How a transfer ended, before anyone looked at the HTTP status.
enum class TransferEnd {
    Complete,  // the reply arrived as far as curl can tell (any status)
    Failed,  // connection, name resolution, TLS, a redirect to another protocol ...
    CutShort,  // the connection closed before the end the reply announced (length or chunks)
    Stalled,  // no data for longer than the stall limit
    Cancelled,  // the cancel token was raised
    RedirectRefused,  // an https address redirected to plain http
    SinkStopped,  // the body's receiver asked to stop
};

struct TransferOutcome {
    TransferEnd end = TransferEnd::Failed;
    long status = 0;  // status of the last reply; 0 when none arrived
    std::optional<std::uint64_t> contentLength;  // of the last reply, when it gave one
    std::string detail;  // curl's words or ours, for the debug log; never a URL or a body
};

// One libcurl easy handle with the program's rules set on it: TLS 1.2 or newer with peer and host
// verified, http and https only, redirects only when asked and never from https down to http,
// the proxy given (or none), and a run loop that ends on the cancel token within a fraction of a
// second, when data stops moving for longer than the stall limit, or at the deadline. The method's own options
// (POST body, headers) go on Handle() before Run().
class CurlTransfer {
public:
    // Receives the body of the final reply piece by piece; false stops the transfer.
    using BodySink = std::function<bool(std::string_view bytes)>;

    explicit CurlTransfer(const TransferSettings& settings);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // False when curl could not make a handle; Run then fails at once.
    bool Ready() const;
    CURL* Handle() const;

    // Runs the transfer to its end on the calling thread.
    TransferOutcome Run(const BodySink& sink);

    // While Run() is under way (from within the sink): the status and the announced length of
    // the reply being received.
    long CurrentStatus() const;
    std::optional<std::uint64_t> CurrentContentLength() const;

    static constexpr long kMaxRedirects = 15;
    // Every request of the program names itself as the store's long-standing client did.
    static constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

private:
    struct State;
    std::unique_ptr<State> state_;
};

// `url` without its query, fragment and user information: what a log line may say of an address.
std::string UrlForLog(const std::string& url);

}  // namespace quillby
