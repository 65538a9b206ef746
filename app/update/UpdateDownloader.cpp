/*
 * Downloads one file on the calling thread, starting over from scratch whenever the transfer
 * stalls. Progress callbacks fill report_ with the bytes, the speed and the time remaining, and
 * Report passes a copy on, at most once every 100 ms unless forced. Cancel may come from another
 * thread: it raises cancelled_ and the request's token. mutex_ guards report_, logger_ and
 * failureText_. Setup must come before Execute, and Execute ends with state Completed, Failed or
 * Cancelled.
 */
#include "app/update/UpdateDownloader.h"

#include "core/ws/DownloadTempFile.h"

#include <cmath>

namespace quillby {
namespace {

using Clock = std::chrono::steady_clock;

// Reports while data flows come at most this often: the dialog shows the latest anyway.
constexpr auto kReportEvery = std::chrono::milliseconds(100);

}  // namespace

std::string DownloadFailureText(const GetResult& result)
{
    switch (result.failure) {
    case GetFailure::HttpStatus:
        return "EIdHTTPProtocolException: HTTP " + std::to_string(result.status);
    case GetFailure::Truncated:
        return "EIdConnClosedGracefully: Connection Closed Gracefully.";
    case GetFailure::RedirectRefused:
        return "EIdHTTPProtocolException: redirect to another protocol refused";
    case GetFailure::File:
        return "EFCreateError: Cannot write the file";
    case GetFailure::Stalled:
        return "EIdReadTimeout: Read timed out.";
    case GetFailure::Network:
    case GetFailure::TooLarge:
    case GetFailure::Cancelled:
    case GetFailure::None:
        break;
    }
    // Network, TooLarge, Cancelled and None all become a socket-error text followed by the
    // failure's name.
    return "EIdSocketError: " + std::string(GetFailureName(result.failure));
}

TqirHTTPMD5Downloader::TqirHTTPMD5Downloader(IHttpGetter& getter, int stallIntervalMs)
    : getter_(getter), stallIntervalMs_(stallIntervalMs)
{ }

TqirHTTPMD5Downloader::~TqirHTTPMD5Downloader() = default;

void TqirHTTPMD5Downloader::Setup(const std::string& address, const std::string& fileName,
                                  const std::string& logFileName, ProgressCallback progress)
{
    address_ = address;
    fileName_ = fileName;
    progress_ = std::move(progress);
    // Only the logger is set under the lock, since Log and Cancel take it.
    std::lock_guard lock(mutex_);
    logger_ = std::make_unique<TqirStreamLogger>(logFileName);
}

void TqirHTTPMD5Downloader::Log(const std::string& text)
{
    std::lock_guard lock(mutex_);
    if (logger_)
        logger_->Log(text);
}

void TqirHTTPMD5Downloader::Cancel()
{
    std::lock_guard lock(mutex_);
    // After Execute has ended, a Cancel changes nothing, so a completed download stays Completed;
    // exchange makes a second Cancel do nothing and log nothing.
    if (ended_.load() || cancelled_.exchange(true))
        return;
    cancel_.Cancel();
    if (logger_)
        logger_->Log("Download canceled.");
}

std::string TqirHTTPMD5Downloader::FailureText() const
{
    std::lock_guard lock(mutex_);
    return failureText_;
}

void TqirHTTPMD5Downloader::Report(bool force)
{
    const auto now = Clock::now();
    if (!force && now - lastReport_ < kReportEvery)
        return;
    lastReport_ = now;
    DownloadReport copy;
    {
        std::lock_guard lock(mutex_);
        report_.state = state_.load();
        copy = report_;
    }
    // The callback runs outside the lock, and it gets a copy.
    if (progress_)
        progress_(copy);
}

void TqirHTTPMD5Downloader::OnData(const GetProgress& progress)
{
    {
        std::lock_guard lock(mutex_);
        DownloadReport& r = report_;
        r.received = progress.received;
        r.total = progress.total.value_or(0);
        // Speed is measured from the start of the current attempt, so it starts over after a
        // stall.
        const double elapsed = std::chrono::duration<double>(Clock::now() - attemptStart_).count();
        if (elapsed > 0)
            r.speed = static_cast<double>(r.received) / 1024.0 / elapsed;
        r.timeRemaining.clear();
        r.hours = r.minutes = r.seconds = 0;
        // Without a size there is nothing to count down to.
        if (r.speed > 0 && r.total > 0 && r.total >= r.received) {
            const auto remaining =
                static_cast<long long>(std::floor(static_cast<double>(r.total - r.received) / 1024.0 / r.speed));
            r.hours = static_cast<int>(remaining / 3600);
            r.minutes = static_cast<int>((remaining / 60) % 60);
            r.seconds = static_cast<int>(remaining % 60);
            char text[64];
            std::snprintf(text, sizeof text, "Time remaining %d:%2d:%2d", r.hours, r.minutes, r.seconds);
            r.timeRemaining = text;
        }
    }
    // The last chunk forces a report, so the full count is not lost to the throttle.
    const bool whole = progress.total && progress.received == *progress.total;
    Report(whole);
}

void TqirHTTPMD5Downloader::Execute()
{
    state_ = DownloadReport::Downloading;
    // A download killed with the program left its hidden temporary in the user's folder.
    DownloadTempFile::RemoveLeftovers(fileName_);
    GetRequest request;
    request.url = address_;
    request.connectTimeoutMs = kConnectTimeoutMs;
    // More than the interval in whole seconds, looked at once per interval.
    request.stallLimitMs = stallIntervalMs_ + 999;
    request.stallCheckEveryMs = stallIntervalMs_;
    request.cancel = &cancel_;
    request.onProgress = [this](const GetProgress& progress) { OnData(progress); };

    bool completed = false;
    bool failed = false;
    std::string failure;
    // Only a stall loops back; each attempt clears the report and restarts the timing.
    while (!cancelled_.load()) {
        {
            std::lock_guard lock(mutex_);
            report_ = DownloadReport {};
        }
        attemptStart_ = Clock::now();
        Log("Download start.");
        Report(true);
        const GetResult result = getter_.GetToFile(request, fileName_);
        if (result.Ok()) {
            completed = true;
            break;
        }
        // Either sign of cancelling ends the loop with state Cancelled, not Failed.
        if (cancelled_.load() || result.failure == GetFailure::Cancelled)
            break;
        if (result.failure == GetFailure::Stalled) {
            Log("Download stall detected. Aborting...");
            Log("Aborted");
            // A stalled attempt writes the same file again from the start.
            continue;
        }
        failure = DownloadFailureText(result);
        Log(failure);
        failed = true;
        break;
    }

    {
        std::lock_guard lock(mutex_);
        // ended_ is set under the same lock as the final state, so a Cancel that takes the lock
        // after this point returns at once.
        ended_ = true;
        failureText_ = failure;
        if (completed) {
            state_ = DownloadReport::Completed;
            if (logger_)
                logger_->Log("Download succesfully completed.");
        } else {
            state_ = failed ? DownloadReport::Failed : DownloadReport::Cancelled;
        }
        // The final report shows a speed of zero.
        report_.speed = 0;
    }
    // The final report is always sent, whatever the throttle says.
    Report(true);
    std::lock_guard lock(mutex_);
    logger_.reset();  // writes "Log finish on ..."
}

}  // namespace quillby
