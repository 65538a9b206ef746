/*
 * Table-driven tests of the shelf's pure rules: which text a search matches, how a search is
 * escaped for the store, sort settings and column mapping, list texts and colours, paging, menu
 * enabling and the open decision. None of them touch the database; each case spells out the inputs
 * and the exact expected result.
 */
#include <gtest/gtest.h>

#include "app/shelf/ShelfActions.h"
#include "app/shelf/ShelfListText.h"
#include "app/shelf/ShelfPaging.h"
#include "app/shelf/ShelfSort.h"
#include "core/text/BookSearch.h"

namespace quillby {
namespace {

TEST(ShelfSearch, MatchesNameAuthorOrPublisherOnly)
{
    // Each case gives the search text, the three searched fields and whether SearchMatches should
    // be true.
    const struct {
        const char* search;
        const char* name;
        const char* author;
        const char* publisher;
        bool match;
    } cases[] = {
        {"ANNA", "anna karenina", "Tolstoy", "Penguin", true},
        {"ANNA", "War", "Anna Sewell", "Penguin", true},
        {"guin", "War", "Tolstoy", "PENGUIN", true},
        {"Novels", "War", "Tolstoy", "Penguin", false},  // a category is not searched
        {"ภาษา", "เรียนภาษาไทย", "", "", true},
        {"%", "100% Thai", "", "", true},
        {"%", "Thai", "", "", false},  // no wildcards: the text is looked for as it is
        {"_", "a_b", "", "", true},
        {"_", "ab", "", "", false},
        {"\"", "Say \"hi\"", "", "", true},
        {"", "anything", "", "", false},
        {"É", "é", "", "", false},  // only A to Z ignore case
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchMatches(c.search, c.name, c.author, c.publisher), c.match) << c.search << " in " << c.name;
    // IsSearch is false for an empty box and for the exact placeholder text. A mere prefix of the
    // placeholder, such as "Type", is a real search.
    EXPECT_FALSE(IsSearch(""));
    EXPECT_FALSE(IsSearch("Type to search books"));
    EXPECT_TRUE(IsSearch("Type"));
}

TEST(ShelfSearch, EscapesTheStoresCharacters)
{
    // Space and the listed punctuation become "%" plus two upper-case hex digits. Backslash,
    // underscore, braces and Thai text pass through unchanged, as the last check shows.
    EXPECT_EQ(EscapeSearchText("50% off"), "50%25%20off");
    EXPECT_EQ(EscapeSearchText("a b/c"), "a%20b%2Fc");
    EXPECT_EQ(EscapeSearchText("!@#$^&*()-+/.\"'~=<>:;?,[]"),
              "%21%40%23%24%5E%26%2A%28%29%2D%2B%2F%2E%22%27%7E%3D%3C%3E%3A%3B%3F%2C%5B%5D");
    EXPECT_EQ(EscapeSearchText("a\\b_c{}ไทย"), "a\\b_c{}ไทย");
}

TEST(ShelfSort, SettingsMenusAndColumns)
{
    // RecentActivity defaults to descending order and Category to ascending; SortColumn maps a key
    // to its mybooks column.
    EXPECT_EQ(SortFor(ShelfSortKey::RecentActivity), (ShelfSort {ShelfSortKey::RecentActivity, true}));
    EXPECT_EQ(SortFor(ShelfSortKey::Category), (ShelfSort {ShelfSortKey::Category, false}));
    EXPECT_EQ(SortColumn(ShelfSortKey::Publisher), "publisher_name");
    // An empty setting falls back to RecentActivity and "2" reads as Author. Numbers out of range,
    // negatives and non-digits give no key at all.
    EXPECT_EQ(SortKeyFromSetting(""), ShelfSortKey::RecentActivity);
    EXPECT_EQ(SortKeyFromSetting("2"), ShelfSortKey::Author);
    for (const char* other : {"7", "-1", "12", "x"})
        EXPECT_FALSE(SortKeyFromSetting(other).has_value()) << other;
    // ModifiedDate and Title list columns map to sort keys; Status has no key, so clicking it
    // cannot re-sort.
    EXPECT_EQ(SortKeyForListColumn(ShelfListColumn::ModifiedDate), ShelfSortKey::RecentActivity);
    EXPECT_EQ(SortKeyForListColumn(ShelfListColumn::Title), ShelfSortKey::Title);
    EXPECT_FALSE(SortKeyForListColumn(ShelfListColumn::Status).has_value());
}

TEST(ShelfList, TextsAndColours)
{
    // A fourteen-digit yyyymmddhhmmss value becomes dd/mm/yyyy hh:mm. Missing pieces come out
    // empty rather than failing, so "" gives "// :" and "2024" gives "//2024 :".
    EXPECT_EQ(FormatModifiedDate("20240506070809"), "06/05/2024 07:08");
    EXPECT_EQ(FormatModifiedDate(""), "// :");
    EXPECT_EQ(FormatModifiedDate("2024"), "//2024 :");
    using Colour = ListStatus::Colour;
    // A real download date reads as ready whatever the flag. With "0", the second argument chooses
    // between the download and waiting texts and their colours; the waiting text is matched
    // exactly as spelled.
    const ListStatus read = ListStatusFor("20240506070809", true);
    EXPECT_EQ(read.text, "Ready to read");
    EXPECT_EQ(read.colour, Colour::Window);
    EXPECT_EQ(ListStatusFor("0", false).text, "Ready to download");
    EXPECT_EQ(ListStatusFor("0", false).colour, Colour::Silver);
    EXPECT_EQ(ListStatusFor("0", true).text, "Waitting for download");
    EXPECT_EQ(ListStatusFor("0", true).colour, Colour::InactiveCaption);
    EXPECT_EQ(DownloadingStatus(42), "Downloading (42%)");
}

TEST(ShelfPaging, OneHundredFortyRowsMakeTwoPages)
{
    // With one item per row, a page holds 139 rows, so 140 items make a full first page and a
    // second page starting at position 139.
    const ShelfPaging first = StartPaging(1, 140);
    EXPECT_TRUE(first.panelsShown);
    EXPECT_TRUE(first.nextEnabled);
    EXPECT_FALSE(first.previousEnabled);
    EXPECT_FALSE(PreviousPage(first).has_value());

    const std::optional<ShelfPaging> second = NextPage(first, 1, 140);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->page, 2);
    EXPECT_EQ(second->FirstPosition(1), 139);
    EXPECT_FALSE(second->nextEnabled);
    EXPECT_TRUE(second->previousEnabled);
    // The last page's height is 230 per row plus 30, so its single row gives 260. A full page gets
    // the fixed height 32000 checked below.
    EXPECT_EQ(second->viewHeight, 230 * 1 + 30);  // one row on the last page
    // There is no third page, so NextPage returns nothing rather than an empty page.
    EXPECT_FALSE(NextPage(*second, 1, 140).has_value());

