#include "app/mainwindow/MainLayout.h"

#include <algorithm>
#include <cmath>

namespace quillby::layout {

int CollectionListHeight(int windowHeight, int itemCount)
{
    const int wanted = kCollectionButtonHeight * std::max(itemCount, 1);
    if (windowHeight - wanted > 630)
        return wanted;
    // trunc, as the window had it: a window under 630 pixels gets no rows rather than a negative height.
    const int rows = static_cast<int>(std::trunc((windowHeight - 630) / double(kCollectionButtonHeight)));
    return kCollectionButtonHeight * std::max(rows, 0);
}

int ShelfColumns(int shelfWidth)
{
    const int columns = static_cast<int>(std::trunc((shelfWidth - 100) / 160.0));
    return std::max(columns, 1);
}

int ZoomAfterWheel(int position, int delta)
{
    const double p = position;
    const double next = delta > 0 ? p * (1.2 - (p - 50) / 2000.0) : p * (0.8 + (p - 50) / 2000.0);
    const int rounded = static_cast<int>(std::lround(next));
    return std::clamp(rounded, 50, 250);
}

}  // namespace quillby::layout
