#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "app/shelf/ShelfPaging.h"

namespace quillby {

// The thumbnail shelf's sums, in the coordinates of the shelf view (the whole page, not the
// visible part): covers stand in 160-pixel cells on a base line 200 pixels into each 230-pixel row.
inline constexpr int kShelfCellWidth = 160;
inline constexpr int kShelfBaseLine = 200;
inline constexpr int kShelfCoversLeft = 74;  // the plank starts here, right of the margin
inline constexpr int kShelfEndWidth = 44;  // the plank's end pieces, ui-44 and ui-46
inline constexpr int kShelfEndHeight = 84;
inline constexpr int kShelfEndTop = 137;
inline constexpr int kShelfPlankTop = 190;
inline constexpr int kShelfPlankHeight = 31;
inline constexpr int kShelfProgressTop = 205;
inline constexpr int kShelfProgressHeight = 16;

struct ShelfRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    friend bool operator==(const ShelfRect&, const ShelfRect&) = default;
};

struct ShelfSize {
    int width = 0;
    int height = 0;
};

// (main window width − columns × 160 − 460) / 2, rounded toward zero; negative on a narrow window.
int ShelfMarginFor(int windowWidth, int columns);
// Rows of planks: one per row of books, at least 4, at most a page of 139.
int ShelfPlankRowsFor(int count, int columns);
// Left of a cover inside its cell: (160 − w) / 2 rounded to the nearest, halves to the even one.
int CoverLeftInCell(int coverWidth);

// Where everything stands for one window size and one list of books.
struct ShelfGeometry {
    int columns = 1;
    int margin = 0;
    int count = 0;
    int plankRows = kShelfMinimumRows;

    // Columns from the scroll box's width, the margin from the main window's.
    static ShelfGeometry For(int scrollBoxWidth, int windowWidth, int count);

    ShelfRect LeftEnd(int row) const;
    ShelfRect Plank(int row) const;
    ShelfRect RightEnd(int row) const;
    // A cover of its own size standing on the row's base line, and its progress bar under it.
    ShelfRect Cover(int row, int column, ShelfSize size) const;
    ShelfRect ProgressBar(int row, int column, ShelfSize size) const;

    // The shelf position shown at row and column of a page; none past the books or the page.
    std::optional<int> PositionAt(int page, int row, int column) const;
    // The rows whose planks or covers reach into the band top..bottom (inclusive), first to last;
    // empty (first > last) when none does.
    std::pair<int, int> RowsIn(int top, int bottom) const;
    // The shelf position of the cover under the point; none over the background.
    std::optional<int> HitTest(int page, int x, int y, const std::function<ShelfSize(int position)>& coverSize) const;
};

}  // namespace quillby
