#include "app/login/LoginFlow.h"

#include <nlohmann/json.hpp>

#include "app/login/LoginMessages.h"

namespace quillby {

namespace {

using nlohmann::json;

// A member as text: strings as they are, whole numbers in decimal, anything else empty.
std::string Text(const json& object, const char* name)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(name);
    if (it == object.end())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    if (it->is_number_integer())
        return std::to_string(it->get<long long>());
    if (it->is_number_unsigned())
        return std::to_string(it->get<unsigned long long>());
    return {};
}

bool Parse(const std::string& reply, json& out)
{
    out = json::parse(reply, nullptr, false);
    return !out.is_discarded() && out.is_object();
}

struct Status {
    std::string success;
    std::string message;
};

bool ReadStatus(const json& reply, Status& status)
{
    const auto it = reply.find("status");
    if (it == reply.end() || !it->is_object())
        return false;
    status.success = Text(*it, "success");
    status.message = Text(*it, "message");
    return true;
}

std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

bool LoginFlow::InputsFilled(const std::string& userText, const std::string& passwordText, bool passwordMasked)
{
    return !userText.empty() && userText != login::kUserPlaceholder && !passwordText.empty() && passwordMasked;
}

int LoginFlow::IndexOfCode(const std::string& code, const std::vector<std::string>& codes)
{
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
    const std::string reply = services_.store.UserLoginStartNuvAndKWP(deviceId, services_.device.DeviceName(),
                                                                      std::string(), userName, password);
    json parsed;
    Status status;
    if (reply.empty() || !Parse(reply, parsed) || !ReadStatus(parsed, status)) {
        outcome.message = login::kOffline;
        return outcome;
    }
    if (status.success != "True") {
        static const std::vector<std::string> kCodes = {
            "USERUserLoginIncorrectUsernameOrPassword",
            "USERUserLoginStartDataError",
            "KWP_userLoginStartNuvAndKWP_IncorrectUsernameOrPassword",
        };
        switch (IndexOfCode(status.message, kCodes)) {
        case 0:
        case 2:
            outcome.message = login::kInvalidUser;
            break;
        case 1:
            outcome.message = login::kDataErrorPrefix + login::kSupportEmail;
            break;
        default:
            outcome.message = login::kLoginFailedPrefix + status.message;
            break;
        }
        return outcome;
    }

    const json data = parsed.contains("data") ? parsed["data"] : json();
    user.Token = Text(data, "token");
    user.UserName = userName;

    const std::string infoReply = services_.store.GetUserInfo(user.Token);
    json info;
    if (infoReply.empty() || !Parse(infoReply, info)) {
        outcome.message = login::kOffline;
        return outcome;
    }
    const json infoData = info.contains("data") ? info["data"] : json();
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
    const bool matched = Lower(Text(infoData, "facebook_id")) == "yes";
    user.FacebookMatched = matched;
    user.DisplayName = Text(infoData, "display_name");
    user.Email = Text(infoData, "email");
    user.UserId = userId;

    auto& codec = services_.credentials;
    const bool stored = services_.users.SetAll({
        {"is_facebook_matched", matched ? "1" : "0"},
        {"user_name", user.UserName},
        {"enc_user_id", codec.Encode(deviceId, user.UserName, user.UserId)},
        {"enc_token", codec.Encode(deviceId, user.UserName, user.Token)},
        {"firstname", user.FirstName},
        {"lastname", user.LastName},
        {"gender", user.Gender},
        {"birthday", user.Birthday},
        {"email", user.Email},
        {"display_name", user.DisplayName},
    });
    if (!stored) {
        outcome.message = login::kLoginFailedPrefix + "local database";
        return outcome;
    }
    services_.settings.Set("nuv device id", deviceId);
    outcome.signedIn = true;
    outcome.facebookMatched = matched;
    return outcome;
}

std::string LoginFlow::RequestNewPassword(const std::string& userName)
{
    const std::string reply = services_.store.RequestNewPassword(userName);
    json parsed;
    Status status;
    if (reply.empty() || !Parse(reply, parsed) || !ReadStatus(parsed, status))
        return login::kOffline;
    if (status.success == "True")
        return login::kPasswordSentPrefix + MaskEmail(Text(parsed, "email"));
    if (status.message == "USERReqNewPassNoHaveUser")
        return login::kNoSuchUser;
    if (status.message == "USERReqNewPassCanNotSendEmail")
        return login::kCannotSendEmail;
    return login::kRequestFailedPrefix + status.message;
}

}  // namespace quillby
