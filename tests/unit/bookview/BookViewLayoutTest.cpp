#include <algorithm>
#include <cmath>

#include "tests/unit/bookview/BookViewFixture.h"

namespace quillby::test {
namespace {

class BookViewLayout : public BookViewFixture { };

struct LayoutCase {
    int pagesPerRow;
    int pageCount;
    int goTo;
    std::vector<int> rows;
    int current;
};

TEST_F(BookViewLayout, RowsAroundThePageFollowTheTable)
{
    const LayoutCase cases[] = {
        {1, 100, 1, {0, 1, 2, 3}, 1},  {1, 100, 50, {49, 50, 51, 52}, 50}, {1, 100, 100, {99, 100, 101, 102}, 100},
        {2, 100, 5, {2, 4, 6, 8}, 4},  {2, 100, 4, {2, 4, 6, 8}, 4},       {2, 100, 1, {-2, 0, 2, 4}, 0},
        {2, 100, 0, {-2, 0, 2, 4}, 0},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pagesPerRow << " per row, go to " << c.goTo);
        Open(c.pageCount, c.pagesPerRow);
        model.GoToPage(c.goTo, true, true);
        EXPECT_EQ(RowPages(), c.rows);
        EXPECT_EQ(model.GetCurrentPage(), c.current);
        EXPECT_EQ(EventValues("page"), std::vector<double> {double(c.goTo)});
        for (const auto& row : model.PageRows()) {
            EXPECT_EQ(row->right.visible, c.pagesPerRow == 2);
            EXPECT_EQ(row->right.page, c.pagesPerRow == 2 ? row->page + 1 : 0);
        }
    }
}

TEST_F(BookViewLayout, FirstRowBeforePageOneHasNoHeight)
{
    Open(100);
    model.GoToPage(1, true, false);
    EXPECT_EQ(RowPages(), (std::vector<int> {0, 1, 2, 3}));
    EXPECT_EQ(model.RowHeight(0), 0.0);
    EXPECT_EQ(model.GetCurrentPage(), 1);
}

TEST_F(BookViewLayout, PagingStopsAtBothEnds)
{
    Open(100, 2);
    model.GoToPage(2, true, false);
    model.PreviousPage();
    EXPECT_EQ(model.GetCurrentPage(), 0);
    events.clear();
    model.PreviousPage();
    EXPECT_EQ(model.GetCurrentPage(), 0);
    EXPECT_TRUE(EventValues("page").empty());

    Open(100, 1);
    model.GoToPage(100, true, false);
    events.clear();
    model.NextPage();
    model.GoToPage(101, true, false);
    model.GoToPage(0, true, false);
    EXPECT_EQ(model.GetCurrentPage(), 100);
    EXPECT_TRUE(EventValues("page").empty());
    model.PreviousPage();
    EXPECT_EQ(model.GetCurrentPage(), 99);
}

TEST_F(BookViewLayout, ForcedGoToRequestsFreshTextures)
{
    Open(100);
    model.GoToPage(10, false, false);
    const ViewTexture* before = model.PageRows()[1]->left.texture;
    textures.requests.clear();
    model.GoToPage(10, false, false);
    EXPECT_TRUE(textures.requests.empty());
    model.GoToPage(10, false, true);
    EXPECT_NE(model.PageRows()[1]->left.texture, before);
    ASSERT_FALSE(textures.requests.empty());
    EXPECT_TRUE(textures.requests.front().force);
}

TEST_F(BookViewLayout, TexturesAreRequestedAtTheZoomedRowSize)
{
    Open(100);
    textures.requests.clear();
    model.GoToPage(10, false, false);
    // Row 0 first, then rows 3, 2 and 1; each row's left page after its right one.
    ASSERT_GE(textures.requests.size(), 4u);
    const std::vector<int> order = {9, 12, 11, 10};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(textures.requests[i].page, order[i]);
        EXPECT_EQ(textures.requests[i].width, 790);
        EXPECT_EQ(textures.requests[i].height, 1120);
        EXPECT_FALSE(textures.requests[i].thumbnail);
    }
    // Two pages per row at zoom 2.5: each page gets half the row.
    Open(100, 2);
    model.SetZoom(2.5);
    textures.requests.clear();
    model.GoToPage(10, false, false);
    EXPECT_EQ(textures.requests.front().width, 988);  // round(0.5 * 2.5 * 790)
    EXPECT_EQ(textures.requests.front().height, 1400);  // round(0.5 * 2.5 * 1120)
}

TEST(ClampTextureSize, LongerSideStopsAt4096)
{
    EXPECT_EQ(ClampTextureSize({5000, 7000}), (TextureSize {2926, 4096}));
    EXPECT_EQ(ClampTextureSize({7000, 5000}), (TextureSize {4096, 2926}));
    EXPECT_EQ(ClampTextureSize({4096, 4096}), (TextureSize {4096, 4096}));
    EXPECT_EQ(ClampTextureSize({790, 1053}), (TextureSize {790, 1053}));
}

