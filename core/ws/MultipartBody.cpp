/*
 * Frames a multipart/form-data body whose boundary comes from the local clock. SystemLocalTime
 * reads the time, and MultipartBoundary turns it into fifteen digits after eight dashes.
 * MultipartBody then writes each name/value part after a boundary line and closes with the final
 * boundary.
 */
#include "core/ws/MultipartBody.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace quillby {

LocalTimeStamp SystemLocalTime()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local {};
    localtime_r(&t, &local);
    LocalTimeStamp s;
    s.year = local.tm_year + 1900;
    s.month = local.tm_mon + 1;
    s.day = local.tm_mday;
    s.hour = local.tm_hour;
    s.minute = local.tm_min;
    s.second = local.tm_sec;
    // std::tm holds only whole seconds, so the millisecond is taken as the remainder of the same
    // instant's milliseconds since the epoch.
    s.millisecond =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return s;
}

std::string MultipartBoundary(const LocalTimeStamp& t)
{
    char stamp[32];
    // Each field is cut to its last two digits (three for milliseconds) and zero-padded, so a
    // four-digit year gives its last two digits and a millisecond of 7 is written 007.
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d%02d%03d", t.month % 100, t.day % 100, t.year % 100,
                  t.hour % 100, t.minute % 100, t.second % 100, t.millisecond % 1000);
    return std::string("--------") + stamp;
}

std::string MultipartContentType(const std::string& boundary)
{
    return "multipart/form-data; boundary=" + boundary;
}

std::string MultipartBody(const std::string& boundary, const std::vector<FormPart>& parts)
{
    std::string body;
    for (const auto& [name, value] : parts) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
        body += value;
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

}  // namespace quillby
