/*
 * Places the thumbnail shelf's planks, end pieces, covers and progress bars, and maps a point back
 * to a book. ShelfGeometry::For fixes columns, margin and plank rows once per window size and book
 * count; the rectangle methods then place each row and cell from those fields. PositionAt turns a
 * page, row and column into a shelf position, and HitTest and RowsIn use it and Cover to find what
 * lies under a point or a band.
 */
#include "app/shelf/ShelfGeometry.h"

#include <algorithm>

#include "app/shelf/ShelfLayout.h"

namespace quillby {
namespace {

// Integer division rounding toward minus infinity, for points above or left of the first cell.
int FloorDiv(int a, int b)
{
    // Plain division truncates toward zero, so one is taken off when there is a remainder and the
    // signs differ: FloorDiv(-7, 2) is -3 - 1 = -4.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// A cover taller than the row's base line reaches up into the row above it.
constexpr int kTallestReach = kShelfRowHeight - kShelfBaseLine;
constexpr int kRowBottom = kShelfPlankTop + kShelfPlankHeight;

}  // namespace

int ShelfMarginFor(int windowWidth, int columns)
{
    // Example: a 1000-pixel window with 3 columns gives (1000 - 480 - 460) / 2 = 30.
    return (windowWidth - columns * kShelfCellWidth - 460) / 2;
}

int ShelfPlankRowsFor(int count, int columns)
{
    // At least one column avoids a division by zero, and a negative count counts as no books.
    columns = std::max(columns, 1);
    // Rounds up: 10 books in 3 columns need 4 rows.
    const int rows = (std::max(count, 0) + columns - 1) / columns;
    return std::clamp(rows, kShelfMinimumRows, kShelfRowsPerPage);
}

int CoverLeftInCell(int coverWidth)
{
    const int twice = kShelfCellWidth - coverWidth;
    // `twice` is twice the left offset; an odd one is a half. A width of 101 gives 59, down 29
    // (odd), so 30; a width of 103 gives 57, down 28 (even), so 28.
    const int down = FloorDiv(twice, 2);
    if (twice % 2 == 0)
        return down;
    return down % 2 == 0 ? down : down + 1;  // a half: the even neighbour
}

ShelfGeometry ShelfGeometry::For(int scrollBoxWidth, int windowWidth, int count)
{
    ShelfGeometry geometry;
    geometry.columns = layout::ShelfColumns(scrollBoxWidth);
    geometry.margin = ShelfMarginFor(windowWidth, geometry.columns);
    geometry.count = count;
    geometry.plankRows = ShelfPlankRowsFor(count, geometry.columns);
    return geometry;
}

ShelfRect ShelfGeometry::LeftEnd(int row) const
{
    return {margin + 30, row * kShelfRowHeight + kShelfEndTop, kShelfEndWidth, kShelfEndHeight};
}

ShelfRect ShelfGeometry::Plank(int row) const
{
    return {margin + kShelfCoversLeft, row * kShelfRowHeight + kShelfPlankTop, columns * kShelfCellWidth,
            kShelfPlankHeight};
}

ShelfRect ShelfGeometry::RightEnd(int row) const
{
    return {margin + columns * kShelfCellWidth + kShelfCoversLeft, row * kShelfRowHeight + kShelfEndTop, kShelfEndWidth,
            kShelfEndHeight};
}

ShelfRect ShelfGeometry::Cover(int row, int column, ShelfSize size) const
{
    // The top is the base line less the height, so covers of every height stand on the same line.
    return {CoverLeftInCell(size.width) + margin + column * kShelfCellWidth + kShelfCoversLeft,
            row * kShelfRowHeight + kShelfBaseLine - size.height, size.width, size.height};
}

ShelfRect ShelfGeometry::ProgressBar(int row, int column, ShelfSize size) const
{
    const ShelfRect cover = Cover(row, column, size);
    return {cover.x, row * kShelfRowHeight + kShelfProgressTop, size.width, kShelfProgressHeight};
}

std::optional<int> ShelfGeometry::PositionAt(int page, int row, int column) const
{
    if (page < 1 || row < 0 || row >= kShelfRowsPerPage || column < 0 || column >= columns)
        return std::nullopt;
    // Pages count from 1. The sum is done in long long so a large page number cannot overflow
    // before the comparison with the count.
    const long long position =
        static_cast<long long>(columns) * (kShelfRowsPerPage * static_cast<long long>(page - 1) + row) + column;
    if (position >= count)
        return std::nullopt;
    return static_cast<int>(position);
}

std::pair<int, int> ShelfGeometry::RowsIn(int top, int bottom) const
{
    // Row r draws from r × 230 − (tallest reach) down to the bottom of its plank.
    const int first = std::max(0, FloorDiv(top - kRowBottom, kShelfRowHeight) + 1);
    // A row's covers reach up 30 pixels above it, so with a bottom of 459, (459 + 30) / 230 gives
    // row 2.
    const int last = std::min(kShelfRowsPerPage - 1, FloorDiv(bottom + kTallestReach, kShelfRowHeight));
    return {first, last};
}

std::optional<int> ShelfGeometry::HitTest(int page, int x, int y,
                                          const std::function<ShelfSize(int position)>& coverSize) const
{
    const int column = FloorDiv(x - margin - kShelfCoversLeft, kShelfCellWidth);
    const int row = FloorDiv(y, kShelfRowHeight);
    // The cover of this row, or a tall one of the row below reaching up.
    for (int candidate : {row, row + 1}) {
        const std::optional<int> position = PositionAt(page, candidate, column);
        if (position && Cover(candidate, column, coverSize(*position)).Contains(x, y))
            return position;
    }
    return std::nullopt;
}

}  // namespace quillby
