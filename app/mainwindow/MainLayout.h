#pragma once

namespace quillby::layout {

// The main window is laid out by code on every resize; these are its sums.

inline constexpr int kMinimumWidth = 1024;
inline constexpr int kMinimumHeight = 768;
inline constexpr int kCollectionButtonHeight = 39;

// Height of the collection list for `itemCount` items in a window `windowHeight` high.
int CollectionListHeight(int windowHeight, int itemCount);
inline int CollectionGroupHeight(int listHeight)
{
    return listHeight + 55;
}

// Covers per shelf row for a scroll box `shelfWidth` wide (at least 1).
int ShelfColumns(int shelfWidth);

// Zoom after one wheel turn with Ctrl held, kept within 50..250.
int ZoomAfterWheel(int position, int delta);

inline int LoadingPanelTop(int readerHeight, bool headVisible)
{
    return headVisible ? readerHeight - 65 : readerHeight - 25;
}

}  // namespace quillby::layout
