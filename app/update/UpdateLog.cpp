/*
 * Writes the update log: TqirLogger::Log takes the mutex and passes each line to the virtual
 * WriteLine, which TqirStreamLogger overrides to stamp the line with the injected clock and flush
 * it to its file. The start and finish lines bracket the logger's lifetime.
 */
#include "app/update/UpdateLog.h"

#include <chrono>
#include <cstdio>

#include "core/util/TextUtil.h"

namespace quillby {
namespace {

std::tm LocalNow()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm out {};
    // localtime_r fills the caller's struct rather than a shared static buffer, so threads logging
    // at once do not overwrite each other's time.
    localtime_r(&now, &out);
    return out;
}

}  // namespace

void TqirLogger::Log(const std::string& text)
{
    std::lock_guard guard(lock_);
    WriteLine(text);
}

void TqirLogger::WriteLine(const std::string&)
{ }

// An empty `now` falls back to the machine's local clock.
TqirStreamLogger::TqirStreamLogger(const std::string& fileName, LocalTime now) : now_(now ? std::move(now) : LocalNow)
{
    if (Trim(fileName).empty())
        return;
    // If the file cannot be opened, the stream stays closed and every later line is dropped.
    stream_.open(fileName, std::ios::binary | std::ios::trunc);
    if (stream_.is_open())
        Log(LogStartText(now_()));
}

TqirStreamLogger::~TqirStreamLogger()
{
    if (stream_.is_open())
        Log(LogFinishText(now_()));
}

void TqirStreamLogger::WriteLine(const std::string& text)
{
    if (!stream_.is_open())
        return;
    stream_ << FormatLogLine(now_(), text);
    // Flushing after each line keeps the file complete up to the last line written, even if the
    // program ends abruptly.
    stream_.flush();
}

std::string FormatLogLine(const std::tm& time, const std::string& text)
{
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "[%02d-%02d-%04d %02d:%02d:%02d] ", time.tm_mday, time.tm_mon + 1,
                  time.tm_year + 1900, time.tm_hour, time.tm_min, time.tm_sec);
    return stamp + text + "\n\r";
}

std::string LogStartText(const std::tm& time)
{
    char text[48];
    std::snprintf(text, sizeof text, "Log start on %02d-%02d-%04d %02d:%02d", time.tm_mday, time.tm_mon + 1,
                  time.tm_year + 1900, time.tm_hour, time.tm_min);
    return text;
}

std::string LogFinishText(const std::tm& time)
{
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Clamping keeps the month table index in range; an out-of-range month prints as "Jan".
    const int month = time.tm_mon >= 0 && time.tm_mon < 12 ? time.tm_mon : 0;
    char text[48];
    std::snprintf(text, sizeof text, "Log finish on %02d-%s-%04d %02d:%02d", time.tm_mday, kMonths[month],
                  time.tm_year + 1900, time.tm_hour, time.tm_min);
    return text;
}

}  // namespace quillby
