/*
 * Asks for a save path with Qt's QFileDialog, run modally, and returns the first selected file, or
 * nothing.
 */
#include "app/update/SaveFileDialog.h"

#include <QFileDialog>

namespace quillby {

std::optional<QString> QtSaveFileDialog::Choose(QWidget* owner, const QString& fileName, const QString& filter)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.selectFile(fileName);
    dialog.setSizeGripEnabled(true);
    // An accepted dialog with no selection counts as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace quillby
