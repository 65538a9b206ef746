/*
 * Shared base of the account dialogs: a fixed-size backdrop panel, captions set by label name, and
 * a busy state that disables the confirm button and blocks every way of closing until
 * SetBusy(false).
 */
#include "app/account/AccountDialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include "app/widgets/FormParts.h"

namespace quillby {

AccountDialog::AccountDialog(QWidget* parent) : QDialog(parent)
{ }

QWidget* AccountDialog::MakeBackdrop(QSize size, const char* picture)
{
    setFixedSize(size);
    QWidget* panel = MakePanel(this, "Panel1");
    panel->setGeometry(QRect(QPoint(0, 0), size));
    MakePicture(panel, "Image1", picture, QRect(QPoint(0, 0), size))->setScaledContents(true);
    return panel;
}

void AccountDialog::SetLabelText(const char* name, const QString& text)
{
    if (auto* label = findChild<QLabel*>(QString::fromLatin1(name)))
        label->setText(text);
}

void AccountDialog::SetBusy(bool busy)
{
    busyCursor_.Set(busy);
    // Without a registered confirm button only the cursor changes.
    if (confirm_)
        confirm_->setEnabled(!busy);
}

void AccountDialog::reject()
{
    if (Busy())
        return;
    QDialog::reject();
}

void AccountDialog::done(int result)
{
    if (Busy())
        return;
    // Closed runs only after a real close, for accept and reject alike, since QDialog routes both
    // through done.
    QDialog::done(result);
    Closed(result);
}

void AccountDialog::Closed(int)
{ }

void AccountDialog::closeEvent(QCloseEvent* event)
{
    if (Busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace quillby
