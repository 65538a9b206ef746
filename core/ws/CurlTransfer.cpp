/*
 * Wraps one libcurl easy handle in its own multi handle, so the calling thread drives the transfer
 * in short polls and can stop it on cancel, stall or deadline. The constructor sets the program's
 * TLS, protocol, redirect, proxy and callback options, with every callback pointed at the heap
 * State. Run attaches the handle and loops over multi_perform, multi_info_read and multi_poll. It
 * judges stalls by State's lastActivity, which the header, body and progress callbacks refresh.
 * After the loop it detaches the handle and maps why it stopped, in a fixed priority, onto a
 * TransferEnd and a detail text.
 */
#include "core/ws/CurlTransfer.h"

#include "core/util/TextUtil.h"
#include "core/ws/CancelToken.h"
#include "core/ws/CurlLibrary.h"
#include "core/ws/ProxyRule.h"

#include <chrono>

namespace quillby {
namespace {

using Clock = std::chrono::steady_clock;

// Long enough that an idle wait costs nothing, short enough that a cancel lands well within 0.5 s.
constexpr int kPollIntervalMs = 50;

// Handles exist only once the library has loaded.
struct EasyDeleter {
    void operator()(CURL* h) const { CurlLibrary::Get()->easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* h) const { CurlLibrary::Get()->multi_cleanup(h); }
};

// A status line "HTTP/1.1 302 Found" (or "HTTP/2 200"): its code, else 0.
long StatusOfLine(std::string_view line)
{
    // Reads up to three digits after the first space. Example: "HTTP/1.1 302 Found" has its space
    // at index 8, and the digits 3, 0, 2 give 302; "HTTP/2 200" gives 200; a non-digit among them
    // gives 0.
    if (!StartsWithIgnoringAsciiCase(line, "HTTP/"))
        return 0;
    const auto space = line.find(' ');
    if (space == std::string_view::npos)
        return 0;
    long code = 0;
    for (size_t i = space + 1; i < line.size() && i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return 0;
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

// Whether following `location` from `currentUrl` would leave https for anything else. A relative
// location keeps the current scheme.
bool LeavesHttps(const std::string& currentUrl, std::string_view location)
{
    // Only a hop away from https matters; from http any allowed target is accepted.
    if (UrlScheme(currentUrl) != "https")
        return false;
    // An empty scheme, as for a relative location, counts as staying on https.
    const std::string target = UrlScheme(std::string(location));
    return !target.empty() && target != "https";
}

}  // namespace

struct CurlTransfer::State {
    // Taken once per transfer; null when the library cannot be used, which leaves both handles
    // empty and Ready false.
    const CurlLibrary* curl = CurlLibrary::Get();
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<CURLM, MultiDeleter> multi;
    TransferSettings settings;
    const BodySink* sink = nullptr;
    // Shared by the three callbacks and Run; the stall test compares against it.
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastUp = 0;
    curl_off_t lastDown = 0;
    long headerStatus = 0;  // of the reply whose headers are arriving
    // Set inside callbacks and read by Run after the loop, to tell its own refusals apart from
    // curl's generic error codes.
    bool redirectRefused = false;
    bool sinkStopped = false;

    bool Cancelled() const { return settings.cancel != nullptr && settings.cancel->IsCancelled(); }

    // Called for each header line of every reply, including each hop of a redirect chain. A status
    // line resets headerStatus, so a Location header is only judged while a 3xx's headers arrive.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* s = static_cast<State*>(user);
        const size_t n = size * count;
        s->lastActivity = Clock::now();
        const std::string_view line(data, n);
        if (const long status = StatusOfLine(line); status != 0) {
            s->headerStatus = status;
        } else if (s->settings.followRedirects && s->headerStatus >= 300 && s->headerStatus < 400 &&
                   StartsWithIgnoringAsciiCase(line, "location:")) {
            char* current = nullptr;
            // The effective URL at this point is the hop whose reply is arriving, so a
            // https-to-https hop followed by a downgrade is still caught.
            s->curl->easy_getinfo(s->easy.get(), CURLINFO_EFFECTIVE_URL, &current);
            // substr(9) skips the nine characters of "location:".
            if (current != nullptr && LeavesHttps(current, Trim(line.substr(9)))) {
                s->redirectRefused = true;
                return 0;  // anything but n ends the transfer
            }
        }
        return n;
    }

    // The sink is set only while Run is under way. Returning CURL_WRITEFUNC_ERROR makes curl end
    // with a write error, and sinkStopped lets Run report SinkStopped rather than Failed.
    static size_t OnBody(char* data, size_t size, size_t count, void* user)
    {
        auto* s = static_cast<State*>(user);
        const size_t n = size * count;
        s->lastActivity = Clock::now();
        // An empty std::function sink is treated as accepting every byte.
        if (s->sink != nullptr && *s->sink && !(*s->sink)(std::string_view(data, n))) {
            s->sinkStopped = true;
            return CURL_WRITEFUNC_ERROR;
        }
        return n;
    }

    // curl calls this periodically even when nothing moves. Activity is refreshed only when a byte
    // count changes, so a connection that is open but silent ages toward the stall limit. A
    // non-zero return makes curl abort with CURLE_ABORTED_BY_CALLBACK.
    static int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
    {
        auto* s = static_cast<State*>(user);
        if (dlnow != s->lastDown || ulnow != s->lastUp) {
            s->lastDown = dlnow;
            s->lastUp = ulnow;
            s->lastActivity = Clock::now();
        }
        return s->Cancelled() ? 1 : 0;
    }
};

// The settings are copied into State first. When the library or either handle is missing, no
// option is set and Ready stays false.
CurlTransfer::CurlTransfer(const TransferSettings& settings) : state_(std::make_unique<State>())
{
    state_->settings = settings;
    const CurlLibrary* curl = state_->curl;
    if (curl == nullptr)
        return;
    state_->easy.reset(curl->easy_init());
    state_->multi.reset(curl->multi_init());
    if (!Ready())
        return;

    CURL* h = state_->easy.get();
    // Decided from the starting URL; it fixes which protocols redirects may reach.
    const bool https = UrlScheme(settings.url) == "https";
    curl->easy_setopt(h, CURLOPT_URL, settings.url.c_str());
    curl->easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
    curl->easy_setopt(h, CURLOPT_FOLLOWLOCATION, settings.followRedirects ? 1L : 0L);
    curl->easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Once on https, every hop stays there (the header check below names the refusal; this holds
    // even for a Location form it does not parse).
    curl->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    // A minimum, so TLS 1.3 is still negotiated when both ends offer it.
    curl->easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate's names to match the host, not merely that one exists.
    curl->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caBundle.empty())
        curl->easy_setopt(h, CURLOPT_CAINFO, settings.caBundle.c_str());
    curl->easy_setopt(h, CURLOPT_PROXY, settings.proxy.c_str());  // "" = direct, whatever the environment says
    // Keeps libcurl from using signals for its time-outs, which is needed when transfers run on
    // pool threads.
    curl->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(h, CURLOPT_WRITEFUNCTION, State::OnBody);
    curl->easy_setopt(h, CURLOPT_WRITEDATA, state_.get());
    curl->easy_setopt(h, CURLOPT_HEADERFUNCTION, State::OnHeader);
    curl->easy_setopt(h, CURLOPT_HEADERDATA, state_.get());
    curl->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, State::OnProgress);
    curl->easy_setopt(h, CURLOPT_XFERINFODATA, state_.get());
    // Progress callbacks only run with NOPROGRESS off. Without them, cancel is seen only between
    // polls, and upload progress, which calls neither of the other two callbacks, would never
    // count as activity.
    curl->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
}

CurlTransfer::~CurlTransfer() = default;

bool CurlTransfer::Ready() const
{
    return state_->easy && state_->multi;
}

CURL* CurlTransfer::Handle() const
{
    return state_->easy.get();
}

long CurlTransfer::CurrentStatus() const
{
    long status = 0;
    // The code of the last reply received so far; stays 0 while no status line has been parsed.
    state_->curl->easy_getinfo(state_->easy.get(), CURLINFO_RESPONSE_CODE, &status);
    return status;
}

std::optional<std::uint64_t> CurlTransfer::CurrentContentLength() const
{
    // curl reports -1 when no length was announced; that and any getinfo error both give nullopt.
    curl_off_t length = -1;
    if (state_->curl->easy_getinfo(state_->easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
        length < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(length);
}

// Runs on the calling thread until curl reports done, an error, cancel, stall or deadline. The
// handle is always detached again before returning, except on the early exits taken before it was
// attached.
TransferOutcome CurlTransfer::Run(const BodySink& sink)
{
    TransferOutcome outcome;
    State& s = *state_;
    if (!Ready()) {
        outcome.detail = "no curl handle";
        return outcome;
    }
    if (s.Cancelled()) {
        outcome.end = TransferEnd::Cancelled;
        outcome.detail = "cancelled";
        return outcome;
    }
    CURL* h = s.easy.get();
    // This exit and the one above leave end at its default Failed.
    if (s.curl->multi_add_handle(s.multi.get(), h) != CURLM_OK) {
        outcome.detail = "multi interface error";
        return outcome;
    }
    // Stored as a pointer and cleared after the loop, so no callback can reach the sink once Run
    // has returned.
    s.sink = &sink;

    const auto stallLimit = std::chrono::milliseconds(s.settings.stallLimitMs);
    const auto checkEvery = std::chrono::milliseconds(s.settings.stallCheckEveryMs);
    Clock::time_point nextCheck;
    bool connected = false;
    bool done = false;
    CURLcode result = CURLE_OK;
    std::optional<TransferEnd> stopped;
    s.lastActivity = Clock::now();
    // Counted from the start of Run, so name resolution and connecting use up the deadline too.
    const auto deadline = s.lastActivity + std::chrono::milliseconds(s.settings.deadlineMs);
    while (!done) {
        int running = 0;
        if (s.curl->multi_perform(s.multi.get(), &running) != CURLM_OK) {
            stopped = TransferEnd::Failed;
            outcome.detail = "multi interface error";
            break;
        }
        int queued = 0;
        // Drains every queued message; only CURLMSG_DONE ends the loop.
        while (CURLMsg* msg = s.curl->multi_info_read(s.multi.get(), &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                result = msg->data.result;
                done = true;
            }
        }
        if (done)
            break;
        if (s.Cancelled()) {
            stopped = TransferEnd::Cancelled;
            break;
        }
        if (!connected) {
            curl_off_t connectTime = 0;
            // CONNECT_TIME_T stays 0 until a connection stands. Until then the stall check is off
            // and curl's own connect time-out applies.
            if (s.curl->easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK && connectTime > 0) {
                connected = true;
                s.lastActivity = Clock::now();
                // nextCheck starts at the moment of connection, so a periodic check runs on the
                // very next pass.
                nextCheck = s.lastActivity;
            }
        }
        // The connect time-out governs until the connection stands; after that, silence may last
        // no longer than the stall limit.
        const auto now = Clock::now();
        if (s.settings.deadlineMs > 0 && now >= deadline) {
            stopped = TransferEnd::Failed;
            outcome.detail = "past the deadline";
            break;
        }
        // A zero period checks on every pass. Example: period 5000 ms and limit 30000 ms; a
        // silence beginning right after a check is noticed at the first check past 30 s, up to 5 s
        // late.
        if (connected && (checkEvery.count() <= 0 || now >= nextCheck)) {
            if (now - s.lastActivity > stallLimit) {
                stopped = TransferEnd::Stalled;
                break;
            }
            nextCheck += checkEvery;
        }
        // Waits at most kPollIntervalMs, or less when a socket becomes ready, which bounds how
        // late a cancel or deadline is noticed.
        s.curl->multi_poll(s.multi.get(), nullptr, 0, kPollIntervalMs, nullptr);
    }
    s.curl->multi_remove_handle(s.multi.get(), h);
    s.sink = nullptr;

    outcome.status = CurrentStatus();
    outcome.contentLength = CurrentContentLength();
    // A raised token takes over when Run broke out itself or curl aborted through OnProgress.
    // Example: the token is raised and a stall is seen in the same pass; the end is reported as
    // Cancelled.
    if (s.Cancelled() && (stopped || result == CURLE_ABORTED_BY_CALLBACK))
        stopped = TransferEnd::Cancelled;
    // Priority: Run's own stop, then a refused redirect, then the sink's stop, and only then
    // curl's result code.
    if (stopped) {
        outcome.end = *stopped;
    } else if (s.redirectRefused) {
        outcome.end = TransferEnd::RedirectRefused;
    } else if (s.sinkStopped) {
        outcome.end = TransferEnd::SinkStopped;
    } else if (result == CURLE_PARTIAL_FILE) {
        outcome.end = TransferEnd::CutShort;
        outcome.detail = s.curl->easy_strerror(result);
    } else if (result != CURLE_OK) {
        outcome.end = TransferEnd::Failed;
        outcome.detail = s.curl->easy_strerror(result);
    } else {
        outcome.end = TransferEnd::Complete;
    }
    // A detail already set by the loop or from curl's text is kept; otherwise it is filled from
    // the end.
    if (outcome.detail.empty()) {
        switch (outcome.end) {
        case TransferEnd::Stalled:
            outcome.detail = "no data within the stall limit";
            break;
        case TransferEnd::Cancelled:
            outcome.detail = "cancelled";
            break;
        case TransferEnd::RedirectRefused:
            outcome.detail = "redirect from https to another scheme refused";
            break;
        case TransferEnd::SinkStopped:
            outcome.detail = "receiver stopped the transfer";
            break;
        case TransferEnd::Complete:
        case TransferEnd::Failed:
        case TransferEnd::CutShort:
            break;
        }
    }
    return outcome;
}

std::string UrlForLog(const std::string& url)
{
    std::string out = url.substr(0, url.find_first_of("?#"));
    const auto authority = out.find("://");
    const auto start = authority == std::string::npos ? 0 : authority + 3;
    const auto slash = out.find('/', start);
    const auto at = out.rfind('@', slash == std::string::npos ? std::string::npos : slash);
    if (at != std::string::npos && at >= start)
        out.erase(start, at + 1 - start);
    return out;
}

}  // namespace quillby
