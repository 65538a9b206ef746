#pragma once

#include <string>
#include <vector>

#include "app/seams/AppServices.h"
#include "core/state/Global.h"

namespace quillby {

// What a login step ends with: signed in, or a message for the user (nothing stored).
struct LoginOutcome {
    bool signedIn = false;
    std::string message;  // empty when signed in
    // Set after a successful sign-in: whether the account is matched with Facebook.
    bool facebookMatched = false;
};

// The widget-free part of the login dialog: input rules, the store calls, the stored
// credential. Thread-safe as far as its services are; it touches no widget.
class LoginFlow {
public:
    struct Services {
        ISettingsStore& settings;
        IUserRow& users;
        IDeviceIdentity& device;
        ICredentialCodec& credentials;
        ILoginStore& store;
    };

    explicit LoginFlow(Services services) : services_(services) { }

    // Button_LoginClick's test: the user box holds a name and the password box holds a typed
    // password (its password character is '*').
    static bool InputsFilled(const std::string& userText, const std::string& passwordText, bool passwordMasked);

    // LoginWithPassword: the store login, getUserInfo, the users row and "nuv device id".
    // `user` receives token, name and profile as they become known: it may hold a token even
    // when the outcome is a message (a login the store accepted whose later step failed), and
    // the caller keeps that token as the current user's.
    LoginOutcome LoginWithPassword(const std::string& deviceId, const std::string& userName,
                                   const std::string& password, TUser& user);

    // Button_ForgetClick after its input check: the message to show.
    std::string RequestNewPassword(const std::string& userName);

    static int IndexOfCode(const std::string& code, const std::vector<std::string>& codes);
    static std::string MaskEmail(const std::string& email);

private:
    Services services_;
};

}  // namespace quillby
