#include "core/util/TimeStamp.h"

#include <ctime>

namespace quillby {

namespace {

// The next `count` characters of `text` as a number; false unless they are all decimal digits.
bool ReadDigits(std::string_view& text, std::size_t count, int& out)
{
    if (text.size() < count)
        return false;
    out = 0;
    for (const char c : text.substr(0, count)) {
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + (c - '0');
    }
    text.remove_prefix(count);
    return true;
}

// Skips `separator` at the front of `text`; false when it is not there. A zero separator is none.
bool Skip(std::string_view& text, char separator)
{
    if (separator == '\0')
        return true;
    if (text.empty() || text.front() != separator)
        return false;
    text.remove_prefix(1);
    return true;
}

// The six fields with `date`, `between` and `time` between them (a zero character: nothing).
std::optional<std::int64_t> ReadMoment(std::string_view text, char date, char between, char time)
{
    int y, mo, d, h, mi, s;
    if (!ReadDigits(text, 4, y) || !Skip(text, date) || !ReadDigits(text, 2, mo) || !Skip(text, date) ||
        !ReadDigits(text, 2, d) || !Skip(text, between) || !ReadDigits(text, 2, h) || !Skip(text, time) ||
        !ReadDigits(text, 2, mi) || !Skip(text, time) || !ReadDigits(text, 2, s) || !text.empty())
        return std::nullopt;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[mo - 1] || (mo == 2 && d == 29 && !leap))
        return std::nullopt;
    return ((((static_cast<std::int64_t>(y) * 100 + mo) * 100 + d) * 100 + h) * 100 + mi) * 100 + s;
}

}  // namespace

std::string LocalStamp(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[32] {};
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

std::optional<std::int64_t> StoreDateTime(std::string_view text)
{
    return ReadMoment(text.empty() ? "1970-01-01 00:00:01" : text, '-', ' ', ':');
}

std::optional<std::int64_t> StampDateTime(std::string_view stamp)
{
    return ReadMoment(stamp, '\0', '\0', '\0');
}

}  // namespace quillby
