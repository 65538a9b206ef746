/*
 * Sets the forgotten-password dialog's object name, title and fixed size, turns off its context
 * menu and centres it on screen.
 */
#include "app/account/FormForgetPassword.h"

#include "app/widgets/FormParts.h"

namespace quillby {

TFormForget::TFormForget(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormForget"));
    setWindowTitle(QStringLiteral("Forget Password"));
    setFixedSize(384, 146);
    setContextMenuPolicy(Qt::NoContextMenu);
    CentreOnScreen(this);
}

}  // namespace quillby
