#pragma once

#include "app/update/UpdateLog.h"
#include "core/ws/CancelToken.h"
#include "core/ws/HttpGet.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace quillby {

// Where a download stands, as the update dialog shows it.
struct DownloadReport {
    enum State { NotStarted = 0, Downloading = 1, Completed = 2, Cancelled = 3, Failed = 4 };
    int state = NotStarted;
    std::uint64_t received = 0;  // bytes of the current attempt
    std::string timeRemaining;  // "Time remaining %d:%2d:%2d", or "" (no speed yet, or no size)
    int seconds = 0;
    int minutes = 0;
    int hours = 0;
    double speed = 0;  // KB/s (1024 bytes)
    std::uint64_t total = 0;  // expected size; 0 when the server gave none
};

// Fetches the installer into the chosen file. Each attempt streams into a temporary file beside
// it, which becomes the chosen file only when the reply was 200 with the expected length; a
// cancel or a failure leaves the chosen file as it was; the temporaries of a download killed with
// the program go when the next download into that file begins. A transfer that receives nothing for more
// than the stall interval (in whole seconds), looked at once per interval, is broken and started
// again from byte 0, as often as it happens, until it completes, fails otherwise or is cancelled.
// Every step goes to the log.
class TqirHTTPMD5Downloader {
public:
    using ProgressCallback = std::function<void(const DownloadReport&)>;

    static constexpr int kStallIntervalMs = 5000;
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kReadTimeoutMs = 30000;

    explicit TqirHTTPMD5Downloader(IHttpGetter& getter, int stallIntervalMs = kStallIntervalMs);
    ~TqirHTTPMD5Downloader();
    TqirHTTPMD5Downloader(const TqirHTTPMD5Downloader&) = delete;
    TqirHTTPMD5Downloader& operator=(const TqirHTTPMD5Downloader&) = delete;

    // The log is truncated and started here; a blank log name writes nothing. The callback is
    // called on the downloading thread (hand it over to the user-interface thread).
    void Setup(const std::string& address, const std::string& fileName, const std::string& logFileName,
               ProgressCallback progress);

    // The whole download on the calling thread; the last report carries state Completed,
    // Cancelled or Failed. The log's last line is written before it returns.
    void Execute();

    // From any thread: breaks the transfer off and stops the download for good (a cancel that
    // lands during a restart is not lost). Nothing happens once the download has ended.
    void Cancel();

    int State() const { return state_.load(); }
    // The failure's log line of a Failed download ("EIdHTTPProtocolException: HTTP 404").
    std::string FailureText() const;

private:
    void Log(const std::string& text);
    void Report(bool force);
    void OnData(const GetProgress& progress);

    IHttpGetter& getter_;
    const int stallIntervalMs_;
    std::string address_;
    std::string fileName_;
    ProgressCallback progress_;

    mutable std::mutex mutex_;  // guards logger_, report_, failureText_
    std::unique_ptr<TqirStreamLogger> logger_;
    DownloadReport report_;
    std::string failureText_;

    CancelToken cancel_;
    std::atomic<bool> cancelled_ {false};
    std::atomic<bool> ended_ {false};
    std::atomic<int> state_ {DownloadReport::NotStarted};
    std::chrono::steady_clock::time_point attemptStart_;
    std::chrono::steady_clock::time_point lastReport_;
};

// The failure's class name and message for the log, as the transfer's failure shows it.
std::string DownloadFailureText(const GetResult& result);

}  // namespace quillby
