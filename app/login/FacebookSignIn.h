#pragma once

#include <string>

#include "app/seams/AppServices.h"
#include "core/state/Global.h"

namespace quillby {

class StoreClient;

// The store methods a sign-in with the provider's token uses; each returns the raw reply, "" on
// any failure.
class IFacebookLoginStore {
public:
    virtual ~IFacebookLoginStore() = default;
    virtual std::string UserLoginStartFB(const std::string& deviceId, const std::string& deviceName,
                                         const std::string& facebookToken) = 0;
    virtual std::string GetUserInfo(const std::string& token) = 0;
};

class StoreFacebookLogin final : public IFacebookLoginStore {
public:
    explicit StoreFacebookLogin(StoreClient& client) : client_(client) { }
    std::string UserLoginStartFB(const std::string& deviceId, const std::string& deviceName,
                                 const std::string& facebookToken) override;
    std::string GetUserInfo(const std::string& token) override;

private:
    StoreClient& client_;
};

// The provider's profile that a new store account starts from.
struct FacebookProfile {
    std::string id;
    std::string userName;
    std::string email;
    std::string firstName;
    std::string lastName;
    std::string displayName;
    std::string gender;
    std::string birthday;
};

struct FacebookSignInOutcome {
    enum class Kind {
        SignedIn,  // the users row and the stored credential are written
        Message,  // `message` is shown; nothing stored
        OfferSignUp,  // the store knows no account: ask `message`, then sign up from `profile`
    };
    Kind kind = Kind::Message;
    std::string message;
    FacebookProfile profile;
};

// The store sign-in with the provider's access token, without widgets: the reply codes and their
// texts, the user's profile, and the users row written in one transaction.
class FacebookSignIn {
public:
    struct Services {
        ISettingsStore& settings;
        IUserRow& users;
        IDeviceIdentity& device;
        ICredentialCodec& credentials;
        IFacebookLoginStore& store;
    };

    explicit FacebookSignIn(Services services) : services_(services) { }

    // After the provider's dialog: every reply code; the account counts as matched.
    FacebookSignInOutcome CompleteLogin(const std::string& deviceId, const std::string& facebookToken, TUser& user);
    // After a sign-up from the provider's profile: the two password codes only; whether the account
    // is matched comes from the store's user info.
    FacebookSignInOutcome LoginWithFacebookToken(const std::string& deviceId, const std::string& facebookToken,
                                                 TUser& user);

    // What a successful sign-in learnt about the user, copied into the program's user (the
    // library version and colour mode stay).
    static void TakeSignedInUser(const TUser& signedIn, TUser& user);

private:
    FacebookSignInOutcome SignIn(const std::string& deviceId, const std::string& facebookToken, TUser& user,
                                 bool fromProviderDialog);

    Services services_;
};

namespace login {
inline const std::string kFacebookSignUpQuestion =
    "Facebook account ของคุณไม่เคยใช้งานกับระบบ ebook  คุณต้องการสร้างยูเซอร์ใหม่ด้วย facebook ของคุณใช่มั้ย";
inline const std::string kFacebookEmailUsedPrefix = "Your facebook e-mail";
inline const std::string kFacebookEmailUsedSuffix =
    " have been used with another nuv account. If that e-mail is yours, please login to that account and link to "
    "your facebook account later.";
}  // namespace login

}  // namespace quillby
