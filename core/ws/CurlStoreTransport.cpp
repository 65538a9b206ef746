#include "core/ws/CurlStoreTransport.h"

#include "core/util/DebugLog.h"
#include "core/ws/CancelToken.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace quillby {
namespace {

using Clock = std::chrono::steady_clock;

// Long enough that an idle wait costs nothing, short enough that a cancel lands well within 0.5 s.
constexpr int kPollIntervalMs = 50;
constexpr long kMaxRedirects = 15;

void GlobalInitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// What the callbacks share with the transfer loop (all on the calling thread).
struct TransferState {
    std::string body;
    const CancelToken* cancel = nullptr;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastUp = 0;
    curl_off_t lastDown = 0;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TransferState*>(user);
    state->body.append(data, size * count);
    state->lastActivity = Clock::now();
    return size * count;
}

size_t ReadHeader(char*, size_t size, size_t count, void* user)
{
    static_cast<TransferState*>(user)->lastActivity = Clock::now();
    return size * count;
}

int Progress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto* state = static_cast<TransferState*>(user);
    if (dlnow != state->lastDown || ulnow != state->lastUp) {
        state->lastDown = dlnow;
        state->lastUp = ulnow;
        state->lastActivity = Clock::now();
    }
    return state->cancel != nullptr && state->cancel->IsCancelled() ? 1 : 0;
}

bool Cancelled(const TransferState& state)
{
    return state.cancel != nullptr && state.cancel->IsCancelled();
}

}  // namespace

CurlStoreTransport::CurlStoreTransport(std::string caBundle, LocalClock clock, ProxySource proxy)
    : caBundle_(std::move(caBundle)), clock_(std::move(clock)), proxy_(std::move(proxy))
{
    GlobalInitOnce();
}

std::optional<std::string> CurlStoreTransport::Post(const StoreRequest& request)
{
    const std::string what = request.api + "/" + request.method;
    TransferState state;
    state.cancel = request.cancel;
    if (Cancelled(state))
        return std::nullopt;

    const std::string boundary = MultipartBoundary(clock_());
    const std::string body =
        MultipartBody(boundary, {{"api", request.api}, {"method", request.method}, {"data", request.data}});

    EasyHandle easy(curl_easy_init());
    MultiHandle multi(curl_multi_init());
    if (!easy || !multi)
        return std::nullopt;
    HeaderList headers(curl_slist_append(nullptr, ("Content-Type: " + MultipartContentType(boundary)).c_str()));
    if (!headers)
        return std::nullopt;
    // curl's own additions that the store's client never sent.
    curl_slist_append(headers.get(), "Expect:");

    CURL* h = easy.get();
    const std::string proxy = proxy_ ? proxy_(request.url) : std::string();
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBundle_.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caBundle_.c_str());
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());  // "" = direct, whatever the environment says
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    if (curl_multi_add_handle(multi.get(), h) != CURLM_OK)
        return std::nullopt;

    const auto readTimeout = std::chrono::milliseconds(request.readTimeoutMs);
    bool connected = false;
    bool done = false;
    CURLcode result = CURLE_OK;
    const char* stopReason = nullptr;
    state.lastActivity = Clock::now();
    while (!done) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            stopReason = "multi interface error";
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                result = msg->data.result;
                done = true;
            }
        }
        if (done)
            break;
        if (Cancelled(state)) {
            stopReason = "cancelled";
            break;
        }
        if (!connected) {
            curl_off_t connectTime = 0;
            if (curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK && connectTime > 0) {
                connected = true;
                state.lastActivity = Clock::now();
            }
        }
        // The connect time-out governs until the connection stands; after that, silence may last
        // no longer than the read time-out.
        if (connected && Clock::now() - state.lastActivity > readTimeout) {
            stopReason = "read time-out";
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, kPollIntervalMs, nullptr);
    }
    curl_multi_remove_handle(multi.get(), h);

    if (stopReason != nullptr) {
        DebugLogFmt("store: %s failed: %s", what.c_str(), stopReason);
        return std::nullopt;
    }
    if (result != CURLE_OK) {
        DebugLogFmt("store: %s failed: %s", what.c_str(), curl_easy_strerror(result));
        return std::nullopt;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        DebugLogFmt("store: %s failed: HTTP %ld", what.c_str(), status);
        return std::nullopt;
    }
    DebugLogFmt("store: %s HTTP %ld, %zu bytes", what.c_str(), status, state.body.size());
    return std::move(state.body);
}

}  // namespace quillby
