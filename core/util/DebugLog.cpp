/*
 * Writes timestamped diagnostic lines to standard error when the environment switches debugging
 * on. Each line is formatted before taking the shared lock. The lock is held only for the write,
 * so lines from concurrent threads do not interleave.
 */
#include "core/util/DebugLog.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

namespace quillby {

bool DebugEnabled()
{
    // Read once at the first call, so later changes to the environment have no effect; only the
    // exact text "1" turns logging on.
    static const bool enabled = [] {
        const char* v = std::getenv("QUILLBY_DEBUG");
        return v != nullptr && std::string(v) == "1";
    }();
    return enabled;
}

std::string FormatDebugLine(int hour, int minute, int second, int millisecond, const std::string& message)
{
    char stamp[16];
    // Fields are zero-padded to width: (9, 5, 3, 7, "x") gives "09:05:03:007 x".
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d:%03d", hour, minute, second, millisecond);
    return std::string(stamp) + " " + message;
}

void DebugLog(const std::string& message)
{
    if (!DebugEnabled())
        return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // Milliseconds since the epoch modulo 1000 give the fraction of the current second, which
    // local time-zone offsets do not change.
    const int ms =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local {};
    // localtime_r fills a local buffer, so concurrent callers do not share the static result of
    // localtime.
    localtime_r(&t, &local);
    const std::string line = FormatDebugLine(local.tm_hour, local.tm_min, local.tm_sec, ms, message);
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s\n", line.c_str());
}

void DebugLogFmt(const char* format, ...)
{
    if (!DebugEnabled())
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring call consumes its argument list, so it gets a copy and the original is kept
    // for the real write.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    // n excludes the terminating NUL, hence the extra byte; an empty or failed format logs an
    // empty line.
    if (n > 0) {
        std::vector<char> buffer(static_cast<size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(n));
    }
    va_end(args);
    DebugLog(text);
}

}  // namespace quillby
