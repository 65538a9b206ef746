/*
 * Signs a user in to the store with a token from the sign-in provider. SignIn sends the token to
 * the store's provider login call and turns a failure code into a message, or, only when called
 * from the provider dialog, into an offer to sign up that carries the provider profile. It then
 * fetches the user's info with the store token it got back, stores the signed-in user locally, and
 * only then copies it into the caller's TUser. CompleteLogin and LoginWithFacebookToken differ
 * only in fromProviderDialog, which adds two not-found codes and always marks the user matched.
 */
#include "app/login/FacebookSignIn.h"

#include <optional>
#include <vector>

#include "app/login/LoginFlow.h"
#include "app/login/LoginMessages.h"
#include "app/login/StoredSignIn.h"
#include "core/paths/DataFolders.h"
#include "core/util/TextUtil.h"
#include "core/ws/StoreClient.h"
#include "core/ws/StoreReply.h"

namespace quillby {

namespace {

std::string Text(const std::optional<StoreObject>& object, std::string_view name)
{
    // An absent object or a missing field both read as an empty string.
    return object ? object->Text(name, std::string()) : std::string();
}

FacebookProfile ReadProfile(const std::optional<StoreObject>& data)
{
    FacebookProfile profile;
    profile.firstName = Text(data, "first_name");
    profile.lastName = Text(data, "last_name");
    profile.gender = Text(data, "gender");
    profile.birthday = Text(data, "birthday");
    profile.email = Text(data, "email");
    profile.id = Text(data, "id");
    // A username, when present, becomes both userName and displayName; without one, userName is
    // built as first.last (Ann and Lee give "Ann.Lee") and displayName comes from "name".
    const std::optional<std::string> userName = data ? data->Text("username") : std::nullopt;
    profile.userName = userName ? *userName : profile.firstName + "." + profile.lastName;
    if (userName) {
        profile.displayName = *userName;
    } else {
        profile.displayName = Text(data, "name");
    }
    return profile;
}

}  // namespace

std::string StoreFacebookLogin::UserLoginStartFB(const std::string& deviceId, const std::string& deviceName,
                                                 const std::string& facebookToken)
{
    return client_.WsUserLoginStartFB(deviceId, deviceName, facebookToken);
}

std::string StoreFacebookLogin::GetUserInfo(const std::string& token)
{
    return client_.WsGetUserInfo(token);
}

FacebookSignInOutcome FacebookSignIn::CompleteLogin(const std::string& deviceId, const std::string& facebookToken,
                                                    TUser& user)
{
    return SignIn(deviceId, facebookToken, user, true);
}

FacebookSignInOutcome FacebookSignIn::LoginWithFacebookToken(const std::string& deviceId,
                                                             const std::string& facebookToken, TUser& user)
{
    return SignIn(deviceId, facebookToken, user, false);
}

void FacebookSignIn::TakeSignedInUser(const TUser& signedIn, TUser& user)
{
    user.Token = signedIn.Token;
    user.FirstName = signedIn.FirstName;
    user.LastName = signedIn.LastName;
    user.Gender = signedIn.Gender;
    user.Birthday = signedIn.Birthday;
    user.DisplayName = signedIn.DisplayName;
    user.Email = signedIn.Email;
    user.UserName = signedIn.UserName;
    user.UserId = signedIn.UserId;
    user.FacebookMatched = signedIn.FacebookMatched;
}

FacebookSignInOutcome FacebookSignIn::SignIn(const std::string& deviceId, const std::string& facebookToken, TUser& user,
                                             bool fromProviderDialog)
{
    FacebookSignInOutcome outcome;
    const std::optional<StoreReply> parsed =
        StoreReply::Parse(services_.store.UserLoginStartFB(deviceId, services_.device.DeviceName(), facebookToken));
    // The same offline message covers a reply that does not parse and a reply without a status
    // object.
    const std::optional<StoreObject> status = parsed ? parsed->Status() : std::nullopt;
    if (!status) {
        outcome.message = login::kOffline;
        return outcome;
    }
    // Success is the exact text "True"; any other value, or none, counts as a failure.
    if (Text(status, "success") != "True") {
        const std::string code = Text(status, "message");
        // The order fixes the switch cases: indexes 0 and 1 always, 2 and 3 only from the provider
        // dialog, so a token sign-in that meets a not-found code gets the default message carrying
        // that raw code.
        std::vector<std::string> codes = {"USERUserLoginIncorrectUsernameOrPassword", "USERUserLoginStartDataError"};
        if (fromProviderDialog) {
            codes.push_back("USERUserLoginStartFBNotFoundUser");
            codes.push_back("USERUserLoginStartFBNotFoundUserAndDuplicatedEmail");
        }
        // Any index other than 0 to 3 falls to the default message, which carries the raw code.
        switch (LoginFlow::IndexOfCode(code, codes)) {
        case 0:
            outcome.message = login::kInvalidUser;
            break;
        case 1:
            outcome.message = login::kDataErrorPrefix + login::kSupportEmail;
            break;
        case 2:
            outcome.kind = FacebookSignInOutcome::Kind::OfferSignUp;
            outcome.message = login::kFacebookSignUpQuestion;
            // The sign-up offer takes its profile from the data object of the login reply, not
            // from the user info.
            outcome.profile = ReadProfile(parsed->DataObject());
            break;
        case 3:
            outcome.message =
                login::kFacebookEmailUsedPrefix + Text(parsed->DataObject(), "email") + login::kFacebookEmailUsedSuffix;
            break;
        default:
            outcome.message = login::kLoginFailedPrefix + code;
            break;
        }
        return outcome;
    }

    // A missing token reads as empty and is still sent to GetUserInfo; that reply's fields then
    // decide whether the sign-in goes on.
    const std::string token = Text(parsed->DataObject(), "token");
    const std::optional<StoreReply> info = StoreReply::Parse(services_.store.GetUserInfo(token));
    // Only the parse is checked here; a reply that parses but carries no data is caught below by
    // the empty user id.
    if (!info) {
        outcome.message = login::kOffline;
        return outcome;
    }
    const std::optional<StoreObject> data = info->DataObject();
    const std::string userId = Text(data, "user_id");
    const std::string userName = Text(data, "username");
    // The name becomes a folder of the data folder and the id restores the sign-in: without both
    // nothing is stored.
    if (userId.empty() || !IsValidUserName(userName)) {
        outcome.message = login::kLoginFailedPrefix + "getUserInfo";
        return outcome;
    }
    // From the provider dialog the user is always matched; otherwise only when facebook_id reads
    // "yes" in any case, so "YES" counts as well.
    const bool matched = fromProviderDialog || AsciiLower(Text(data, "facebook_id")) == "yes";

    TUser signedIn;
    signedIn.Token = token;
    signedIn.FirstName = Text(data, "user_firstname");
    signedIn.LastName = Text(data, "user_lastname");
    signedIn.Gender = Text(data, "user_gender");
    signedIn.Birthday = Text(data, "user_birthday");
    signedIn.DisplayName = Text(data, "display_name");
    signedIn.Email = Text(data, "email");
    signedIn.UserName = userName;
    signedIn.UserId = userId;
    signedIn.FacebookMatched = matched;

    // The user is stored before the caller's TUser is touched, so a storing failure leaves the
    // caller's user as it was.
    if (!StoreSignedInUser(services_.users, services_.credentials, services_.settings, deviceId, signedIn)) {
        outcome.message = login::kLoginFailedPrefix + "local database";
        return outcome;
    }
    // The caller's user is written only here, after every check and the store have passed.
    TakeSignedInUser(signedIn, user);
    outcome.kind = FacebookSignInOutcome::Kind::SignedIn;
    return outcome;
}

}  // namespace quillby
