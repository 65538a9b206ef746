/*
 * Turns a scroll box's width into covers per row: the width less 100, divided by 160, truncated,
 * never below one; 580 gives 3.
 */
#include "app/shelf/ShelfLayout.h"

#include <algorithm>
#include <cmath>

namespace quillby::layout {

int ShelfColumns(int shelfWidth)
{
    const int columns = static_cast<int>(std::trunc((shelfWidth - 100) / 160.0));
    return std::max(columns, 1);
}

}  // namespace quillby::layout
