/*
 * Runs the login dialog's store exchanges without widgets: it checks the inputs, sends the
 * password sign-in, fetches the user's info and stores the signed-in user, or asks the store for a
 * new password. Each reply's status counts as a success only when its "success" text is exactly
 * "True". A missing or unparsable status gives the offline text. Known codes map to fixed texts,
 * and any other code is appended to a prefix.
 */
#include "app/login/LoginFlow.h"

#include "app/login/LoginMessages.h"
#include "app/login/StoredSignIn.h"
#include "core/paths/DataFolders.h"
#include "core/util/TextUtil.h"
#include "core/ws/StoreReply.h"

namespace quillby {

namespace {

// A member of an object as text, empty when it is missing or not a plain value.
std::string Text(const std::optional<StoreObject>& object, std::string_view name)
{
    // A missing object reads as "", so a failed reply and an absent member give the same empty
    // text.
    return object ? object->Text(name, std::string()) : std::string();
}

}  // namespace

bool LoginFlow::InputsFilled(const std::string& userText, const std::string& passwordText, bool passwordMasked)
{
    // Example: user "bob" and password box "Password" with Normal echo gives false, because the
    // box still shows its placeholder.
    return !userText.empty() && userText != login::kUserPlaceholder && !passwordText.empty() && passwordMasked;
}

int LoginFlow::IndexOfCode(const std::string& code, const std::vector<std::string>& codes)
{
    // Returns the index of the first equal entry, or -1 when none matches, which the caller's
    // switch sends to its default case.
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == code)
            return static_cast<int>(i);
    }
    return -1;
}

std::string LoginFlow::MaskEmail(const std::string& email)
{
    const std::string head = email.substr(0, 2);
    const std::string rest = email.size() > 6 ? email.substr(6) : std::string();
    return head + "****" + rest;
}

LoginOutcome LoginFlow::LoginWithPassword(const std::string& deviceId, const std::string& userName,
                                          const std::string& password, TUser& user)
{
    LoginOutcome outcome;
    // The name becomes a folder of the data folder: one that cannot be a single path component
    // is no account of ours, and is neither sent nor stored.
    if (!IsValidUserName(userName)) {
        outcome.message = login::kInvalidUser;
        return outcome;
    }
    const std::string reply = services_.store.UserLoginStartNuvAndKWP(deviceId, services_.device.DeviceName(),
                                                                      std::string(), userName, password);
    const std::optional<StoreReply> parsed = StoreReply::Parse(reply);
    const std::optional<StoreObject> status = parsed ? parsed->Status() : std::nullopt;
    if (!status) {
        outcome.message = login::kOffline;
        return outcome;
    }
    const std::string message = Text(status, "message");
    // The comparison is case-sensitive: "true" counts as a failure.
    if (Text(status, "success") != "True") {
        static const std::vector<std::string> kCodes = {
            "USERUserLoginIncorrectUsernameOrPassword",
            "USERUserLoginStartDataError",
            "KWP_userLoginStartNuvAndKWP_IncorrectUsernameOrPassword",
        };
        // Codes 0 and 2 both mean a wrong name or password. An unknown code (-1) shows its raw
        // text after the prefix.
        switch (IndexOfCode(message, kCodes)) {
        case 0:
        case 2:
            outcome.message = login::kInvalidUser;
            break;
        case 1:
            outcome.message = login::kDataErrorPrefix + login::kSupportEmail;
            break;
        default:
            outcome.message = login::kLoginFailedPrefix + message;
            break;
        }
        return outcome;
    }

    // The token is set before the info request, so every later failure returns with the token
    // already in user. A missing token member gives "".
    user.Token = Text(parsed->DataObject(), "token");
    user.UserName = userName;

    const std::optional<StoreReply> info = StoreReply::Parse(services_.store.GetUserInfo(user.Token));
    if (!info) {
        outcome.message = login::kOffline;
        return outcome;
    }
    const std::optional<StoreObject> infoData = info->DataObject();
    const std::string userId = Text(infoData, "user_id");
    // Without a user id the stored sign-in could never be restored: store nothing.
    if (userId.empty()) {
        outcome.message = login::kOffline;
        return outcome;
    }
    user.FirstName = Text(infoData, "user_firstname");
    user.LastName = Text(infoData, "user_lastname");
    user.Gender = Text(infoData, "user_gender");
    user.Birthday = Text(infoData, "user_birthday");
    // Compared case-insensitively in ASCII: "YES" counts as matched, while any other value does
    // not.
    const bool matched = AsciiLower(Text(infoData, "facebook_id")) == "yes";
    user.FacebookMatched = matched;
    user.DisplayName = Text(infoData, "display_name");
    user.Email = Text(infoData, "email");
    user.UserId = userId;

    // If storing fails, the message names the local database, and user still holds everything
    // filled above.
    if (!StoreSignedInUser(services_.users, services_.credentials, services_.settings, deviceId, user)) {
        outcome.message = login::kLoginFailedPrefix + "local database";
        return outcome;
    }
    outcome.signedIn = true;
    outcome.facebookMatched = matched;
    return outcome;
}

std::string LoginFlow::RequestNewPassword(const std::string& userName)
{
    const std::optional<StoreReply> reply = StoreReply::Parse(services_.store.RequestNewPassword(userName));
    const std::optional<StoreObject> status = reply ? reply->Status() : std::nullopt;
    if (!status)
        return login::kOffline;
    const std::string message = Text(status, "message");
    if (Text(status, "success") == "True")
        return login::kPasswordSentPrefix + MaskEmail(reply->Top("email").value_or(std::string()));
    if (message == "USERReqNewPassNoHaveUser")
        return login::kNoSuchUser;
    if (message == "USERReqNewPassCanNotSendEmail")
        return login::kCannotSendEmail;
    return login::kRequestFailedPrefix + message;
}

}  // namespace quillby
