#pragma once

#include <string>

namespace quillby {

// Diagnostics for developers: one line "hh:nn:ss:zzz message" to standard error, and only when
// the environment variable QUILLBY_DEBUG is "1". Never pass a token, password, OAuth code or a
// request body here.
bool DebugEnabled();
void DebugLog(const std::string& message);
void DebugLogFmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The line DebugLog would write for `message` at the given time of day, without a line end.
std::string FormatDebugLine(int hour, int minute, int second, int millisecond, const std::string& message);

}  // namespace quillby
