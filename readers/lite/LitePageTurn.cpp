/*
 * Turns the lite reader's view settings and a page number into the pages on screen and the page a
 * key leads to, with no widgets involved. Each page returned lies within 1..page count, or is 1
 * for a book without pages.
 */
#include "readers/lite/LitePageTurn.h"

#include <algorithm>

namespace quillby::lite {

int ClampPage(int page, int pageCount)
{
    // std::clamp needs its low bound not above its high one, so a page count below 1 is answered
    // first; e.g. page 12 of 10 gives 10, page 0 gives 1.
    return pageCount < 1 ? 1 : std::clamp(page, 1, pageCount);
}

std::vector<int> PagesOnScreen(const LiteView& view, int page)
{
    page = ClampPage(page, view.pageCount);
    std::vector<int> pages {page};
    // At the last page there is no partner page; e.g. in a 9-page two-page book, page 9 shows
    // alone.
    if (view.twoPages && page + 1 <= view.pageCount)
        pages.push_back(page + 1);
    if (view.rightToLeft)
        std::reverse(pages.begin(), pages.end());
    return pages;
}

int PageAfterKey(const LiteView& view, int page, TurnKey key)
{
    // Right-to-left two-page example: Right from page 5 gives 5 + (-1 * 2) = 3, and Left gives 7;
    // PageDown and PageUp ignore the direction.
    const int step = view.twoPages ? 2 : 1;
    const int forward = view.rightToLeft ? -1 : 1;
    switch (key) {
    case TurnKey::Right:
        return ClampPage(page + forward * step, view.pageCount);
    case TurnKey::Left:
        return ClampPage(page - forward * step, view.pageCount);
    case TurnKey::PageDown:
        return ClampPage(page + step, view.pageCount);
    case TurnKey::PageUp:
        return ClampPage(page - step, view.pageCount);
    case TurnKey::Home:
        return 1;
    case TurnKey::End:
        return ClampPage(view.pageCount, view.pageCount);
    }
    // Reached only by a key value outside the enum.
    return ClampPage(page, view.pageCount);
}

}  // namespace quillby::lite
