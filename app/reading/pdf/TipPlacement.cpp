/*
 * Places a tip rectangle on the screen. PlaceTip first narrows and shifts the rectangle inside the
 * screen. When it then overlaps a kept-clear rectangle, PlaceTip tries, for each covered rectangle
 * in order, a spot to its right and a spot below or above it. It takes the first candidate that
 * lies inside the screen and overlaps nothing.
 */
#include "app/reading/pdf/TipPlacement.h"

#include <algorithm>

namespace quillby::layout {

namespace {

constexpr int kGap = 6;

QRect KeptInside(QRect r, const QRect& screen)
{
    r.setWidth(std::min(r.width(), screen.width()));
    r.setHeight(std::min(r.height(), screen.height()));
    // QRect::right() is left + width - 1, hence the + 1: a 100-wide tip on a screen from 0 to 1919
    // can start at most at 1820. The width was narrowed first, so the clamp's upper bound is never
    // below its lower bound.
    r.moveLeft(std::clamp(r.left(), screen.left(), screen.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), screen.top(), screen.bottom() + 1 - r.height()));
    return r;
}

bool Clear(const QRect& r, const QRect& screen, const std::vector<QRect>& keepClear)
{
    return screen.contains(r) &&
        std::none_of(keepClear.begin(), keepClear.end(), [&](const QRect& o) { return o.intersects(r); });
}

}  // namespace

QRect PlaceTip(QRect wished, const QRect& screen, const std::vector<QRect>& keepClear, bool downward)
{
    const QRect inside = KeptInside(wished, screen);
    if (Clear(inside, screen, keepClear))
        return inside;
    for (const QRect& covered : keepClear) {
        if (!covered.intersects(inside))
            continue;
        QRect beside = inside;
        // Leaves kGap pixels between the tip and the rectangle it moves away from. Only one
        // coordinate changes; the other stays where KeptInside put it.
        beside.moveLeft(covered.right() + 1 + kGap);
        QRect across = inside;
        if (downward)
            across.moveTop(covered.bottom() + 1 + kGap);
        else
            across.moveBottom(covered.top() - 1 - kGap);
        for (const QRect& candidate : {beside, across})
            if (Clear(candidate, screen, keepClear))
                return candidate;
    }
    // With no clear candidate, the tip stays at its in-screen place even though it overlaps.
    return inside;
}

}  // namespace quillby::layout