    const std::optional<ShelfPaging> back = PreviousPage(*second);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->page, 1);
    EXPECT_FALSE(back->previousEnabled);
    EXPECT_TRUE(back->nextEnabled);
    EXPECT_EQ(back->viewHeight, 32000);

    // Seven items at six per row, and exactly 139 rows of six, both fit one page, so the paging
    // panels stay hidden.
    EXPECT_FALSE(StartPaging(6, 7).panelsShown);
    EXPECT_FALSE(StartPaging(6, 6 * 139).panelsShown);
    // With 22 per row the second page starts after 139 rows, at position 22 * 139 = 3058.
    EXPECT_EQ(NextPage(StartPaging(22, 900 * 22), 22, 900 * 22)->FirstPosition(22), 22 * 139);
}

TEST(ShelfMenu, EnableRules)
{
    // Each case pairs an optional selected book with the six expected flags, in the order open,
    // download, re-download caption, cancel, move to collection and buy.
    const struct {
        const char* name;
        std::optional<ShelfMenuBook> book;
        ShelfMenuState expected;
    } cases[] = {
        {"no book", std::nullopt, {false, false, false, false, false, false}},
        {"not downloaded", ShelfMenuBook {"0", false, false}, {false, true, false, false, true, false}},
        {"downloaded", ShelfMenuBook {"20240101000000", false, false}, {true, true, true, false, true, false}},
        {"queued", ShelfMenuBook {"0", true, false}, {false, false, false, true, false, false}},
        {"sample", ShelfMenuBook {"0", false, true}, {false, true, false, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShelfMenuState s = MenuStateFor(c.book);
        EXPECT_EQ(s.openEnabled, c.expected.openEnabled);
        EXPECT_EQ(s.downloadEnabled, c.expected.downloadEnabled);
        EXPECT_EQ(s.redownloadCaption, c.expected.redownloadCaption);
        EXPECT_EQ(s.cancelDownloadEnabled, c.expected.cancelDownloadEnabled);
        EXPECT_EQ(s.moveToCollectionEnabled, c.expected.moveToCollectionEnabled);
        EXPECT_EQ(s.buyShown, c.expected.buyShown);
    }
}

TEST(ShelfOpen, DownloadStateThenFilesThenType)
{
    using From = OpenRequest::From;
    using Action = OpenDecision::Action;
    // Requests list the source, edit mode, queued, download date, files present, file type and
    // has-struct, in that order. The expectation adds the action and the three side effects.
    const struct {
        const char* name;
        OpenRequest request;
        Action action;
        bool resetDownloadDate;
        bool markSeen;
        bool stampLastOpen;
    } cases[] = {
        {"cover, edit mode",
         {From::Cover, true, false, "1", true, "NUV", "0"},
         Action::ToggleSelection,
         false,
         false,
         false},
        {"cover, edit mode, queued",
         {From::Cover, true, true, "0", false, "NUV", "0"},
         Action::Nothing,
         false,
         false,
         false},
        {"cover, not downloaded",
         {From::Cover, false, false, "0", false, "NUV", "0"},
         Action::QueueDownload,
         true,
         false,
         false},
        {"cover, files missing",
         {From::Cover, false, false, "2024", false, "NUV", "0"},
         Action::QueueDownload,
         true,
         false,
         false},
        {"cover, pdf", {From::Cover, false, false, "2024", true, "NUV", "0"}, Action::OpenPdf, false, true, false},
        {"cover, epub", {From::Cover, false, false, "2024", true, "nvbk", "0"}, Action::OpenEpub, false, true, true},
        {"list, has struct",
         {From::List, false, false, "2024", true, "NUV", "1"},
         Action::ReadyToDownloadMessage,
         false,
         false,
         false},
        {"list, files missing",
         {From::List, false, false, "2024", false, "NUV", "0"},
         Action::QueueDownload,
         true,
         false,
         false},
        {"list, pdf", {From::List, false, false, "2024", true, "NUV", "0"}, Action::OpenPdf, false, true, true},
        {"open item, epub",
         {From::OpenItem, false, false, "2024", true, "nvbk", "1"},
         Action::OpenEpub,
         false,
         true,
         true},
        {"open item, queued",
         {From::OpenItem, false, true, "0", false, "NUV", "0"},
         Action::QueueDownload,
         true,
         false,
         false},
    };
    // Together the cases fix the order. Edit mode toggles selection unless queued; a missing
    // download or missing files queue a download and reset the date; "nvbk" opens as EPUB and
    // anything else as PDF. From the list, has-struct "1" shows the ready message instead of
    // opening.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenDecision d = DecideOpen(c.request);
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.resetDownloadDate, c.resetDownloadDate);
        EXPECT_EQ(d.markSeen, c.markSeen);
        EXPECT_EQ(d.stampLastOpen, c.stampLastOpen);
    }
}

}  // namespace
}  // namespace quillby
