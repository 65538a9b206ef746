/*
 * Tests the update log's formatting and TqirStreamLogger. The pure functions are checked against
 * fixed times: each line gets a '[DD-MM-YYYY HH:MM:SS] ' stamp and ends in LF CR. The start text
 * uses a numeric month and the finish text an English month abbreviation, both only to the minute.
 * The logger tests check four things: an older file is truncated, the lines are framed by start
 * and finish entries, a blank name writes nothing, and lines stay whole when two threads log at
 * once.
 */
#include "app/update/UpdateLog.h"

#include "core/util/Files.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

namespace quillby {
namespace {

// Fills a std::tm as the C library stores it, with tm_year counted from 1900 and tm_mon from 0.
// Time(2026, 3, 5, ...) therefore holds tm_year 126 and tm_mon 2, and the other fields stay zero.
std::tm Time(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(UpdateLog, LinesAndTheirTimes)
{
    const struct {
        std::tm time;
        const char* line;
        const char* start;
        const char* finish;
    } cases[] = {
        {Time(2026, 3, 5, 7, 8, 9), "[05-03-2026 07:08:09] Download start.\n\r", "Log start on 05-03-2026 07:08",
         "Log finish on 05-Mar-2026 07:08"},
        {Time(2026, 12, 31, 23, 59, 58), "[31-12-2026 23:59:58] Download start.\n\r", "Log start on 31-12-2026 23:59",
         "Log finish on 31-Dec-2026 23:59"},
        {Time(2027, 1, 1, 0, 0, 0), "[01-01-2027 00:00:00] Download start.\n\r", "Log start on 01-01-2027 00:00",
         "Log finish on 01-Jan-2027 00:00"},
    };
    // The cases cover single-digit fields that need zero padding, as well as the last second of
    // one year and the first second of the next.
    for (const auto& c : cases) {
        EXPECT_EQ(FormatLogLine(c.time, "Download start."), c.line);
        EXPECT_EQ(LogStartText(c.time), c.start);
        EXPECT_EQ(LogFinishText(c.time), c.finish);
    }
}

TEST(UpdateLog, AFileLogIsTruncatedAndFramedByItsStartAndFinish)
{
    const auto folder = test::MakeTempDir("log");
    const std::string path = (folder / "log.txt").string();
    ASSERT_TRUE(WriteFileAtomically(path, "an older download's log\n\r"));
    // A fixed clock makes every stamp, and the start and finish texts, predictable.
    const auto fixed = [] { return Time(2026, 12, 14, 1, 2, 3); };
    {
        // The inner scope ends the logger, which writes the finish line; the older download's text
        // must be gone.
        TqirStreamLogger logger(path, fixed);
        logger.Log("Download start.");
    }
    EXPECT_EQ(ReadWholeFile(path),
              "[14-12-2026 01:02:03] Log start on 14-12-2026 01:02\n\r"
              "[14-12-2026 01:02:03] Download start.\n\r"
              "[14-12-2026 01:02:03] Log finish on 14-Dec-2026 01:02\n\r");
}

TEST(UpdateLog, ABlankNameWritesNothingAnywhere)
{
    const auto folder = test::MakeTempDir("log");
    const auto before = std::filesystem::current_path();
    // The working directory moves into the empty folder, so a blank name taken as a relative path
    // would leave a file where the check looks.
    std::filesystem::current_path(folder);
    for (const char* name : {"", "  ", "\t"}) {
        TqirStreamLogger logger(name);
        EXPECT_FALSE(logger.HasStream());
        logger.Log("Download start.");
    }
    // Restored before the check so that later tests run in the original directory.
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(UpdateLog, LinesFromTwoThreadsStayWhole)
{
    const auto folder = test::MakeTempDir("log");
    const std::string path = (folder / "log.txt").string();
    constexpr int kLines = 2000;
    {
        TqirStreamLogger logger(path);
        auto write = [&logger](const std::string& text) {
            for (int i = 0; i < kLines; ++i)
                logger.Log(text);
        };
        // A second thread logs a different message while the main thread logs its own, each kLines
        // times.
        std::thread watchdog(write, "Download stall detected. Aborting...");
        write("Download start.");
        watchdog.join();
    }
    const std::string text = ReadWholeFile(path).value_or("");
    // Each line must be one stamp plus exactly one whole message, so interleaved writes would give
    // a line that matches none of the alternatives.
    const std::regex line(
        R"(\[\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\] (Log start on .*|Log finish on .*|Download start\.|Download stall detected\. Aborting\.\.\.))");
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++count) {
        const auto end = text.find("\n\r", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_TRUE(std::regex_match(text.substr(at, end - at), line)) << text.substr(at, end - at);
        at = end + 2;
    }
    // Both threads' lines plus the start and finish lines: 2 * 2000 + 2 = 4002.
    EXPECT_EQ(count, 2u * kLines + 2);
}

}  // namespace
}  // namespace quillby
