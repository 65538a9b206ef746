#pragma once

#include <QObject>

class QWidget;

namespace quillby {

// Keeps the modal dialogs of a window above it. A window manager keeps a dialog above the window
// it belongs to; on an X server without one, the window raised or mapped last lies on top, so a
// main window raised after its dialog showed would cover the dialog that holds it, and the keys
// would go to a dialog the user cannot see.

// Raises the modal dialogs that show and belong to `window` (opened over it, or over one of its
// dialogs) above it, each over the one it was opened from; the dialog that holds the program gets
// the keyboard.
void RaiseModalDialogsOf(QWidget& window);

// Does so whenever a window of the program shows.
class ModalDialogsAbove : public QObject {
public:
    explicit ModalDialogsAbove(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quillby
