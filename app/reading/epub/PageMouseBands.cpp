/*
 * Decides from fixed pixel bands around the browser whether a left press drags the page, steps a
 * section or is left to the page, and whether a right release pops up the menu. It is pure
 * arithmetic on screen coordinates.
 */
#include "app/reading/epub/PageMouseBands.h"

namespace quillby {

namespace {

constexpr int kTopBand = 70;  // the top of the body belongs to the page
constexpr int kBottomSlack = 20;
constexpr int kLeftMargin = 80;
constexpr int kRightMargin = 90;
// Right of these the page's scroll bar takes the press.
constexpr int kRightLimitWithToolbar = 10;
constexpr int kRightLimitFullScreen = 15;
constexpr int kPopupRightLimit = 22;

int PageLeft(const PageMouseGeometry& g)
{
    return g.formLeft + g.splitter;
}

int BandBottom(const PageMouseGeometry& g)
{
    return g.bodyTop + g.browserTop + g.browserHeight + kBottomSlack;
}

}  // namespace

PagePress LeftPressAt(const PageMouseGeometry& g, int x, int y, bool dragging)
{
    const int left = PageLeft(g);
    const int rightLimit = left + g.browserWidth - (g.fullScreen ? kRightLimitFullScreen : kRightLimitWithToolbar);
    // Outside the band the press is the page's own. The comparisons are strict, so a press exactly
    // on an edge also goes to the page.
    if (!(g.bodyTop + kTopBand < y && y < BandBottom(g) && left < x && x < rightLimit))
        return PagePress::Page;
    if (left + kLeftMargin < x && x < left + g.browserWidth - kRightMargin)
        return PagePress::Drag;
    // In a margin, a drag that is already running keeps going instead of stepping a section.
    if (dragging)
        return PagePress::Drag;
    return x <= left + kLeftMargin ? PagePress::PreviousSection : PagePress::NextSection;
}

bool PopupMenuAt(const PageMouseGeometry& g, int x, int y)
{
    return g.bodyTop < y && y < BandBottom(g) && PageLeft(g) < x &&
        x < g.formLeft + g.browserLeft + g.splitter + g.browserWidth - kPopupRightLimit;
}

}  // namespace quillby
