#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillby {

// `when` in the local time zone as yyyyMMddHHmmss, to the second: the form of the dates the
// database keeps for the program's own events (last open, download). The caller picks the clock.
std::string LocalStamp(std::chrono::system_clock::time_point when);

// The two readers below give a moment as the number yyyymmddhhnnss, which compares as the moments
// do, and nothing when the text is not a real day and time of the day in exactly that form.

// A date as the store writes it, "yyyy-mm-dd hh:nn:ss". An empty text, a date the store never
// set, is its first moment, 1970-01-01 00:00:01.
std::optional<std::int64_t> StoreDateTime(std::string_view text);
// A date as LocalStamp writes it, "yyyymmddhhnnss".
std::optional<std::int64_t> StampDateTime(std::string_view stamp);

}  // namespace quillby
