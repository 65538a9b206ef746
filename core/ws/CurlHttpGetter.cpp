/*
 * Runs each HTTP GET through its own CurlTransfer. Transfer copies the request's timeouts, proxy
 * and cancel token into TransferSettings. It passes every body piece through a size limit and a
 * Receiver, then sorts the outcome into a single GetFailure. GetToFile streams a 200 body into a
 * DownloadTempFile that is committed only on success. GetToMemory gathers the body in a string
 * capped at maxMemoryBytes. Every result is logged with the URL as UrlForLog gives it.
 */
#include "core/ws/CurlHttpGetter.h"

#include "core/util/DebugLog.h"
#include "core/ws/CurlLibrary.h"
#include "core/ws/CurlTransfer.h"
#include "core/ws/DownloadTempFile.h"

namespace quillby {
namespace {

constexpr long kHttpOk = 200;

// Failed and SinkStopped both map to Network here. Transfer settles the SinkStopped cases it can
// explain before it falls back on this mapping.
GetFailure FailureOfEnd(TransferEnd end)
{
    switch (end) {
    case TransferEnd::Complete:
        return GetFailure::None;
    case TransferEnd::Stalled:
        return GetFailure::Stalled;
    case TransferEnd::Cancelled:
        return GetFailure::Cancelled;
    case TransferEnd::CutShort:
        return GetFailure::Truncated;
    case TransferEnd::RedirectRefused:
        return GetFailure::RedirectRefused;
    case TransferEnd::Failed:
    case TransferEnd::SinkStopped:
        break;
    }
    return GetFailure::Network;
}

void LogResult(const GetRequest& request, const GetResult& result, const std::string& detail)
{
    const std::string where = UrlForLog(request.url);  // never the query: it may carry a code or a token
    if (result.Ok())
        DebugLogFmt("get: %s HTTP %ld, %llu bytes", where.c_str(), result.status,
                    static_cast<unsigned long long>(result.received));
    else
        DebugLogFmt("get: %s failed: %s (HTTP %ld, %llu bytes%s%s)", where.c_str(), GetFailureName(result.failure),
                    result.status, static_cast<unsigned long long>(result.received), detail.empty() ? "" : ", ",
                    detail.c_str());
}

}  // namespace

const char* GetFailureName(GetFailure failure)
{
    switch (failure) {
    case GetFailure::None:
        return "none";
    case GetFailure::HttpStatus:
        return "HTTP status";
    case GetFailure::Network:
        return "network";
    case GetFailure::Stalled:
        return "stalled";
    case GetFailure::Cancelled:
        return "cancelled";
    case GetFailure::Truncated:
        return "truncated";
    case GetFailure::RedirectRefused:
        return "redirect refused";
    case GetFailure::TooLarge:
        return "too large";
    case GetFailure::File:
        return "file";
    }
    return "?";
}

CurlHttpGetter::CurlHttpGetter(std::string caBundle, ProxySource proxy)
    : caBundle_(std::move(caBundle)), proxy_(std::move(proxy))
{ }

GetResult CurlHttpGetter::Transfer(const GetRequest& request, std::uint64_t limit, const Receiver& receive)
{
    TransferSettings settings;
    settings.url = request.url;
    settings.caBundle = caBundle_;
    // The proxy source is asked for each URL, so every address can get its own proxy, or an empty
    // string for none.
    settings.proxy = proxy_ ? proxy_(request.url) : std::string();
    settings.connectTimeoutMs = request.connectTimeoutMs;
    settings.stallLimitMs = request.stallLimitMs;
    settings.stallCheckEveryMs = request.stallCheckEveryMs;
    settings.deadlineMs = request.deadlineMs;
    settings.followRedirects = request.followRedirects;
    settings.cancel = request.cancel;
    CurlTransfer transfer(settings);
    // CURLOPT_HTTPGET is set only on a handle the transfer managed to create.
    if (transfer.Ready())
        CurlLibrary::Get()->easy_setopt(transfer.Handle(), CURLOPT_HTTPGET, 1L);

    GetResult result;
    bool tooLarge = false;
    bool refusedByReceiver = false;
    const TransferOutcome outcome = transfer.Run([&](std::string_view bytes) {
        const auto total = transfer.CurrentContentLength();
        // Both the announced Content-Length and the running count are checked against the limit.
        // With limit 100 and 90 bytes received, a 20-byte piece makes 110: the transfer stops and
        // that piece is not counted.
        if ((total && *total > limit) || result.received + bytes.size() > limit) {
            tooLarge = true;
            return false;
        }
        // received grows only after the receiver accepts a piece, so it counts exactly the bytes
        // handed on.
        if (!receive(bytes, transfer.CurrentStatus())) {
            refusedByReceiver = true;
            return false;
        }
        result.received += bytes.size();
        if (request.onProgress)
            request.onProgress({result.received, total});
        return true;
    });
    result.status = outcome.status;
    result.contentLength = outcome.contentLength;

    // A sink stop is explained by whichever flag the callback raised. Too large wins; a receiver
    // refusal is an HTTP status failure when the reply was not 200, and a file failure otherwise.
    if (outcome.end == TransferEnd::SinkStopped && tooLarge)
        result.failure = GetFailure::TooLarge;
    else if (outcome.end == TransferEnd::SinkStopped && refusedByReceiver)
        result.failure = result.status != kHttpOk ? GetFailure::HttpStatus : GetFailure::File;
    else
        result.failure = FailureOfEnd(outcome.end);
    // A transfer that ended Complete still fails on a non-200 status, or as Truncated when a
    // Content-Length was given and the received count differs from it.
    if (result.failure == GetFailure::None) {
        if (result.status != kHttpOk)
            result.failure = GetFailure::HttpStatus;
        else if (result.contentLength && result.received != *result.contentLength)
            result.failure = GetFailure::Truncated;
    }
    // The outcome's detail is logged only when the transfer did not end Complete.
    LogResult(request, result, outcome.end == TransferEnd::Complete ? std::string() : outcome.detail);
    return result;
}

GetResult CurlHttpGetter::GetToFile(const GetRequest& request, const std::filesystem::path& target)
{
    DownloadTempFile file(target);
    if (!file.IsOpen()) {
        DebugLogFmt("get: %s failed: %s", UrlForLog(request.url).c_str(), file.Error().c_str());
        GetResult result;
        result.failure = GetFailure::File;
        // fileError carries the temporary file's error number back to the caller.
        result.fileError = file.ErrorNumber();
        return result;
    }
    // Only the body of a 200 reply is written: an error page never reaches the disk.
    GetResult result = Transfer(request, UINT64_MAX, [&file](std::string_view bytes, long status) {
        return status == kHttpOk && file.Write(bytes);
    });
    // Commit happens only after a fully successful GET; on any failure the temporary stays
    // uncommitted.
    if (result.Ok() && !file.Commit()) {
        DebugLogFmt("get: %s failed: %s", UrlForLog(request.url).c_str(), file.Error().c_str());
        result.failure = GetFailure::File;
    }
    // A file failure can come from the open, a Write or the Commit, and each of them reports the
    // file's error number here.
    if (result.failure == GetFailure::File)
        result.fileError = file.ErrorNumber();
    return result;  // without a commit the temporary goes with `file`
}

GetResult CurlHttpGetter::GetToMemory(const GetRequest& request)
{
    std::string body;
    // The limit is maxMemoryBytes, so the body string stops short of it. Pieces are accepted
    // whatever the status.
    GetResult result = Transfer(request, request.maxMemoryBytes, [&body](std::string_view bytes, long) {
        body.append(bytes);
        return true;
    });
    // The body is also kept for an HTTP status failure, so the caller can read the error reply;
    // any other failure returns no body.
    if (result.Ok() || result.failure == GetFailure::HttpStatus)
        result.body = std::move(body);
    return result;
}

}  // namespace quillby
