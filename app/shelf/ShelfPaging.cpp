/*
 * Works out the cover shelf's page state: the page shown, whether Next and Previous are enabled,
 * and the view's height. A page holds columns × kShelfRowsPerPage books. Each function takes a
 * state and returns a new one, keeping nothing itself, so the caller holds the state and passes
 * columns and count on every call.
 */
#include "app/shelf/ShelfPaging.h"

#include <algorithm>

namespace quillby {
namespace {

// 139 × 230 + 30 = 32000 pixels.
constexpr int kFullPageHeight = kShelfRowsPerPage * kShelfRowHeight + 30;

int RowsFor(int books, int columns)
{
    // Rounds up: 7 books in 3 columns need 3 rows.
    return (books + columns - 1) / columns;
}

}  // namespace

ShelfPaging StartPaging(int columns, int count)
{
    columns = std::max(columns, 1);
    ShelfPaging paging;
    paging.panelsShown = count > columns * kShelfRowsPerPage;
    // 5 books in 3 columns give 2 rows, raised to 4: 4 × 230 + 30 = 950.
    paging.viewHeight =
        kShelfRowHeight * std::clamp(RowsFor(count, columns), kShelfMinimumRows, kShelfRowsPerPage) + 30;
    return paging;
}

std::optional<ShelfPaging> NextPage(const ShelfPaging& paging, int columns, int count)
{
    columns = std::max(columns, 1);
    const int perPage = columns * kShelfRowsPerPage;
    // Nothing when the current page already reaches the last book.
    if (perPage * paging.page >= count)
        return std::nullopt;
    ShelfPaging next = paging;
    ++next.page;
    next.previousEnabled = true;
    next.viewHeight = kFullPageHeight;
    if (perPage * next.page >= count) {
        next.nextEnabled = false;
        // The last page is sized to the books left after the current page: 420 books in 3 columns,
        // with 417 to a page, leave 3 books, one row, 260 pixels.
        next.viewHeight = kShelfRowHeight * RowsFor(count - perPage * paging.page, columns) + 30;
    }
    return next;
}

std::optional<ShelfPaging> PreviousPage(const ShelfPaging& paging)
{
    if (paging.page <= 1)
        return std::nullopt;
    ShelfPaging previous = paging;
    --previous.page;
    previous.nextEnabled = true;
    // Previous turns off on reaching page 1.
    previous.previousEnabled = previous.page > 1;
    previous.viewHeight = kFullPageHeight;
    return previous;
}

}  // namespace quillby
