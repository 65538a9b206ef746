/*
 * Tests the parsing of reports that a page passes through its title. Position reports hold three
 * numbers between "return_page_height" markers and give a percent plus whether the chapter fits.
 * Link reports take the form "quillby-link|number|flag|href" and give the href and whether a user
 * clicked.
 */
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "app/reading/epub/PageReports.h"

namespace quillby {
namespace {

TEST(PageReports, PositionReportsGiveThePercentAndWhetherTheChapterFits)
{
    struct Case {
        const char* title;
        std::optional<double> percent;  // none: the title is ignored
        bool fits;
    };
    // The markers end in 1 and 2, so "10return_page_height1" reads as a middle number of 0, hence
    // the "height 0" case. Percents above the end clamp to 100. Any negative number, a decimal, a
    // missing part or an unrelated title gives no position.
    const Case cases[] = {
        {"0return_page_height12000return_page_height2800", 0, false},
        {"600return_page_height12000return_page_height2800", 70, false},
        {"0return_page_height1790return_page_height2800", 0, true},
        {"1200return_page_height12000return_page_height2800", 100, false},
        {"1500return_page_height12000return_page_height2800", 100, false},  // past the end: clamped
        {"10return_page_height1810return_page_height2800", 100, true},
        {"5return_page_height10return_page_height2800", std::nullopt, false},  // height 0
        {"5return_page_height1-10return_page_height2800", std::nullopt, false},
        {"-5return_page_height12000return_page_height2800", std::nullopt, false},
        {"Chapter One", std::nullopt, false},
        {"book://book/OEBPS/Text/ch1.xhtml", std::nullopt, false},
        {"1.5return_page_height12000return_page_height2800", std::nullopt, false},
        {"0return_page_height12000", std::nullopt, false},
        {"return_page_height1return_page_height2", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::optional<PagePosition> position;
        // PositionFrom runs only on a parsed report, so a title that fails to parse leaves
        // position empty.
        if (const std::optional<PageReport> report = ParsePositionReport(c.title))
            position = PositionFrom(*report);
        ASSERT_EQ(position.has_value(), c.percent.has_value());
        if (position) {
            EXPECT_DOUBLE_EQ(position->percent, *c.percent);
            EXPECT_EQ(position->fits, c.fits);
        }
    }
}

TEST(PageReports, LinkReportsCarryTheHrefAndWhetherAUserClicked)
{
    const std::optional<LinkReport> user = ParseLinkReport("quillby-link|3|1|ch2.xhtml#sec|3");
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->trusted);
    // The href is everything after the third bar, including any later bars.
    EXPECT_EQ(user->href, "ch2.xhtml#sec|3");
    const std::optional<LinkReport> script = ParseLinkReport("quillby-link|4|0|http://example.com/");
    ASSERT_TRUE(script);
    EXPECT_FALSE(script->trusted);
    // These are refused: a non-numeric second field, a flag other than 0 or 1, a missing href, a
    // prefix not followed by a bar, and titles of other kinds.
    for (const char* title : {"quillby-link|x|1|a", "quillby-link|1|2|a", "quillby-link|1|1", "quillby-link1|1|a",
                              "0return_page_height12000return_page_height2800", "Chapter"}) {
        SCOPED_TRACE(title);
        EXPECT_FALSE(ParseLinkReport(title));
    }
}

}  // namespace
}  // namespace quillby
