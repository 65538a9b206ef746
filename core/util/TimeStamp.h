#pragma once

#include <chrono>
#include <string>

namespace quillby {

// `when` in the local time zone as yyyyMMddHHmmss, to the second: the form of the dates the
// database keeps for the program's own events (last open, download). The caller picks the clock.
std::string LocalStamp(std::chrono::system_clock::time_point when);

}  // namespace quillby