TEST_F(BookViewLayout, ThumbnailRowsSurroundThePage)
{
    Open(100);
    textures.requests.clear();
    model.GoToPage(20, false, false);
    std::vector<int> thumbPages;
    for (const auto& r : textures.requests)
        if (r.thumbnail) {
            EXPECT_EQ(r.width, 512);
            EXPECT_EQ(r.height, 512);
            thumbPages.push_back(r.page);
        }
    ASSERT_EQ(thumbPages.size(), 15u);
    EXPECT_EQ(thumbPages.front(), 13);
    EXPECT_EQ(thumbPages.back(), 27);
    EXPECT_EQ(EventValues("thumbs"), std::vector<double> {20});
    // Near the start the rows outside the book are hidden.
    model.GoToPage(2, false, false);
    EXPECT_FALSE(model.ThumbnailRows()[0]->visible);
    EXPECT_TRUE(model.ThumbnailRows()[7]->visible);
}

TEST_F(BookViewLayout, OpeningABookAtPageOneRequestsItsThumbnails)
{
    // Closing laid the thumbnail rows out for page 1 of no book; the new book needs its own.
    Open(100);
    textures.requests.clear();
    model.GoToPage(1, false, false);
    int thumbnails = 0;
    for (const auto& r : textures.requests)
        thumbnails += r.thumbnail && r.page >= 1;
    EXPECT_EQ(thumbnails, 8);
    EXPECT_EQ(EventValues("thumbs"), std::vector<double> {1});
}

TEST_F(BookViewLayout, RenderSizeAdjustGivesThePageItsAspect)
{
    Open(100);
    model.GoToPage(1, false, false);
    int w = 790, h = 1120;
    model.RenderSizeAdjust(1, h, w, 800, 600);
    EXPECT_EQ(w, 790);
    EXPECT_EQ(h, 1053);
    // Through the factory: the delivered page texture was rendered 790 x 1053.
    textures.DeliverAll();
    const ViewTexture* t = model.PageRows()[1]->left.texture;
    EXPECT_EQ(t->renderHeight, 1053);

    // A size no row holds, and thumbnails, keep their size; a page width of 0 gives 0.
    w = 700, h = 1120;
    model.RenderSizeAdjust(1, h, w, 800, 600);
    EXPECT_EQ(h, 1120);
    w = 790, h = 1120;
    model.RenderSizeAdjust(2, h, w, 800, 0);
    EXPECT_EQ(h, 0);
    w = 512, h = 512;
    model.RenderSizeAdjust(1, h, w, 800, 600);
    EXPECT_EQ(h, 512);
}

TEST_F(BookViewLayout, NoRenderedPageExceeds4096AfterItsAspectIsApplied)
{
    struct Case {
        int pageWidth, pageHeight;
        double zoom;
        int pagesPerRow;
    };
    // The request is clamped before the page's aspect is known; a page taller than the row's
    // default shape grows past the limit unless the adjusted size is clamped again.
    const Case cases[] = {
        {300, 600, 3.0, 1},  // 2370 x 3360 asked, 2370 x 4740 by the aspect
        {300, 600, 6.0, 2},  // the same for each page of a spread
        {100, 1000, 1.0, 1},  // 790 x 7900 by the aspect at zoom 1
        {600, 800, 5.0, 1},  // clamped when asked, within the limit after the aspect
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pageWidth << "x" << c.pageHeight << " zoom " << c.zoom);
        textures.pageSize = [c](int) { return std::make_pair(c.pageWidth, c.pageHeight); };
        Open(100, c.pagesPerRow);
        model.SetZoom(c.zoom);
        model.GoToPage(4, false, false);
        textures.DeliverAll();
        const ViewTexture* t = model.PageRows()[1]->left.texture;
        ASSERT_NE(t, nullptr);
        EXPECT_LE(std::max(t->renderWidth, t->renderHeight), 4096);
        EXPECT_NEAR(static_cast<double>(t->renderHeight) / t->renderWidth,
                    static_cast<double>(c.pageHeight) / c.pageWidth, 1.0 / t->renderWidth * 10);
    }
}

TEST_F(BookViewLayout, RenderSizeAdjustFindsTheRightPageOfASpread)
{
    Open(100, 2);
    model.GoToPage(4, false, false);
    int w = 395, h = 560;
    model.RenderSizeAdjust(5, h, w, 800, 600);
    EXPECT_EQ(h, 527);  // round(800 / 600 * 395)
}

TEST_F(BookViewLayout, SpreadSharesFollowPageWidths)
{
    textures.pageSize = [](int page) { return page % 2 ? std::make_pair(300, 800) : std::make_pair(600, 800); };
    Open(100, 2);
    model.GoToPage(4, false, false);
    textures.DeliverAll();
    const TGLPage& row = *model.PageRows()[1];
    EXPECT_DOUBLE_EQ(row.LeftShare(textures), 600.0 / 900.0);
    EXPECT_DOUBLE_EQ(row.LeftHeight(textures), 800.0 * (790.0 * 2 / 3) / 600.0);
    EXPECT_DOUBLE_EQ(row.RightHeight(textures), 800.0 * (790.0 / 3) / 300.0);
    EXPECT_DOUBLE_EQ(model.RowHeight(1), std::max(row.LeftHeight(textures), row.RightHeight(textures)));
}

