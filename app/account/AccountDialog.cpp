#include "app/account/AccountDialog.h"

#include <QCloseEvent>
#include <QPushButton>

namespace quillby {

AccountDialog::AccountDialog(QWidget* parent) : QDialog(parent)
{ }

void AccountDialog::SetBusy(bool busy)
{
    waitCursor_.Set(busy);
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
