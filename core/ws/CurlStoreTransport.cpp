/*
 * Posts one store request as a multipart form over a fresh CurlTransfer, and returns the reply
 * body only when the transfer completed with a 2xx status. Post builds the body from the request's
 * api, method and data. It copies the request's time-outs, redirect choice and cancel token into
 * TransferSettings, together with the CA bundle and the proxy that the proxy source gives for the
 * URL. It then puts its own POST options and headers on the transfer's handle before Run. The
 * reply grows through the sink. Every failure is logged and yields nullopt.
 */
#include "core/ws/CurlStoreTransport.h"

#include "core/util/DebugLog.h"
#include "core/util/HugePages.h"
#include "core/ws/CancelToken.h"
#include "core/ws/CurlLibrary.h"
#include "core/ws/CurlTransfer.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

namespace quillby {
namespace {

// Lists exist only once the library has loaded.
struct SlistDeleter {
    // A HeaderList is only made after the transfer reported Ready, which needs Get() to be
    // non-null, so this call never meets a missing library.
    void operator()(curl_slist* l) const { CurlLibrary::Get()->slist_free_all(l); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

constexpr long kReadBufferBytes = 256 * 1024;
// Upper bound on the up-front reservation taken from an announced Content-Length, whatever
// maxReplyBytes allows.
constexpr std::uint64_t kMaxReservedBytes = 64 * 1024 * 1024;

}  // namespace

CurlStoreTransport::CurlStoreTransport(std::string caBundle, LocalClock clock, ProxySource proxy)
    : caBundle_(std::move(caBundle)), clock_(std::move(clock)), proxy_(std::move(proxy))
{ }

std::optional<std::string> CurlStoreTransport::Post(const StoreRequest& request)
{
    const std::string what = request.api + "/" + request.method;
    if (request.cancel != nullptr && request.cancel->IsCancelled())
        return std::nullopt;

    // The boundary is derived from the local clock's current value, so each request gets its own.
    const std::string boundary = MultipartBoundary(clock_());
    const std::string body =
        MultipartBody(boundary, {{"api", request.api}, {"method", request.method}, {"data", request.data}});

    TransferSettings settings;
    settings.url = request.url;
    settings.caBundle = caBundle_;
    // Without a proxy source the empty string goes through, which CurlTransfer turns into a direct
    // connection even when proxy variables are set.
    settings.proxy = proxy_ ? proxy_(request.url) : std::string();
    settings.connectTimeoutMs = request.connectTimeoutMs;
    // The request's read time-out becomes the stall limit: the longest silence allowed once the
    // connection stands, not a cap on the whole reply.
    settings.stallLimitMs = request.readTimeoutMs;
    settings.deadlineMs = request.deadlineMs;
    settings.followRedirects = request.followRedirects;
    settings.cancel = request.cancel;
    CurlTransfer transfer(settings);
    // Not ready when the library could not be loaded or a handle could not be made; the check also
    // keeps the dereference of Get() below from meeting null.
    if (!transfer.Ready())
        return std::nullopt;
    const CurlLibrary& curl = *CurlLibrary::Get();
    // Appending to null starts a new list; a null result means even the first header could not be
    // stored.
    HeaderList headers(curl.slist_append(nullptr, ("Content-Type: " + MultipartContentType(boundary)).c_str()));
    if (!headers)
        return std::nullopt;
    // curl's own additions that the store's client never sent.
    curl.slist_append(headers.get(), "Expect:");

    CURL* h = transfer.Handle();
    curl.easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl keeps only the pointer to POSTFIELDS, so body must stay alive until Run returns,
    // which this local does.
    curl.easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    // Fewer, larger reads for the replies of megabytes (the 10,000-book list is 5 MB).
    curl.easy_setopt(h, CURLOPT_BUFFERSIZE, kReadBufferBytes);

    std::string reply;
    bool overLimit = false;
    const TransferOutcome outcome = transfer.Run([&](std::string_view bytes) {
        // reply.size() never exceeds maxReplyBytes, because each append is checked first, so the
        // subtraction cannot wrap. Example: limit 5 MB, 4.9 MB held, a 256 KB chunk arrives; it
        // does not fit, so the transfer stops.
        if (bytes.size() > request.maxReplyBytes - reply.size()) {
            overLimit = true;
            return false;
        }
        // Room for the announced length at the first bytes, so a long reply is not copied as it
        // grows; a length past any reply's is a promise not trusted with memory.
        if (reply.empty())
            if (const std::optional<std::uint64_t> length = transfer.CurrentContentLength();
                length && *length <= std::min<std::uint64_t>(kMaxReservedBytes, request.maxReplyBytes)) {
                // Only at the first chunk. A 5 MB announced length is reserved in full; a 100 MB
                // one exceeds the 64 MiB cap and the string grows as data comes instead.
                reply.reserve(static_cast<std::size_t>(*length));
                AdviseHugePages(reply.data(), reply.capacity());
            }
        reply.append(bytes);
        return true;
    });
    // Checked before the outcome, because the sink's refusal reaches Run as SinkStopped and would
    // otherwise be logged as a plain failure.
    if (overLimit) {
        DebugLogFmt("store: %s failed: the reply is over %zu bytes", what.c_str(), request.maxReplyBytes);
        if (request.overLimit != nullptr)
            *request.overLimit = true;
        return std::nullopt;
    }
    if (outcome.end != TransferEnd::Complete) {
        DebugLogFmt("store: %s failed: %s", what.c_str(), outcome.detail.c_str());
        return std::nullopt;
    }
    // Any status outside 2xx fails, including a 3xx left unfollowed when followRedirects is off.
    if (outcome.status < 200 || outcome.status > 299) {
        DebugLogFmt("store: %s failed: HTTP %ld", what.c_str(), outcome.status);
        return std::nullopt;
    }
    DebugLogFmt("store: %s HTTP %ld, %zu bytes", what.c_str(), outcome.status, reply.size());
    return reply;
}

}  // namespace quillby