TEST_F(BookViewLayout, CurrentRowKeepsItsPlaceAfterRelayout)
{
    // Pages of different heights make every re-layout shift the rows.
    textures.pageSize = [](int page) { return std::make_pair(600, 600 + 37 * (page % 7)); };
    for (int perRow : {1, 2}) {
        SCOPED_TRACE(perRow);
        Open(100, perRow);
        model.GoToPage(20, true, false);
        textures.DeliverThumbnails();
        textures.DeliverAll();
        Settle();
        // Move the content part-way, then lay out around the next and the previous row.
        model.JumpScrollTo(0, model.ScrollPosition().TargetY() - 300);
        for (int step : {perRow, -perRow, -2 * perRow}) {
            const int cur = model.GetCurrentPage();
            const double before = ScreenTop(RowOfPage(cur));
            model.GoToPage(cur + step, false, false);
            ASSERT_GE(RowOfPage(cur), 0);
            EXPECT_NEAR(ScreenTop(RowOfPage(cur)), before, 0.5);
            // The new rows' sizes came from the thumbnails: the delivery moves nothing.
            textures.DeliverAll();
            EXPECT_NEAR(ScreenTop(RowOfPage(cur)), before, 0.5);
        }
    }
}

TEST_F(BookViewLayout, RelayoutDuringAScrollKeepsItMoving)
{
    Open(100);
    model.GoToPage(20, true, false);
    Settle();
    model.ScrollByWheel(-600);
    for (int i = 0; i < 2; ++i) {
        clock.now += 10;
        animations.Tick();
    }
    const double current = ScreenTop(1);
    const double distanceLeft = model.ScrollPosition().TargetY() - model.ScrollPosition().Y();
    model.GoToPage(21, false, false);
    EXPECT_NEAR(ScreenTop(RowOfPage(20)), current, 0.5);
    EXPECT_NEAR(model.ScrollPosition().TargetY() - model.ScrollPosition().Y(), distanceLeft, 1e-9);
}

TEST_F(BookViewLayout, GoToPageScrollsTheNewRowIntoView)
{
    Open(100);
    model.GoToPage(1, true, false);
    Settle();
    model.GoToPage(60, true, false);
    Settle();
    EXPECT_DOUBLE_EQ(model.ScrollPosition().Y(), -(model.RowHeight(0) + 15));
    EXPECT_EQ(model.ScrollPosition().X(), 0);
    EXPECT_EQ(ScreenTop(1), 0);
}

struct DetectCase {
    double offset;  // content units the current row's top lies above the top edge
    int expected;
};

TEST_F(BookViewLayout, DetectCurrentPageChoosesTheRowShowingMore)
{
    // Page height 1053; window height 600 at zoom 1.
    const DetectCase cases[] = {
        {0, 20},  // row 1 fills the window: row 2 is not in view
        {500, 20},  // row 1 shows 543 units, row 2 from 568 down: 32 visible
        {800, 21},  // row 1 shows 243, row 2 shows 332
        {700, 20},  // row 1 shows 343, row 2 shows 232
        {-100, 20},  // row 0 shows 75, row 1 shows 510
        {-400, 19},  // row 0 shows 375, row 1 shows 210
        {-700, 19},  // row 1 is below the window
    };
    for (const DetectCase& c : cases) {
        SCOPED_TRACE(c.offset);
        Open(100);
        model.GoToPage(20, true, false);
        textures.DeliverAll();
        model.SetZoom(1.0);
        model.JumpScrollTo(0, -model.RowTop(1) - c.offset);
        model.DetectCurrentPage(false);
        EXPECT_EQ(model.GetCurrentPage(), c.expected);
    }
}

TEST_F(BookViewLayout, CloseBookReleasesEveryTexture)
{
    Open(100, 2);
    model.GoToPage(10, true, false);
    textures.DeliverAll();
    EXPECT_GT(textures.HeldTextures(), 0);
    events.clear();
    model.CloseBook();
    EXPECT_EQ(EventValues("thumbs"), std::vector<double> {1});
    for (const auto& row : model.PageRows()) {
        EXPECT_EQ(row->page, 0);
        EXPECT_EQ(row->left.texture, nullptr);
        EXPECT_EQ(row->right.texture, nullptr);
    }
    textures.Purge();
    for (const auto& t : textures.Textures())
        EXPECT_EQ(t->page, 0);
}

TEST_F(BookViewLayout, SetPagesPerRowRelaysOutAroundTheCurrentPage)
{
    Open(100, 1);
    model.GoToPage(7, true, false);
    model.SetPagesPerRow(2);
    EXPECT_EQ(RowPages(), (std::vector<int> {4, 6, 8, 10}));
    Settle();
    EXPECT_DOUBLE_EQ(model.ScrollPosition().Y(), -(model.RowHeight(0) + 15));
    model.SetPagesPerRow(1);
    EXPECT_EQ(RowPages(), (std::vector<int> {5, 6, 7, 8}));
}

}  // namespace
}  // namespace quillby::test
