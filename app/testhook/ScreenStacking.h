#pragma once

#include <QPoint>
#include <optional>

class QWidget;

namespace quillby {

// Whether the X server shows `widget` at `global`: no other window, the program's own native
// windows embedded in the same window included, lies over it there. Nothing when the program
// does not run on X (the offscreen platform of the widget tests).
std::optional<bool> ShownOnScreenAt(const QWidget& widget, QPoint global);

}  // namespace quillby
