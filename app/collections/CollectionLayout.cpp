#include "app/collections/CollectionLayout.h"

#include <algorithm>
#include <cmath>

namespace quillby::layout {

int CollectionListHeight(int windowHeight, int itemCount)
{
    const int wanted = kCollectionButtonHeight * std::max(itemCount, 1);
    if (windowHeight - wanted > 630)
        return wanted;
    // Whole rows only: a window under 630 pixels gets none rather than a negative height.
    const int rows = static_cast<int>(std::trunc((windowHeight - 630) / double(kCollectionButtonHeight)));
    return kCollectionButtonHeight * std::max(rows, 0);
}

}  // namespace quillby::layout
