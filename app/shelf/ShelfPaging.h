#pragma once

#include <optional>

namespace quillby {

// The thumbnail shelf shows at most 139 rows of covers a page.
inline constexpr int kShelfRowsPerPage = 139;
inline constexpr int kShelfRowHeight = 230;
// A short shelf still shows four rows of planks.
inline constexpr int kShelfMinimumRows = 4;

struct ShelfPaging {
    int page = 1;
    bool panelsShown = false;
    bool nextEnabled = true;
    bool previousEnabled = false;
    int viewHeight = 0;  // height of the cover view for the page that shows

    // The first shelf position of the page.
    int FirstPosition(int columns) const { return columns * kShelfRowsPerPage * (page - 1); }
};

// A build starts at page 1; the paging panels show only when the books need more than one page.
ShelfPaging StartPaging(int columns, int count);
// Next or Previous; nothing when there is no such page.
std::optional<ShelfPaging> NextPage(const ShelfPaging& paging, int columns, int count);
std::optional<ShelfPaging> PreviousPage(const ShelfPaging& paging);

}  // namespace quillby
