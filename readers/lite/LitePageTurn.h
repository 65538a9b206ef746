#pragma once

#include <vector>

namespace quillby::lite {

// Which pages the lite reader shows and where a key takes it, free of widgets.
struct LiteView {
    int pageCount = 0;
    bool twoPages = false;
    bool rightToLeft = false;
};

// The page moved into 1..page count (1 for a book without pages).
int ClampPage(int page, int pageCount);

// The pages on screen from left to right: the page, and in two-page mode the next one beside it,
// on its left in a right-to-left book.
std::vector<int> PagesOnScreen(const LiteView& view, int page);

enum class TurnKey { Left, Right, PageUp, PageDown, Home, End };

// The page a key leads to, clamped: the arrows follow the reading direction, so Left turns
// forward in a right-to-left book; a turn moves by the pages on screen.
int PageAfterKey(const LiteView& view, int page, TurnKey key);

}  // namespace quillby::lite
