/*
 * Checks shelf layout against worked pixel values: a cell is 160 pixels wide and a row 230 high,
 * the columns follow the scroll box and the margin the window, and a page holds at most 139 rows.
 * It also covers page positions, hit testing, the rows reaching into a band, wheel and kinetic
 * scrolling, and the layers drawn over a cover.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/shelf/CoverLayers.h"
#include "app/shelf/ShelfGeometry.h"
#include "app/shelf/ShelfMotion.h"
#include "app/shelf/ShelfPaging.h"

namespace quillby {
namespace {

// Columns are (scrollBox − 100) / 160, at least one, and the margin is (window − columns × 160 −
// 460) / 2: 1060 gives 6 columns and (1300 − 960 − 460) / 2 = −60.
TEST(ShelfGeometry, ColumnsFromTheScrollBoxMarginFromTheWindow)
{
    const struct {
        int scrollBox;
        int window;
        int columns;
        int margin;
    } cases[] = {
        {1060, 1300, 6, -60}, {1059, 1300, 5, 20},  // one pixel less loses a column
        {99, 400, 1, -110},  // never fewer than one column
        {600, 901, 3, -19},  // (901 − 480 − 460) / 2 rounds toward zero, not down
        {3700, 4000, 22, 10},
    };
    for (const auto& c : cases) {
        const ShelfGeometry g = ShelfGeometry::For(c.scrollBox, c.window, 10);
        EXPECT_EQ(g.columns, c.columns) << c.scrollBox;
        EXPECT_EQ(g.margin, c.margin) << c.scrollBox << " in " << c.window;
    }
}

TEST(ShelfGeometry, CoversAreCentredInTheirCellHalvesToEven)
{
    // The offset is (160 − width) / 2 with halves rounded to even: 121 gives 19.5 → 20, 123 gives
    // 18.5 → 18, 163 gives −1.5 → −2.
    const std::map<int, int> leftForWidth = {{120, 20}, {121, 20}, {123, 18}, {100, 30},
                                             {160, 0},  {161, 0},  {163, -2}, {1, 80}};
    for (const auto& [width, left] : leftForWidth)
        EXPECT_EQ(CoverLeftInCell(width), left) << width;
}

TEST(ShelfGeometry, PlanksEndsCoversAndProgressBarsOfARow)
{
    ShelfGeometry g = ShelfGeometry::For(1060, 1322, 40);  // 6 columns, margin −49
    ASSERT_EQ(g.margin, -49);
    // Row 2 starts at 460: the end sits 30 right of the margin and 137 down, the plank 44 further
    // right, 190 down and 6 × 160 wide.
    EXPECT_EQ(g.LeftEnd(2), (ShelfRect {-19, 597, 44, 84}));
    EXPECT_EQ(g.Plank(2), (ShelfRect {25, 650, 960, 31}));
    EXPECT_EQ(g.RightEnd(2), (ShelfRect {985, 597, 44, 84}));
    // The ends meet the plank on both sides.
    EXPECT_EQ(g.LeftEnd(0).x + g.LeftEnd(0).width, g.Plank(0).x);
    EXPECT_EQ(g.Plank(0).x + g.Plank(0).width, g.RightEnd(0).x);
    // Covers of different heights share the base line 200 pixels into the row.
    EXPECT_EQ(g.Cover(1, 3, {120, 170}), (ShelfRect {20 - 49 + 480 + 74, 230 + 30, 120, 170}));
    EXPECT_EQ(g.Cover(1, 3, {151, 210}), (ShelfRect {4 - 49 + 480 + 74, 230 - 10, 151, 210}));
    // The bar sits 205 into the row, whatever the cover's height.
    EXPECT_EQ(g.ProgressBar(1, 3, {121, 170}), (ShelfRect {20 - 49 + 480 + 74, 435, 121, kShelfProgressHeight}));
}

TEST(ShelfGeometry, SevenBooksInSixColumnsStandOnFourPlankRowsOnOnePage)
{
    const ShelfGeometry g = ShelfGeometry::For(1060, 1300, 7);
    ASSERT_EQ(g.columns, 6);
    // Seven books fill two rows, yet four plank rows are laid out, and the view is 4 × 230 + 30 =
    // 950 high.
    EXPECT_EQ(g.plankRows, 4);
    const ShelfPaging paging = StartPaging(g.columns, g.count);
    EXPECT_FALSE(paging.panelsShown);
    EXPECT_EQ(paging.viewHeight, 4 * 230 + 30);
    EXPECT_EQ(g.PositionAt(1, 0, 5), 5);
    // Positions run across a row: row 1 column 0 is 6, and column 1 would be 7, past the last
    // book.
    EXPECT_EQ(g.PositionAt(1, 1, 0), 6);
    EXPECT_EQ(g.PositionAt(1, 1, 1), std::nullopt);
    EXPECT_EQ(g.PositionAt(1, 2, 0), std::nullopt);
    EXPECT_EQ(g.PositionAt(1, 0, 6), std::nullopt);  // past the last column
    // 835 books would need 140 rows, but the count stops at a page's 139.
    EXPECT_EQ(ShelfPlankRowsFor(139 * 6 + 1, 6), 139);
}

TEST(ShelfGeometry, PageTwoOf900BooksStartsAfter139Rows)
{
    const ShelfGeometry g = ShelfGeometry::For(1060, 1300, 900);
    const ShelfPaging first = StartPaging(g.columns, g.count);
    EXPECT_TRUE(first.panelsShown);
    EXPECT_TRUE(first.nextEnabled);
    EXPECT_FALSE(first.previousEnabled);
    EXPECT_EQ(first.viewHeight, 32000);
    const std::optional<ShelfPaging> second = NextPage(first, g.columns, g.count);
    ASSERT_TRUE(second);
    // Page 2 starts at 139 × 6 = 834; its row 10 column 5 is 834 + 65 = 899, the last of 900, and
    // 139 rows of 230 plus 30 gave the 32000 above.
    EXPECT_EQ(second->FirstPosition(g.columns), 834);
    EXPECT_EQ(g.PositionAt(2, 0, 0), 834);
    EXPECT_EQ(g.PositionAt(2, 10, 5), 899);
    EXPECT_EQ(g.PositionAt(2, 11, 0), std::nullopt);
    EXPECT_EQ(g.PositionAt(1, 139, 0), std::nullopt);  // a page has 139 rows
    const auto defaultSize = [](int) { return ShelfSize {120, 170}; };
    const ShelfRect firstCover = g.Cover(0, 0, {120, 170});
    EXPECT_EQ(g.HitTest(2, firstCover.x, firstCover.y, defaultSize), 834);
    EXPECT_EQ(g.HitTest(1, firstCover.x, firstCover.y, defaultSize), 0);
}

TEST(ShelfGeometry, HitTestingAtTwentyTwoColumns)
{
    const ShelfGeometry g = ShelfGeometry::For(3700, 4000, 100);  // 22 columns, margin 10
    ASSERT_EQ(g.columns, 22);
    // Covers 120 x 170, except position 30 (row 1, column 8), 150 x 220, which reaches up into row 0.
    const auto size = [](int position) { return position == 30 ? ShelfSize {150, 220} : ShelfSize {120, 170}; };
    // The first cover spans x 104–223 (offset 20, margin 10, 74) and y 30–199; the tall cover
    // starts at x 5 + 10 + 74 + 8 × 160 = 1369 and y 230 + 200 − 220 = 210, so y 215 hits it
    // inside row 0's band.
    const struct {
        int x;
        int y;
        std::optional<int> position;
    } cases[] = {
        {104, 30, 0},  // top left corner of the first cover
        {103, 30, std::nullopt},  // the gap left of it
        {223, 199, 0},  // its bottom right pixel
        {224, 100, std::nullopt},  // just right of it
        {104, 29, std::nullopt},  // above it
        {104, 200, std::nullopt},  // under the base line: the plank
        {104 + 21 * 160, 100, 21},  // the last column
        {104 + 22 * 160, 100, std::nullopt},  // no 23rd column
        {104 + 5 * 160 + 10, 330, 27},
        {89 + 8 * 160, 215, 30},  // the tall cover's top, inside row 0's band
        {89 + 8 * 160, 209, std::nullopt},
        {104 + 11 * 160, 4 * 230 + 100, 99},  // the last book
        {104 + 12 * 160, 4 * 230 + 100, std::nullopt},  // no book 100
        {-5, 100, std::nullopt},
        {104, -100, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.HitTest(1, c.x, c.y, size), c.position) << c.x << "," << c.y;
}

TEST(ShelfGeometry, RowsThatReachIntoABand)
{
    const ShelfGeometry g = ShelfGeometry::For(1060, 1300, 900);
    // Row r reaches from r × 230 − 30 to its plank's end at r × 230 + 220, so 221–429 touches only
    // row 1; for the last case row 134 ends at 31040 and 138 is the page's last row.
    EXPECT_EQ(g.RowsIn(0, 599), std::make_pair(0, 2));
    EXPECT_EQ(g.RowsIn(220, 429), std::make_pair(0, 1));  // row 0's plank ends at 220
    EXPECT_EQ(g.RowsIn(221, 429), std::make_pair(1, 1));
    EXPECT_EQ(g.RowsIn(221, 430), std::make_pair(1, 2));  // a tall cover of row 2 can start at 430
    EXPECT_EQ(g.RowsIn(31000, 40000), std::make_pair(134, 138));
}

TEST(ShelfWheel, EveryFifthNotchMovesHalfARow)
{
    ShelfWheel wheel;
    std::vector<int> moves;
    for (int notch = 0; notch < 10; ++notch)
        moves.push_back(wheel.Turn(-120));
    // Notches of −120 add up and each 600 gives half a row, 115 pixels; the last case shows
    // turning back counts down the same way.
    EXPECT_EQ(moves, (std::vector<int> {0, 0, 0, 0, 115, 0, 0, 0, 0, 115}));
    for (int notch = 0; notch < 4; ++notch)
        EXPECT_EQ(wheel.Turn(120), 0);
    EXPECT_EQ(wheel.Turn(120), -115);

    // A fine wheel counts whole notches of 120; one event may carry several.
    ShelfWheel fine;
    int moved = 0;
    for (int step = 0; step < 19; ++step)
        moved += fine.Turn(-30);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(fine.Turn(-30), 115);
    // One event of −600 is five notches and moves half a row; −1200 moves two halves.
    EXPECT_EQ(ShelfWheel().Turn(-600), 115);
    EXPECT_EQ(ShelfWheel().Turn(-1200), 230);
}

TEST(ShelfKinetic, SlowsAsOneOverNSquared)
{
    ShelfKinetic kinetic;
    kinetic.Start(2.0);  // 2 pixels a millisecond: 2000 pixels a second
    std::vector<int> steps;
    while (const std::optional<int> step = kinetic.Step())
        steps.push_back(*step);
    // Step n is 2000 / n² pixels, rounded, and stepping ends at the first value not above 5.
    ASSERT_EQ(steps.size(), 19u);  // 2000 / 20² is 5 pixels: the scroll ends there
    EXPECT_EQ(steps[0], 2000);
    EXPECT_EQ(steps[1], 500);
    EXPECT_EQ(steps[2], 222);
    EXPECT_EQ(steps.back(), 6);  // 2000 / 19², rounded
    EXPECT_FALSE(kinetic.Running());

    kinetic.Start(-0.5);
    EXPECT_EQ(kinetic.Step(), -500);
    kinetic.Stop();
    EXPECT_EQ(kinetic.Step(), std::nullopt);
    kinetic.Start(0.004);  // 4 pixels a second: nothing moves
    EXPECT_EQ(kinetic.Step(), std::nullopt);
}

TEST(CoverLayers, StatesBadgesAndSelection)
{
    // The lambda takes downloaded first, but ShelfRow gets id, new, downloaded, sample, update in
    // that order.
    const auto book = [](const char* downloaded, const char* isNew, const char* update, const char* sample) {
        return ShelfRow {"42", isNew, downloaded, sample, update};
    };
    using S = CoverDownloadState;
    // queueIndex −1 means not queued, 0 the queue's head and above 0 a later place; offline turns
    // any queued place into Offline.
    const struct {
        const char* name;
        ShelfRow row;
        int queueIndex;
        bool online;
        bool editMode;
        bool selected;
        CoverLayers expected;
    } cases[] = {
        {"downloaded", book("20240101000000", "0", "0", "0"), -1, true, false, false, {}},
        {"not downloaded",
         book("0", "0", "0", "0"),
         -1,
         true,
         false,
         false,
         {true, CoverBadge::None, false, false, S::NotQueued, false}},
        {"waiting",
         book("0", "0", "0", "0"),
         1,
         true,
         false,
         false,
         {true, CoverBadge::None, false, false, S::Waiting, true}},
        {"downloading",
         book("0", "0", "0", "0"),
         0,
         true,
         false,
         false,
         {true, CoverBadge::None, false, false, S::Downloading, true}},
        {"head offline",
         book("0", "0", "0", "0"),
         0,
         false,
         false,
         false,
         {true, CoverBadge::None, false, false, S::Offline, true}},
        {"waiting offline",
         book("0", "0", "0", "0"),
         3,
         false,
         false,
         false,
         {true, CoverBadge::None, false, false, S::Offline, true}},
        {"new wins over update",
         book("1", "1", "1", "1"),
         -1,
         true,
         false,
         false,
         {false, CoverBadge::New, true, false, S::Downloaded, false}},
        {"update", book("1", "0", "1", "0"), -1, true, false, false, {false, CoverBadge::Update}},
        {"selected outside edit mode", book("1", "0", "0", "0"), -1, true, false, true, {}},
        {"selected in edit mode",
         book("1", "0", "0", "0"),
         -1,
         true,
         true,
         true,
         {false, CoverBadge::None, false, true}},
    };
    // Trailing fields left out of an expected value stay at their defaults; the badge shows New
    // before Update, and selection shows only in edit mode.
    for (const auto& c : cases)
        EXPECT_EQ(CoverLayersFor(c.row, c.queueIndex, c.online, c.editMode, c.selected), c.expected) << c.name;
}

}  // namespace
}  // namespace quillby
