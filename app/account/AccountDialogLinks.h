#pragma once

class QMainWindow;

namespace quillby {

class TFormLogin;
class TFormCreateUser;
class TEditUser;
class TFormChngPass;
class TGlobal;
class ForegroundWatch;

// The login's create-account button opens the sign-up dialog; a sign-in that finishes closes it.
void AttachSignUp(TFormLogin& login, TFormCreateUser& signUp);

// The Account menu's items (found by their object names, EditProfile1 and ChangePassword1) open
// the profile and password dialogs. After the profile the window's caption shows the display name;
// after either, the time spent in the dialog does not count as time away from the program.
void AttachAccountMenu(QMainWindow& window, TEditUser& profile, TFormChngPass& password, ForegroundWatch& foreground,
                       TGlobal& global);

}  // namespace quillby
