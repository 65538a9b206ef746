/*
 * Classifies the active Qt window for the foreground watch as the main window, one of the
 * program's own dialogs (a message box or a widget named FootnoteDialog), or anything else. No
 * active window at all counts as anything else.
 */
#include "app/seams/ActiveWindowSeam.h"

#include <QApplication>
#include <QMessageBox>

namespace quillby {

ForegroundWatch::Front QtActiveWindow::Front()
{
    const QWidget* active = QApplication::activeWindow();
    if (active && active == mainWindow_)
        return ForegroundWatch::Front::MainWindow;
    if (active && (qobject_cast<const QMessageBox*>(active) || active->objectName() == QLatin1String("FootnoteDialog")))
        return ForegroundWatch::Front::OwnDialog;
    return ForegroundWatch::Front::Other;
}

}  // namespace quillby
