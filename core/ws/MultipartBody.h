#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quillby {

// A local wall-clock time to the millisecond.
struct LocalTimeStamp {
    int year = 2000;  // four digits
    int month = 1;  // 1..12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The clock the request frame takes its boundary from; tests give a fixed one.
using LocalClock = std::function<LocalTimeStamp()>;
LocalTimeStamp SystemLocalTime();

// "--------" + mmddyyhhnnsszzz of the given time.
std::string MultipartBoundary(const LocalTimeStamp& time);

// "multipart/form-data; boundary=" + boundary
std::string MultipartContentType(const std::string& boundary);

// The form-data body: per part "--" boundary CRLF, the Content-Disposition line with the name in
// double quotes, CRLF CRLF, the value's bytes, CRLF; then "--" boundary "--" CRLF.
using FormPart = std::pair<std::string, std::string>;  // name, value
std::string MultipartBody(const std::string& boundary, const std::vector<FormPart>& parts);

}  // namespace quillby
