/*
 * Puts two callbacks on the login form, each capturing the sign-up dialog by reference, so the
 * dialog must outlive the login form's use of them.
 */
#include "app/startup/SignUpLink.h"

#include "app/account/FormCreateUser.h"
#include "app/login/FormLogin.h"

namespace quillby {

void AttachSignUp(TFormLogin& login, TFormCreateUser& signUp)
{
    login.createUser = [&signUp](QString& userName, QString& password) {
        const TFormCreateUser::Result result = signUp.ShowSignUp();
        // A cancelled sign-up leaves userName and password untouched.
        if (!result.registered)
            return false;
        userName = result.userName;
        password = result.password;
        return true;
    };
    login.closeCreateUser = [&signUp] {
        if (signUp.isVisible())
            signUp.reject();
    };
}

}  // namespace quillby
