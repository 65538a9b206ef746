#pragma once

namespace quillby::layout {

// The collection group's sums, made again on every resize of the window.

inline constexpr int kCollectionButtonHeight = 39;

// Height of the collection list for `itemCount` items in a window `windowHeight` high.
int CollectionListHeight(int windowHeight, int itemCount);
inline int CollectionGroupHeight(int listHeight)
{
    return listHeight + 55;
}

}  // namespace quillby::layout
