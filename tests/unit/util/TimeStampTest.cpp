#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/util/TimeStamp.h"

namespace quillby {
namespace {

TEST(TimeStamp, LocalTimeToTheSecond)
{
    setenv("TZ", "ICT-7", 1);  // seven hours east of UTC, as in Bangkok
    tzset();
    const auto at = [](std::time_t seconds, int milliseconds) {
        return std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(milliseconds);
    };
    const std::pair<std::chrono::system_clock::time_point, std::string> cases[] = {
        // 2026-12-13 19:17:15 UTC is 02:17:15 the next day in Bangkok; the milliseconds are dropped.
        {at(1797189435, 900), "20261214021715"},
        {at(0, 0), "19700101070000"},
        // The last second of a year in Bangkok.
        {at(1798736399, 999), "20261231235959"},
    };
    for (const auto& [when, stamp] : cases)
        EXPECT_EQ(LocalStamp(when), stamp);
    unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace quillby
