#pragma once

namespace quillby::layout {

// The shelf is laid out by code on every resize; this is its sum.

// Covers per shelf row for a scroll box `shelfWidth` wide (at least 1).
int ShelfColumns(int shelfWidth);

}  // namespace quillby::layout
