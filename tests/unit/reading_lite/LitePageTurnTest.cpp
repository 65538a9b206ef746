/*
 * Tests the lite reader's page logic: which pages a view shows for a current page, and which page
 * a turn key leads to. The first LiteView field bounds the page numbers, then come two-page mode
 * and right-to-left order.
 */
#include <gtest/gtest.h>

#include "readers/lite/LitePageTurn.h"

namespace quillby::lite {
namespace {

TEST(LitePageTurnTest, PagesOnScreenFollowModeAndDirection)
{
    struct Case {
        LiteView view;
        int page;
        std::vector<int> shown;
    };
    // Two-page mode shows the page and the next, reversed in right-to-left order, but the last
    // page alone. Pages are clamped to 1..7, and a view of 0 pages shows page 1.
    const Case cases[] = {
        {{7, false, false}, 3, {3}}, {{7, true, false}, 3, {3, 4}}, {{7, true, true}, 3, {4, 3}},
        {{7, true, false}, 7, {7}},  {{7, false, false}, 57, {7}},  {{7, false, false}, -2, {1}},
        {{0, false, false}, 5, {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PagesOnScreen(c.view, c.page), c.shown)
            << "page " << c.page << " two " << c.view.twoPages << " rtl " << c.view.rightToLeft;
}

TEST(LitePageTurnTest, KeysTurnInTheReadingDirectionWithinTheBook)
{
    struct Case {
        LiteView view;
        int page;
        TurnKey key;
        int after;
    };
    const LiteView single {7, false, false};
    const LiteView two {7, true, false};
    const LiteView rtl {7, false, true};
    // Two-page mode turns by two but stops at the first and last pages. Right-to-left swaps Left
    // and Right, while PageDown still goes forward. Home and End go to the first and last pages.
    const Case cases[] = {
        {single, 3, TurnKey::Right, 4}, {single, 3, TurnKey::Left, 2},   {single, 7, TurnKey::Right, 7},
        {single, 1, TurnKey::Left, 1},  {two, 3, TurnKey::Right, 5},     {two, 6, TurnKey::Right, 7},
        {two, 2, TurnKey::Left, 1},     {rtl, 3, TurnKey::Left, 4},      {rtl, 3, TurnKey::Right, 2},
        {rtl, 3, TurnKey::PageDown, 4}, {single, 3, TurnKey::PageUp, 2}, {single, 3, TurnKey::End, 7},
        {single, 3, TurnKey::Home, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageAfterKey(c.view, c.page, c.key), c.after)
            << "page " << c.page << " key " << static_cast<int>(c.key) << " two " << c.view.twoPages << " rtl "
            << c.view.rightToLeft;
}

}  // namespace
}  // namespace quillby::lite
