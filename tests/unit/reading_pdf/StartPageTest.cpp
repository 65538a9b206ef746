/*
 * ChooseStartPage takes the local position, an optional store reply and the page count. It returns
 * the page to open with the log line naming the reason. PageToStore limits which shown pages are
 * recorded.
 */
#include <gtest/gtest.h>

#include "app/reading/pdf/StartPage.h"

namespace quillby::pdfreading {
namespace {

// A userOpenBook reply in the store's frame.
std::string Reply(const std::string& readingDate, const std::string& page,
                  const std::string& serverDate = "2026-12-13 10:00:00")
{
    return R"({"status":{"success":"True","message":"MYBOOKUserOpenBookSuccess"},"data":{"book_id":"7",)"
           R"("current_page_pdf":")" +
        page + R"(","reading_pdf_date":")" + readingDate + R"(","server_datetime":")" + serverDate + R"("}})";
}

// The three log endings tell apart a page found, a number outside the book, and text that does not
// parse as a whole number.
const std::string kNormal = " - current_page value found! normal";
const std::string kNotFound = "add queue - goPage(1) - no current_page value found!";
const std::string kOnException = "add queue - goPage(1) - no current_page value found! on exception";

// Without a reply, the local page is used when it trims to a whole number from 1 to the page
// count. Otherwise page 1 opens: kNotFound for a number out of range, kOnException for empty text,
// a decimal, a word or a number beyond int.
TEST(StartPage, LocalPageWhenPositionsAreNotSynchronised)
{
    struct Case {
        const char* stored;
        int pageCount;
        int page;
        std::string log;
    };
    const Case cases[] = {
        {"5", 7, 5, "add queue - goPage(5)" + kNormal},
        {"7", 7, 7, "add queue - goPage(7)" + kNormal},
        {" 3 ", 7, 3, "add queue - goPage(3)" + kNormal},
        {"8", 7, 1, kNotFound},
        {"57", 40, 1, kNotFound},
        {"0", 7, 1, kNotFound},
        {"-3", 7, 1, kNotFound},
        {"", 7, 1, kOnException},
        {"2.5", 7, 1, kOnException},
        {"five", 7, 1, kOnException},
        {"99999999999", 7, 1, kOnException},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const StartPage start = ChooseStartPage({c.stored, "20261213100000"}, std::nullopt, c.pageCount);
        EXPECT_EQ(start.page, c.page);
        EXPECT_EQ(start.logLine, c.log);
    }
}

// The local page is 3. The store page wins only when the store date is strictly later, where one
// second counts and the same second does not. A store page outside the book opens page 1, not the
// local page. Any reply, date or page that fails to convert keeps page 3, as does a local date of
// "0" or one with month 13.
TEST(StartPage, StorePageOnlyWhenAnotherDeviceReadLater)
{
    struct Case {
        const char* what;
        std::string localDate;
        std::string reply;
        int pageCount;
        int page;
    };
    const Case cases[] = {
        {"store later", "20240101000000", Reply("2026-12-13 09:00:00", "6"), 7, 6},
        {"store later, one second", "20261213085959", Reply("2026-12-13 09:00:00", "6"), 7, 6},
        {"same moment", "20261213090000", Reply("2026-12-13 09:00:00", "6"), 7, 3},
        {"local later", "20261213100000", Reply("2026-12-13 09:00:00", "6"), 7, 3},
        {"store page beyond the book", "20240101000000", Reply("2026-12-13 09:00:00", "57"), 40, 1},
        {"store page within a long book", "20240101000000", Reply("2026-12-13 09:00:00", "57"), 57, 57},
        {"negative store page", "20240101000000", Reply("2026-12-13 09:00:00", "-4"), 7, 1},
        {"store never set", "20240101000000", Reply("", "0"), 7, 3},
        {"no reply", "20240101000000", "", 7, 3},
        {"not JSON", "20240101000000", "<html>maintenance</html>", 7, 3},
        {"no data", "20240101000000", R"({"status":{"success":"False"}})", 7, 3},
        {"date does not convert", "20240101000000", Reply("13/12/2026", "6"), 7, 3},
        {"server date does not convert", "20240101000000", Reply("2026-12-13 09:00:00", "6", "soon"), 7, 3},
        {"page does not convert", "20240101000000", Reply("2026-12-13 09:00:00", "six"), 7, 3},
        {"local date never written", "0", Reply("2026-12-13 09:00:00", "6"), 7, 3},
        {"local date invalid", "20241301000000", Reply("2026-12-13 09:00:00", "6"), 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChooseStartPage({"3", c.localDate}, c.reply, c.pageCount).page, c.page);
    }
}

TEST(StoredPosition, OnlyAPageOfTheBookIsStored)
{
    const std::pair<int, std::optional<int>> cases[] = {{0, std::nullopt}, {-1, std::nullopt}, {1, 1}, {5, 5}, {7, 7},
                                                        {8, std::nullopt}};
    for (const auto& [viewPage, stored] : cases)
        EXPECT_EQ(PageToStore(viewPage, 7), stored) << viewPage;
}

}  // namespace
}  // namespace quillby::pdfreading
