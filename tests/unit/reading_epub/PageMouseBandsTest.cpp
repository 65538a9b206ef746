#include <gtest/gtest.h>

#include "app/reading/epub/PageMouseBands.h"

namespace quillby {
namespace {

// A window at x 100 whose body starts at y 150; the tree is 265 wide, so the page's left L is 365;
// the browser is 900 x 600.
PageMouseGeometry Window(bool fullScreen = false)
{
    PageMouseGeometry g;
    g.formLeft = 100;
    g.bodyTop = 150;
    g.splitter = 265;
    g.browserWidth = 900;
    g.browserHeight = 600;
    g.fullScreen = fullScreen;
    return g;
}

TEST(PageMouseBands, ALeftPressActsOnlyInsideItsBandAndByMargin)
{
    struct Case {
        const char* what;
        PageMouseGeometry geometry;
        int x;
        int y;
        bool dragging;
        PagePress press;
    };
    PageMouseGeometry lower = Window();
    lower.browserTop = 10;
    const Case cases[] = {
        // B + 70 < y < B + browser top + browser height + 20
        {"top edge of the band", Window(), 700, 220, false, PagePress::Page},
        {"just inside the top", Window(), 700, 221, false, PagePress::Drag},
        {"just inside the bottom", Window(), 700, 769, false, PagePress::Drag},
        {"bottom edge of the band", Window(), 700, 770, false, PagePress::Page},
        {"the browser's top moves the bottom", lower, 700, 779, false, PagePress::Drag},
        {"the browser's top moves the bottom, edge", lower, 700, 780, false, PagePress::Page},
        // L < x < L + W - 10 (L + W - 15 in full screen)
        {"page left edge", Window(), 365, 400, false, PagePress::Page},
        {"just right of the page left edge", Window(), 366, 400, false, PagePress::PreviousSection},
        {"just left of the right limit", Window(), 1254, 400, false, PagePress::NextSection},
        {"right limit", Window(), 1255, 400, false, PagePress::Page},
        {"full screen: just left of its limit", Window(true), 1249, 400, false, PagePress::NextSection},
        {"full screen: its limit", Window(true), 1250, 400, false, PagePress::Page},
        // Left margin x <= L + 80, text area L + 80 < x < L + W - 90, right margin x >= L + W - 90
        {"left margin's edge", Window(), 445, 400, false, PagePress::PreviousSection},
        {"text area's left edge", Window(), 446, 400, false, PagePress::Drag},
        {"text area's right edge", Window(), 1174, 400, false, PagePress::Drag},
        {"right margin's edge", Window(), 1175, 400, false, PagePress::NextSection},
        // A drag already running keeps running over the margins.
        {"left margin while dragging", Window(), 445, 400, true, PagePress::Drag},
        {"right margin while dragging", Window(), 1175, 400, true, PagePress::Drag},
        {"outside the band while dragging", Window(), 700, 200, true, PagePress::Page},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeftPressAt(c.geometry, c.x, c.y, c.dragging), c.press) << c.what;
}

TEST(PageMouseBands, TheMenuPopsUpOnlyOverThePage)
{
    struct Case {
        const char* what;
        PageMouseGeometry geometry;
        int x;
        int y;
        bool popup;
    };
    PageMouseGeometry inset = Window();
    inset.browserLeft = 4;
    PageMouseGeometry noTree = Window();
    noTree.splitter = 0;
    const Case cases[] = {
        // B < y < B + browser top + browser height + 20
        {"body's top", Window(), 700, 150, false},
        {"just under the body's top", Window(), 700, 151, true},
        {"just above the bottom", Window(), 700, 769, true},
        {"the bottom", Window(), 700, 770, false},
        // L < x < form left + browser left + S + W - 22
        {"page left edge", Window(), 365, 400, false},
        {"just right of it", Window(), 366, 400, true},
        {"just left of the right limit", Window(), 1242, 400, true},
        {"right limit", Window(), 1243, 400, false},
        {"the browser's left moves the limit", inset, 1246, 400, true},
        {"the browser's left moves the limit, edge", inset, 1247, 400, false},
        {"tree hidden: left edge", noTree, 100, 400, false},
        {"tree hidden: just right of it", noTree, 101, 400, true},
        {"tree hidden: right limit", noTree, 978, 400, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopupMenuAt(c.geometry, c.x, c.y), c.popup) << c.what;
}

}  // namespace
}  // namespace quillby
