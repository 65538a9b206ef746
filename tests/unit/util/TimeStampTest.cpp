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

TEST(TimeStamp, DatesConvertOnlyWhenValid)
{
    EXPECT_EQ(StampDateTime("20240229235959"), 20240229235959);
    EXPECT_EQ(StoreDateTime("2024-02-29 23:59:59"), 20240229235959);
    EXPECT_EQ(StoreDateTime(""), 19700101000001);  // a date the store never set
    EXPECT_LT(*StampDateTime("20241231235959"), *StoreDateTime("2025-01-01 00:00:00"));
    for (const char* bad : {"20230229000000", "20241301000000", "20240100000000", "20240101240000", "2024010100000",
                            "2024010100000x", "", "2024-01-01 00:00:00"})
        EXPECT_FALSE(StampDateTime(bad)) << bad;
    for (const char* bad : {"2024-02-30 00:00:00", "2024-01-01T00:00:00", "2024-01-01 00:60:00", "2024-1-01 00:00:00",
                            "20240101000000", "2024-01-01 00:00:00 "})
        EXPECT_FALSE(StoreDateTime(bad)) << bad;
}

}  // namespace
}  // namespace quillby
