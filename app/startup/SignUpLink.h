#pragma once

namespace quillby {

class TFormLogin;
class TFormCreateUser;

// The login's create-account button opens the sign-up dialog; a sign-in that finishes closes it.
void AttachSignUp(TFormLogin& login, TFormCreateUser& signUp);

}  // namespace quillby
