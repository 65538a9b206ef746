#include <cmath>

#include "engines/bookview/BookViewInput.h"
#include "tests/unit/bookview/BookViewFixture.h"

namespace quillby::test {
namespace {

using Button = BookViewInput::Button;
using Cursor = BookViewInput::Cursor;

class BookViewInputTest : public BookViewFixture {
protected:
    BookViewInputTest()
    {
        input.SetOnCursor([this](Cursor c) { cursors.push_back(c); });
        input.SetOnAutoScrollTimer([this](bool on) { timerOn = on; });
        // Tall pages (1.5 windows at zoom 1) so that sections scroll within a row.
        textures.pageSize = [](int) { return std::make_pair(790, 900); };
        Open(100);
        model.GoToPage(10, true, false);
        textures.DeliverAll();
        model.SetZoom(1.0);
        model.ScrollToCurrentRow();
        Settle();
        events.clear();
    }

    void Click(int x, int y)
    {
        input.MouseDown(Button::Left, x, y, y);
        input.MouseUp(Button::Left, x, y);
    }

    BookViewInput input {model};
    std::vector<Cursor> cursors;
    bool timerOn = false;
};

TEST_F(BookViewInputTest, EdgeClicksStepSections)
{
    struct ZoneCase {
        int x, y;
        int direction;  // -1 back, +1 forward, 0 nothing
    };
    // View 800 x 600: the bands are 60 pixels wide (a tenth of the height).
    const ZoneCase cases[] = {
        {400, 10, -1}, {10, 300, -1}, {400, 590, +1}, {790, 300, +1},
        {400, 300, 0}, {100, 100, 0}, {739, 539, 0},  {59, 590, -1},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        model.GoToPage(10, false, false);
        model.JumpScrollTo(0, -(model.RowTop(1) + 300));
        const double y = model.ScrollPosition().TargetY();
        Click(c.x, c.y);
        EXPECT_DOUBLE_EQ(model.ScrollPosition().TargetY(), y - c.direction * 0.98 * 600);
        EXPECT_EQ(model.GetCurrentPage(), 10);
        // Settled, the page showing most is the current one: a step forward from 300 units into
        // page 10 shows mostly page 11; a step back still shows more of page 10 than of page 9.
        Settle();
        EXPECT_EQ(model.GetCurrentPage(), c.direction > 0 ? 11 : 10);
    }
}

TEST_F(BookViewInputTest, DragMovesTheContentAndIsNoClick)
{
    model.JumpScrollTo(0, -(model.RowTop(1) + 300));
    const double y = model.ScrollPosition().TargetY();
    input.MouseDown(Button::Left, 400, 10, 10);
    EXPECT_EQ(cursors.back(), Cursor::ClosedHand);
    input.MouseMove(400, 110);
    EXPECT_DOUBLE_EQ(model.ScrollPosition().Y(), y + 100);
    // The last move is horizontal only; the release in the top band is still no click.
    input.MouseMove(420, 110);
    input.MouseUp(Button::Left, 420, 110);
    EXPECT_DOUBLE_EQ(model.ScrollPosition().TargetY(), y + 100);
    EXPECT_EQ(cursors.back(), Cursor::OpenHand);
    // A purely horizontal drag is a click at the release point.
    input.MouseDown(Button::Left, 400, 300, 300);
    input.MouseMove(420, 300);
    input.MouseUp(Button::Left, 420, 595);
    EXPECT_DOUBLE_EQ(model.ScrollPosition().TargetY(), y + 100 - 0.98 * 600);
}

TEST_F(BookViewInputTest, DragStopsAtTheFirstPage)
{
    model.GoToPage(1, true, false);
    textures.DeliverAll();
    Settle();
    input.MouseDown(Button::Left, 400, 100, 100);
    for (int y = 110; y <= 2100; y += 10)
        input.MouseMove(400, y);
    input.MouseUp(Button::Left, 400, 2100);
    EXPECT_EQ(model.GetCurrentPage(), 1);
    const int row = RowOfPage(1);
    EXPECT_DOUBLE_EQ(model.RowTop(row) + model.ScrollPosition().Y(), 7.5);
}

TEST_F(BookViewInputTest, DraggingAcrossRowsMovesTheCurrentPage)
{
    input.MouseDown(Button::Left, 400, 500, 500);
    for (int y = 490; y >= 500 - 2000; y -= 10)
        input.MouseMove(400, y);
    input.MouseUp(Button::Left, 400, -1500);
    EXPECT_EQ(model.GetCurrentPage(), 12);
}

TEST_F(BookViewInputTest, AutoScrollRunsUntilTheNextPressAndStopsAtTheLimits)
{
    input.MouseDown(Button::Middle, 400, 300, 300);
    EXPECT_TRUE(input.AutoScrolling());
    EXPECT_TRUE(timerOn);
    EXPECT_EQ(cursors.back(), Cursor::AutoScroll);
    const double y = model.ScrollPosition().TargetY();
    input.AutoScrollTimer(340);  // 40 below the anchor: the content moves up by 20
    EXPECT_DOUBLE_EQ(model.ScrollPosition().Y(), y - 20);
    input.AutoScrollTimer(300 - 41);  // above: moves down by round(20.5)
    EXPECT_DOUBLE_EQ(model.ScrollPosition().Y(), y - 20 + 21);

    // Towards the start it stops with page 1's top 7.5 units below the top edge.
    for (int i = 0; i < 400; ++i)
        input.AutoScrollTimer(0);
    EXPECT_EQ(model.GetCurrentPage(), 1);
    EXPECT_DOUBLE_EQ(model.RowTop(RowOfPage(1)) + model.ScrollPosition().Y(), 7.5);

    // Any press ends it and restores the arrow; nothing else happens.
    const double stopped = model.ScrollPosition().TargetY();
    input.MouseDown(Button::Left, 400, 590, 590);
    input.MouseUp(Button::Left, 400, 590);
    EXPECT_FALSE(input.AutoScrolling());
    EXPECT_FALSE(timerOn);
    EXPECT_EQ(model.ScrollPosition().TargetY(), stopped);

    // Towards the end it stops below the last page.
    model.GoToPage(100, true, false);
    textures.DeliverAll();
    Settle();
    input.MouseDown(Button::Middle, 400, 300, 300);
    for (int i = 0; i < 400; ++i)
        input.AutoScrollTimer(1000);
    EXPECT_EQ(model.GetCurrentPage(), 100);
    const int last = RowOfPage(100);
    EXPECT_DOUBLE_EQ(600 / model.Zoom() - model.ScrollPosition().Y(),
                     model.RowTop(last) + model.RowHeight(last) + 15 + 7.5);
}

TEST_F(BookViewInputTest, MousePressWhileAutoScrollingOnlyStopsIt)
{
    input.MouseDown(Button::Middle, 400, 300, 300);
    cursors.clear();
    EXPECT_TRUE(input.MouseDown(Button::Right, 400, 300, 300));
    EXPECT_EQ(cursors, std::vector<Cursor> {Cursor::Arrow});
    EXPECT_FALSE(input.Dragging());
}

TEST_F(BookViewInputTest, EnterAndLeaveSetTheCursor)
{
    input.MouseEnter();
    input.MouseLeave();
    EXPECT_EQ(cursors, (std::vector<Cursor> {Cursor::OpenHand, Cursor::Arrow}));
}

TEST_F(BookViewInputTest, DoubleClickTogglesBetweenTwoZooms)
{
    struct Case {
        double from, to;
    };
    for (const Case& c : {Case {1.0, 1.6}, Case {1.6, 0.8}, Case {1.59, 0.8}, Case {1.57, 1.6}}) {
        SCOPED_TRACE(c.from);
        model.SetZoom(c.from);
        const double zoom = model.Zoom();
        const double y = model.ScrollPosition().TargetY();
        events.clear();
        input.DblClick(400, 100);
        EXPECT_DOUBLE_EQ(model.Zoom(), std::round(790 * c.to) / 790);
        EXPECT_EQ(EventValues("zoom"), std::vector<double> {c.to});
        const double y0 = std::round(600 / 2.0 * zoom / c.to + 100);
        EXPECT_NEAR(model.ScrollPosition().TargetY(), y + (y0 - 400) / zoom, 1e-9);
        model.JumpScrollTo(0, y);
    }
}

}  // namespace
}  // namespace quillby::test
