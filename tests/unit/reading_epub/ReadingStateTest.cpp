/*
 * Tests the reading-state functions that need no session. They choose between the local and the
 * store resume point, fit the start chapter into the spine, and turn a percent into the saved
 * texts. They also map the stored font, colour and zoom texts, keep zoom steps in range, and check
 * that number formatting ignores the C locale.
 */
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

#include "app/reading/epub/ReadingState.h"

namespace quillby {
namespace {

std::string Reply(const std::string& chapter, const std::string& position, const std::string& date)
{
    // Chapter and position are spliced in raw, so a caller passes them quoted (as strings) or bare
    // (as JSON numbers).
    return "{\"status\":\"ok\",\"data\":{\"book_id\":\"7\",\"current_chapter_epub\":" + chapter +
        ",\"current_position_epub\":" + position + ",\"reading_epub_date\":\"" + date +
        "\",\"server_datetime\":\"2026-12-14 10:00:00\"}}";
}

TEST(ResumePoint, TheStoreWinsOnlyWithALaterReadingDate)
{
    // The compact local date is compared to the store's dashed date. The store wins only when its
    // date is strictly later.
    const LocalReadingState local {"1", "80", "20261201120000"};
    struct Case {
        const char* what;
        std::optional<std::string> reply;
        const char* chapter;
        double position;
    };
    // The store position is in hundredths and is rounded to a whole percent: "4567" gives 46 and
    // "4549" gives 45. A position or date that cannot be read, an empty reply, an array or a
    // missing data object all keep the local 80.
    const Case cases[] = {
        {"sync off", std::nullopt, "1", 80},
        {"read later elsewhere", Reply("\"2\"", "\"4567\"", "2026-12-02 08:00:00"), "2", 46},
        {"numbers as numbers", Reply("2", "4549", "2026-12-02 08:00:00"), "2", 45},
        {"read earlier elsewhere", Reply("\"2\"", "\"4567\"", "2026-11-30 08:00:00"), "1", 80},
        {"same second", Reply("\"2\"", "\"4567\"", "2026-12-01 12:00:00"), "1", 80},
        {"never read elsewhere", Reply("\"\"", "\"\"", ""), "1", 80},
        {"position not a number", Reply("\"2\"", "\"half\"", "2026-12-02 08:00:00"), "1", 80},
        {"date not a date", Reply("\"2\"", "\"4567\"", "yesterday"), "1", 80},
        {"no reply", std::string(), "1", 80},
        {"not an object", std::string("[1,2]"), "1", 80},
        {"no data", std::string("{\"status\":\"error\"}"), "1", 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ResumePoint point = ChooseResumePoint(local, c.reply);
        EXPECT_EQ(point.chapterText, c.chapter);
        EXPECT_EQ(point.position, c.position);
    }
    // A local date that cannot be read keeps the local values.
    EXPECT_EQ(ChooseResumePoint({"1", "80", ""}, Reply("\"2\"", "\"4567\"", "2026-12-02 08:00:00")).chapterText, "1");
    // A local position that is not a number becomes 0, while the chapter text is kept.
    EXPECT_EQ(ChooseResumePoint({"1", "eighty", "20261201120000"}, std::nullopt).position, 0);
}

TEST(ResumePoint, TheStartChapterLiesInTheSpine)
{
    struct Case {
        const char* chapter;
        double position;
        int index;
        double start;
    };
    const Case cases[] = {
        {"2", 80, 2, 80}, {"0", 35, 0, 35}, {"3", 50, 0, 0},    {"", 50, 0, 0},
        {"-1", 50, 0, 0}, {"x2", 50, 0, 0}, {"1", 180, 1, 100}, {"1", -5, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter);
        // With a spine of 3, only chapters "0" to "2" are kept, with the position clamped to
        // 0..100. An out-of-range, empty, negative or malformed chapter restarts at index 0,
        // position 0.
        const StartChapter start = ChooseStartChapter({c.chapter, c.position}, 3);
        EXPECT_EQ(start.index, c.index);
        EXPECT_EQ(start.position, c.start);
    }
}

TEST(SavedReadingState, StoresWholePercentAndReportsHundredths)
{
    struct Case {
        double percent;
        const char* page;
        const char* report;
    };
    // The page is the percent rounded and clamped to 0..100; 45.67 gives "46". The report is
    // hundredths under the same clamp, and NaN gives "0" for both.
    const Case cases[] = {
        {45.67, "46", "4567"}, {0, "0", "0"},  {100, "100", "10000"},
        {130, "100", "10000"}, {-2, "0", "0"}, {std::numeric_limits<double>::quiet_NaN(), "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        const SavedReadingState saved = ReadingStateToSave(2, c.percent);
        EXPECT_EQ(saved.currentChapter, "2");
        EXPECT_EQ(saved.currentPage, c.page);
        EXPECT_EQ(saved.reportPosition, c.report);
    }
}

TEST(ReadingSettings, FontColourAndSizeFromTheUsersRow)
{
    struct FontCase {
        const char* stored;
        int index;
        const char* word;
        const char* family;
    };
    // Only an exact, case-sensitive match picks a font; "iris" and "Tahoma" fall back to index 0.
    const FontCase fonts[] = {
        {"Angsa", 0, "Angsa", "AngsanaUPC"},  {"Browa", 1, "Browa", "BrowalliaUPC"},
        {"Cordia", 2, "Cordia", "CordiaUPC"}, {"Freesia", 3, "Freesia", "FreesiaUPC"},
        {"Iris", 4, "Iris", "IrisUPC"},       {"", 0, "Angsa", "AngsanaUPC"},
        {"Tahoma", 0, "Angsa", "AngsanaUPC"}, {"iris", 0, "Angsa", "AngsanaUPC"},
    };
    for (const FontCase& c : fonts) {
        SCOPED_TRACE(c.stored);
        const ReadingFont font = ReadingFontFor(c.stored);
        EXPECT_EQ(font.index, c.index);
        EXPECT_EQ(font.word, c.word);
        EXPECT_EQ(font.family, c.family);
    }
    // An index beyond the five fonts also falls back to the first.
    EXPECT_EQ(ReadingFontAt(7).word, "Angsa");

    // Digits and names both select a mode; "3" and any unknown text give mode 0.
    const std::pair<const char*, int> colours[] = {{"0", 0},     {"1", 1}, {"sepia", 1}, {"2", 2},
                                                   {"night", 2}, {"", 0},  {"day", 0},   {"3", 0}};
    for (const auto& [stored, mode] : colours)
        EXPECT_EQ(ColorModeFor(stored), mode) << stored;

    // Sizes are clamped to -4..6. Unparsable text, a comma decimal, "nan" and "inf" give the
    // default 3.
    const std::pair<const char*, double> sizes[] = {{"3.5", 3.5}, {"-4", -4}, {"6", 6},   {"9", 6},   {"-7.5", -4},
                                                    {"", 3},      {"big", 3}, {"3,5", 3}, {"nan", 3}, {"inf", 3}};
    for (const auto& [stored, level] : sizes)
        EXPECT_EQ(ZoomLevelFor(stored), level) << stored;
}

TEST(ReadingSettings, ZoomStepsStayWithinTheirRange)
{
    EXPECT_EQ(ZoomedIn(5.5), 6.0);
    EXPECT_EQ(ZoomedIn(6.0), 6.0);
    EXPECT_EQ(ZoomedOut(-3.5), -4.0);
    EXPECT_EQ(ZoomedOut(-4.0), -4.0);
    // Thirty steps from 0 are enough to reach either bound, where the level then stays.
    double level = 0;
    for (int i = 0; i < 30; ++i)
        level = ZoomedIn(level);
    EXPECT_EQ(level, kMaxZoomLevel);
    for (int i = 0; i < 30; ++i)
        level = ZoomedOut(level);
    EXPECT_EQ(level, kMinZoomLevel);
    // Every level gives a factor the browser accepts (0.25 .. 5).
    for (double l = kMinZoomLevel; l <= kMaxZoomLevel; l += 0.5) {
        EXPECT_GE(ZoomFactorFor(l), 0.25);
        EXPECT_LE(ZoomFactorFor(l), 5.0);
    }
}

TEST(ReadingSettings, NumbersAreWrittenWithoutTheLocale)
{
    // A locale with a decimal comma, where one is installed, must not change the text.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(FormatNumber(3.5), "3.5");
    EXPECT_EQ(FormatNumber(45.5), "45.5");
    EXPECT_EQ(FormatNumber(3), "3");
    EXPECT_EQ(FormatNumber(-4), "-4");
    // NaN is written as "0" rather than as any "nan" text.
    EXPECT_EQ(FormatNumber(std::nan("")), "0");
    // Restores the C locale so later tests run unaffected.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace quillby
