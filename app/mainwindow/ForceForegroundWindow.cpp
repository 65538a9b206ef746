#include "app/mainwindow/ForceForegroundWindow.h"

#include <QWidget>

#include "app/widgets/ModalDialogsAbove.h"

namespace quillby {

bool ForceForegroundWindow(QWidget* window)
{
    if (!window)
        return false;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (window->isActiveWindow())
        return true;
    window->raise();
    window->activateWindow();
    // A dialog that holds the window stays above it and keeps the keyboard.
    RaiseModalDialogsOf(*window);
    return window->isActiveWindow();
}

}  // namespace quillby
