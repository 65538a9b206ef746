#include <algorithm>
#include <cmath>
#include <limits>

#include "tests/unit/bookview/BookViewFixture.h"

namespace quillby::test {
namespace {

class BookViewScroll : public BookViewFixture { };

TEST_F(BookViewScroll, ZoomRoundsToWholeRowPixels)
{
    model.SetZoom(1.0037);
    EXPECT_DOUBLE_EQ(model.Zoom(), 793.0 / 790.0);
    EXPECT_EQ(EventValues("zoom"), std::vector<double> {1.0037});
    EXPECT_EQ(model.SpreadGap(), -1.0);
    model.SetZoom(2.0);
    EXPECT_EQ(model.SpreadGap(), -1.5);
    model.SetZoom(1.99);
    EXPECT_EQ(model.SpreadGap(), -1.0);
}

TEST_F(BookViewScroll, FitWidthAndHeight)
{
    Open(100);
    model.GoToPage(1, false, false);
    textures.DeliverAll();  // also fits the first page's height (see below)
    model.SetViewSize(1210, 900);
    EXPECT_EQ(model.FitWidth(), 152);  // (1210 - 10) / 790
    EXPECT_DOUBLE_EQ(model.Zoom(), 1200.0 / 790.0);
    EXPECT_EQ(model.FitHeight(), 85);  // (900 - 5) / 1053.33
    EXPECT_NEAR(model.Zoom(), 895.0 / (800.0 * 790 / 600), 1.0 / 790);
}

TEST_F(BookViewScroll, NoWindowSizeGivesAZeroOrNegativeZoom)
{
    Open(100);
    model.GoToPage(1, false, false);
    for (auto [w, h] : {std::pair {0, 0}, std::pair {-20, -20}, std::pair {5, 3}, std::pair {10, 5}}) {
        SCOPED_TRACE(w);
        model.SetViewSize(w, h);
        model.FitWidth();
        model.FitHeight();
        EXPECT_GT(model.Zoom(), 0.0);
        EXPECT_TRUE(std::isfinite(model.Zoom()));
    }
    for (double z :
         {0.0, -1.0, 1e-9, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        model.SetZoom(z);
        EXPECT_GT(model.Zoom(), 0.0);
        EXPECT_TRUE(std::isfinite(model.Zoom()));
    }
    // A panel of no size at attach time still gives a usable row.
    TAnimateThread a;
    FakeTextureSource t;
    BookViewModel empty(t, ViewAnimation {a});
    empty.Attach(0, 0);
    empty.OpenBook("1", 10, 10, "/b/");
    empty.GoToPage(1, false, false);
    empty.FitWidth();
    empty.FitHeight();
    EXPECT_GT(empty.Zoom(), 0.0);
    EXPECT_GT(empty.RowWidth(), 0.0);
}

TEST_F(BookViewScroll, ZoomSettleReloadsTexturesAtTheNewSize)
{
    Open(100);
    model.GoToPage(10, false, false);
    int restarts = 0;
    model.SetOnRestartZoomSettle([&] { ++restarts; });
    model.SetZoom(1.5);
    model.SetZoom(2.0);
    EXPECT_EQ(restarts, 2);
    events.clear();
    textures.requests.clear();
    model.ZoomSettleTimer();
    EXPECT_EQ(EventValues("load"), (std::vector<double> {1, 0}));
    ASSERT_EQ(textures.requests.size(), 4u);
    for (const auto& r : textures.requests)
        EXPECT_EQ(r.width, 1580);
    // The old textures nobody holds any more are gone.
    for (const auto& t : textures.Textures()) {
        if (!t->state.thumbnail) {
            EXPECT_EQ(t->state.requestedWidth, 1580);
        }
    }
}

TEST_F(BookViewScroll, FirstPageFitsAsSoonAsAnyPageSizeIsKnown)
{
    const double fitted = (600 - 5) / (800.0 * 790 / 600);
    Open(100);
    model.GoToPage(1, true, false);
    EXPECT_TRUE(model.FirstPageFitPending());
    EXPECT_EQ(model.Zoom(), 1.0);
    // Another page arriving first already tells the book's page size.
    for (const auto& t : textures.Textures())
        if (t->page == 2 && !t->state.thumbnail)
            textures.Deliver(*t);
    EXPECT_FALSE(model.FirstPageFitPending());
    EXPECT_NEAR(model.Zoom(), fitted, 1.0 / 790);
    // Later deliveries leave the reader's zoom alone.
    model.SetZoom(1.3);
    textures.DeliverAll();
    model.NextPage();
    textures.DeliverAll();
    EXPECT_NEAR(model.Zoom(), 1.3, 1e-9);

    // A cached thumbnail's header is enough.
    Open(100);
    model.GoToPage(1, false, false);
    textures.DeliverThumbnails();
    EXPECT_FALSE(model.FirstPageFitPending());
    EXPECT_NEAR(model.Zoom(), fitted, 1.0 / 790);
}

TEST_F(BookViewScroll, TheOpeningsFitAsksForTheFittedTexturesAtOnce)
{
    int soon = 0;
    int restarts = 0;
    model.SetOnSettleZoomNow([&] { ++soon; });
    model.SetOnRestartZoomSettle([&] { ++restarts; });
    Open(100);
    model.GoToPage(1, true, false);
    EXPECT_EQ(soon, 0) << "no size known yet";
    textures.DeliverAll();
    EXPECT_EQ(soon, 1);
    // The settle it asked for reloads the rows at the fitted size.
    textures.requests.clear();
    model.ZoomSettleTimer();
    ASSERT_EQ(textures.requests.size(), 4u);
    for (const auto& r : textures.requests)
        EXPECT_EQ(r.width, static_cast<int>(std::lround(model.Zoom() * model.RowWidth())));
    // Unlike the opening's fit, the reader's own zooms wait for the settle time.
    restarts = 0;
    model.SetZoom(1.3);
    model.SetZoom(1.4);
    textures.DeliverAll();
    EXPECT_EQ(soon, 1);
    EXPECT_EQ(restarts, 2);
}

TEST_F(BookViewScroll, FirstPageFitsWhileItsPackIsMissing)
{
    // Pages 1 to 10 have no size (their pack has not arrived); the next pack's pages do.
    textures.pageSize = [](int page) { return page <= 10 ? std::make_pair(0, 0) : std::make_pair(600, 800); };
    for (const int perRow : {1, 2}) {
        SCOPED_TRACE(perRow);
        Open(100, perRow);
        model.GoToPage(9, true, false);
        textures.DeliverAll();
        EXPECT_FALSE(model.FirstPageFitPending());
        // The opening row is fitted as if its pages had the size of those that are known.
        const double rowHeight = (perRow == 2 ? 0.5 : 1.0) * 790 * 800.0 / 600;
        EXPECT_NEAR(model.Zoom(), (600 - 5) / rowHeight, 1.0 / 790);
    }
}

TEST_F(BookViewScroll, TheOpeningsFitFollowsTheViewsSizeUntilAFrameIsPainted)
{
    // A reading screen shown for the first time: its view has no size yet when the book opens,
    // and a cached thumbnail tells the page size at once.
    model.SetViewSize(0, 0);
    Open(100);
    model.GoToPage(1, false, false);
    textures.DeliverThumbnails();
    EXPECT_EQ(model.Zoom(), 1.0) << "nothing to fit to";
    model.SetViewSize(kPanelWidth, 700);
    EXPECT_NEAR(model.Zoom(), (700 - 5) / (800.0 * 790 / 600), 1.0 / 790);
    // Once the reader has seen the book, a new size leaves the zoom alone.
    model.FramePainted();
    model.SetViewSize(kPanelWidth, 500);
    EXPECT_NEAR(model.Zoom(), (700 - 5) / (800.0 * 790 / 600), 1.0 / 790);
}

TEST_F(BookViewScroll, TheOpeningsSlideRunsOnTheOpeningsClock)
{
    // The window's thread lays out and paints the reading screen before the slide's first tick:
    // the slide is where the opening's clock has it, and ends on time.
    Open(100);
    model.GoToPage(1, true, false);
    textures.DeliverAll();
    const TAnimationProperty& scroll = model.ScrollPosition();
    const double from = scroll.Y();
    const double to = scroll.TargetY();
    EXPECT_EQ(to, -BookViewModel::kRowGap);  // the empty row before page one: the gap under it
    EXPECT_EQ(scroll.Duration(), 150);
    EXPECT_EQ(scroll.Easing(), kEaseExpoOut);
    clock.now += 60;
    animations.Tick();
    EXPECT_DOUBLE_EQ(scroll.Y(), from + (to - from) * (1 - std::pow(2.0, -10 * 60.0 / 150)));
    clock.now += 90;
    animations.Tick();
    EXPECT_TRUE(scroll.Running);
    clock.now += 1;
    animations.Tick();
    EXPECT_EQ(scroll.Y(), to);
    EXPECT_FALSE(scroll.Running);

    // Once a frame is painted, a page turn's slide is timed from its first tick.
    model.FramePainted();
    model.GoToPage(2, true, false);
    const double turnFrom = scroll.Y();
    ASSERT_NE(scroll.TargetY(), turnFrom);
    clock.now += 60;
    animations.Tick();
    EXPECT_EQ(scroll.Y(), turnFrom);
}

TEST_F(BookViewScroll, ScrollingTowardsTheStartStopsBelowTheFirstPage)
{
    for (int perRow : {1, 2}) {
        Open(100, perRow);
        model.GoToPage(1, true, false);
        textures.DeliverAll();
        Settle();
        const double y = model.ScrollPosition().TargetY();
        const ScrollPoint p = model.ClampScroll(0, y + 5000, y, 0);
        // Row 1 holds page 1 (or the spread 0, 1).
        EXPECT_DOUBLE_EQ(model.RowTop(1) + p.y, 7.5);
    }
}

TEST_F(BookViewScroll, ScrollingTowardsTheEndStopsBelowTheLastPage)
{
    Open(100);
    model.GoToPage(100, true, false);
    textures.DeliverAll();
    Settle();
    const double y = model.ScrollPosition().TargetY();
    const ScrollPoint p = model.ClampScroll(0, y - 5000, y, 0);
    // The last page's bottom (plus the gap) lies 7.5 units above the bottom edge.
    const double bottom = model.RowTop(1) + model.RowHeight(1) + 15;
    EXPECT_DOUBLE_EQ(600 / model.Zoom() - p.y, bottom + 7.5);
    // Equal y is not limited; in the middle of the book the four rows limit.
    EXPECT_EQ(model.ClampScroll(0, 12345, 12345, 0).y, 12345);
}

TEST_F(BookViewScroll, HorizontalRangeDependsOnZoom)
{
    Open(100);
    model.GoToPage(10, false, false);
    // Row narrower than the view: x stays 0.
    EXPECT_EQ(model.ClampScroll(50, 0, 0, 0).x, 0);
    model.SetZoom(2.0);
    const double e = (790 - 800 / 2.0) / 2 + 10 / 2.0;
    EXPECT_EQ(model.ClampScroll(e - 1, 0, 0, 0).x, e - 1);
    EXPECT_EQ(model.ClampScroll(e + 1, 0, 0, 3).x, 3);  // back to the old x
    EXPECT_EQ(model.ClampScroll(e + 1, 0, 0, e + 50).x, -e);  // old x outside: lower bound
}

TEST_F(BookViewScroll, NextSectionScrollsWithinATallRowOrPages)
{
    // A page 1.5 window heights high at zoom 1: 600 * 1.5 = 900 units for a row 790 wide.
    textures.pageSize = [](int) { return std::make_pair(790, 900); };
    Open(100);
    model.SetParentSize(800, 600);
    model.GoToPage(10, true, false);
    textures.DeliverAll();
    model.SetZoom(1.0);
    model.ScrollToCurrentRow();
    Settle();
    const double y = model.ScrollPosition().TargetY();
    model.NextSection();
    EXPECT_DOUBLE_EQ(model.ScrollPosition().TargetY(), y - 0.98 * 600);
    EXPECT_EQ(model.GetCurrentPage(), 10);
    model.SetFullScreen(true);
    model.PreviousSection();
    EXPECT_DOUBLE_EQ(model.ScrollPosition().TargetY(), y - 0.98 * 600 + 600);

    model.SetFullScreen(false);
    model.SetZoom(0.5);
    Settle();
    model.NextSection();
    EXPECT_EQ(model.GetCurrentPage(), 11);
}

class BookViewSettle : public BookViewFixture {
protected:
    // The page whose row covers most of the window (600 pixels high), as painted now.
    int PageShown() const
    {
        int page = 0;
        double most = 0;
        for (int k = 0; k < BookViewModel::kPageRowCount; ++k) {
            const double top = ScreenTop(k);
            const double bottom = top + model.Zoom() * model.RowHeight(k);
            const double shown = std::min(bottom, 600.0) - std::max(top, 0.0);
            if (shown > most) {
                most = shown;
                page = model.PageRows()[k]->page;
            }
        }
        return page;
    }

    // The current page, the page box's (the last "thumbs") and the page painted agree.
    void ExpectCurrent(int page)
    {
        EXPECT_EQ(PageShown(), page);
        EXPECT_EQ(model.GetCurrentPage(), page);
        ASSERT_FALSE(EventValues("thumbs").empty());
        EXPECT_EQ(EventValues("thumbs").back(), page);
    }
};

TEST_F(BookViewSettle, ThePageAScrollBringsIntoViewBecomesCurrentOnceItSettles)
{
    Open(100);
    model.GoToPage(1, true, false);
    textures.DeliverAll();  // the opening's fit: the page a little taller than a section step
    Settle();
    ASSERT_GT(model.RowHeight(1), 600 * 0.98 / model.Zoom());

    enum class Key { Next, Prior, Right };
    const std::pair<Key, int> keys[] = {
        {Key::Next, 2}, {Key::Next, 3}, {Key::Prior, 2}, {Key::Next, 3}, {Key::Right, 4}};
    for (const auto& [key, shown] : keys) {
        SCOPED_TRACE(shown);
        if (key == Key::Next)
            model.NextSection();
        else if (key == Key::Prior)
            model.PreviousSection();
        else
            model.NextPage();
        textures.DeliverAll();
        Settle();
        ExpectCurrent(shown);
    }

    // The wheel, notch by notch until the next page shows most.
    for (int notch = 0; notch < 20 && PageShown() == 4; ++notch) {
        model.ScrollByWheel(-120);
        textures.DeliverAll();
        Settle();
    }
    ExpectCurrent(5);

    model.NextPage();
    Settle();
    ExpectCurrent(6);
    // Asked before the step has settled (the reader leaves at once), the page it brings.
    model.NextSection();
    model.SettleCurrentPage();
    EXPECT_EQ(model.GetCurrentPage(), 7);
    Settle();
    ExpectCurrent(7);
    // A page turn at once after a step starts from the page the step brings.
    model.NextSection();
    model.NextPage();
    Settle();
    ExpectCurrent(9);

    // A page asked for (the page box) stays current where the window shows more of the next.
    model.SetZoom(0.2);
    model.ScrollByWheel(-120);
    model.GoToPage(20, true, false);
    Settle();
    EXPECT_EQ(model.GetCurrentPage(), 20);
}

TEST_F(BookViewScroll, WheelNotchMovesATenthOfTheWindow)
{
    Open(100);
    model.GoToPage(10, true, false);
    textures.DeliverAll();
    model.SetZoom(1.0);
    Settle();
    for (double zoom : {1.0, 2.0}) {
        model.SetZoom(zoom);
        const double y = model.ScrollPosition().TargetY();
        const double current = model.ScrollPosition().Y();
        EXPECT_EQ(model.ScrollByWheel(-120), current);
        EXPECT_DOUBLE_EQ(model.ScrollPosition().TargetY(), y - 60 / zoom);
        EXPECT_EQ(model.ScrollPosition().Duration(), 50);
        EXPECT_EQ(model.ScrollPosition().Easing(), 2);
        Settle();
        model.ScrollByWheel(120);
        EXPECT_DOUBLE_EQ(model.ScrollPosition().TargetY(), y);
        Settle();
    }
}

}  // namespace
}  // namespace quillby::test
