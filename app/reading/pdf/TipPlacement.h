#pragma once

#include <QRect>
#include <vector>

namespace quillby::layout {

// Where a tip window goes, in screen coordinates: the wished rectangle kept whole inside `screen`
// (narrowed to it when wider), then moved clear of every rectangle of `keepClear` (the notices and
// panels the screen shows over the book): to the right of the one it covers when it fits there,
// else below it (`downward`) or above it. When no place is clear it stays at the wished place.
QRect PlaceTip(QRect wished, const QRect& screen, const std::vector<QRect>& keepClear, bool downward);

}  // namespace quillby::layout
