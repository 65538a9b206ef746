#pragma once

class QWidget;

namespace quillby {

// Restores a minimised window, raises and activates it, under any modal dialog that holds the
// program; true when it is the active window after.
bool ForceForegroundWindow(QWidget* window);

}  // namespace quillby
