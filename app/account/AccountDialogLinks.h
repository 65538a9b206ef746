#pragma once

class QAction;
class QMainWindow;

namespace quillby {

class TEditUser;
class TFormChngPass;
class TGlobal;
class ForegroundWatch;

// The Account menu's items that open the profile and password dialogs (EditProfile1 and
// ChangePassword1).
struct AccountMenuItems {
    QAction& editProfile;
    QAction& changePassword;
};

// The Account menu's items open the profile and password dialogs. After the profile the window's
// caption shows the display name; after either, the time spent in the dialog does not count as
// time away from the program.
void AttachAccountMenu(QMainWindow& window, AccountMenuItems items, TEditUser& profile, TFormChngPass& password,
                       ForegroundWatch& foreground, TGlobal& global);

}  // namespace quillby
