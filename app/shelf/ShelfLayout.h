#pragma once

namespace quillby::layout {

// The shelf is laid out by code on every resize; these are its sums.

inline constexpr int kCollectionButtonHeight = 39;

// Height of the collection list for `itemCount` items in a window `windowHeight` high.
int CollectionListHeight(int windowHeight, int itemCount);
inline int CollectionGroupHeight(int listHeight)
{
    return listHeight + 55;
}

// Covers per shelf row for a scroll box `shelfWidth` wide (at least 1).
int ShelfColumns(int shelfWidth);

}  // namespace quillby::layout
