/*
 * PlaceTip moves a wished tip rectangle whole onto the screen and out of the rectangles to keep
 * clear. It tries beside an obstacle first and then above or below, as downward asks, and keeps
 * the wished place when nothing clear exists.
 */
#include <gtest/gtest.h>

#include "app/reading/pdf/TipPlacement.h"

namespace quillby::layout {
namespace {

// A 1024 x 768 screen; the lite-mode hint's place at the bottom-left of a window filling it.
const QRect kScreen(0, 0, 1024, 768);
const QRect kHint(0, 626, 404, 141);

// Past the right edge, x 700 + 600 overruns 1024, so x becomes 424. Below the screen, y 760 + 20
// overruns 768, so y becomes 748. Over the hint, the tip moves right of its 404-wide box to x 410.
// A 660-wide tip would then end at 1070, so it goes above the hint's top at 626, to y 600. Over
// the notice ending at y 121, a downward tip goes to 127.
TEST(TipPlacement, TipsLieWholeOnTheScreenAndClearOfThePanelsOverTheBook)
{
    const struct {
        const char* what;
        QRect wished;
        std::vector<QRect> keepClear;
        bool downward;
        QRect placed;
    } cases[] = {
        {"clear already", {237, 100, 550, 20}, {kHint}, true, {237, 100, 550, 20}},
        {"past the right edge", {700, 100, 600, 20}, {}, true, {424, 100, 600, 20}},
        {"wider than the screen", {-50, 100, 1200, 24}, {}, true, {0, 100, 1024, 24}},
        {"below the screen", {100, 760, 550, 20}, {}, false, {100, 748, 550, 20}},
        {"over the hint: beside it", {237, 718, 550, 20}, {kHint}, false, {410, 718, 550, 20}},
        {"over the hint, no room beside: above it", {180, 718, 660, 20}, {kHint}, false, {180, 600, 660, 20}},
        {"over the notice, no room beside: below it",
         {222, 100, 580, 20},
         {{232, 85, 560, 36}},
         true,
         {222, 127, 580, 20}},
        {"nowhere clear: where it was wished", {0, 0, 1024, 768}, {kHint}, true, {0, 0, 1024, 768}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceTip(c.wished, kScreen, c.keepClear, c.downward), c.placed) << c.what;
}

}  // namespace
}  // namespace quillby::layout
