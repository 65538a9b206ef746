#pragma once

#include <ctime>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

namespace quillby {

// A log whose lines stay whole when two threads write at once: Log takes the lock and hands the
// line to WriteLine, which the base class ignores.
class TqirLogger {
public:
    virtual ~TqirLogger() = default;
    void Log(const std::string& text);

protected:
    virtual void WriteLine(const std::string& text);

private:
    std::mutex lock_;
};

// The update download's log file: created anew (truncated) for each download, one line per
// message as FormatLogLine writes it, "Log start on ..." first and "Log finish on ..." when the
// logger goes. Without a file name (blank after trimming) nothing is written anywhere.
class TqirStreamLogger : public TqirLogger {
public:
    using LocalTime = std::function<std::tm()>;

    // `now` gives the local time of each line (the machine's clock unless a test gives one).
    explicit TqirStreamLogger(const std::string& fileName, LocalTime now = {});
    ~TqirStreamLogger() override;
    TqirStreamLogger(const TqirStreamLogger&) = delete;
    TqirStreamLogger& operator=(const TqirStreamLogger&) = delete;

    bool HasStream() const { return stream_.is_open(); }

protected:
    void WriteLine(const std::string& text) override;

private:
    std::ofstream stream_;
    LocalTime now_;
};

// "[dd-mm-yyyy hh:nn:ss] " + text + LF CR (LF before CR: lines appended to a log
// already on disk end as its earlier lines do).
std::string FormatLogLine(const std::tm& time, const std::string& text);
// "Log start on dd-mm-yyyy hh:nn" and "Log finish on dd-mmm-yyyy hh:nn" (mmm: "Jan" ... "Dec").
std::string LogStartText(const std::tm& time);
std::string LogFinishText(const std::tm& time);

}  // namespace quillby
