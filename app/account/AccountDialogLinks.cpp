#include "app/account/AccountDialogLinks.h"

#include <QAction>
#include <QMainWindow>

#include "app/account/FormChangePassword.h"
#include "app/account/FormEditUser.h"
#include "app/seams/ForegroundWatch.h"
#include "app/widgets/Text.h"
#include "core/state/Global.h"

namespace quillby {

void AttachAccountMenu(QMainWindow& window, AccountMenuItems items, TEditUser& profile, TFormChngPass& password,
                       ForegroundWatch& foreground, TGlobal& global)
{
    QObject::connect(&items.editProfile, &QAction::triggered, &profile, [&window, &profile, &foreground, &global] {
        const int result = profile.exec();
        foreground.Reset();
        // Only a saved profile can change the name; a sign-out closes the dialog unsaved, and the
        // title must not bring the user who left back.
        if (result != QDialog::Accepted)
            return;
        const std::string displayName = global.CurrentUser ? global.CurrentUser->DisplayName : std::string();
        window.setWindowTitle(QStringLiteral("Quillby E-Library - ") + Q(displayName) + QStringLiteral("'s shelf"));
    });
    QObject::connect(&items.changePassword, &QAction::triggered, &password, [&password, &foreground] {
        password.exec();
        foreground.Reset();
    });
}

}  // namespace quillby
