/*
 * Turns raw store reply text into what an account dialog shows: a success flag with a message, or
 * the profile fields of a user-info reply. The three outcome readers share ReadStatus, so an empty
 * reply, an unparsable one and one lacking either status member all give the offline message. The
 * user-info reader instead tells an empty reply apart from an unusable one.
 */
#include "app/account/AccountReplies.h"

#include <optional>

#include "app/account/AccountMessages.h"
#include "core/ws/StoreReply.h"

namespace quillby::account {
namespace {

// success and message, or nullopt when either cannot be read.
struct Status {
    std::string success;
    std::string message;
};
std::optional<Status> ReadStatus(const std::string& reply)
{
    if (reply.empty())
        return std::nullopt;
    const std::optional<StoreReply> parsed = StoreReply::Parse(reply);
    if (!parsed)
        return std::nullopt;
    std::optional<std::string> success = parsed->Success();
    std::optional<std::string> message = parsed->Message();
    if (!success || !message)
        return std::nullopt;
    return Status {std::move(*success), std::move(*message)};
}

}  // namespace

ReplyOutcome ReadSignUpReply(const std::string& reply)
{
    const std::optional<Status> status = ReadStatus(reply);
    if (!status)
        return {false, kOffline};
    // The success member must be exactly "True"; any other text, such as "False", counts as a
    // failure.
    if (status->success == "True")
        return {true, kSignUpDone};
    // Two known store codes get their own texts; any other message is shown after the failure
    // prefix.
    if (status->message == "USERCreUserAlreadyHaveUser")
        return {false, kSignUpUserTaken};
    if (status->message == "USERCreUserAlreadyHaveEmail")
        return {false, kSignUpEmailTaken};
    return {false, kSignUpFailedPrefix + status->message};
}

ReplyOutcome ReadProfileSaveReply(const std::string& reply)
{
    const std::optional<Status> status = ReadStatus(reply);
    if (!status)
        return {false, kOffline};
    if (status->success == "True")
        return {true, kProfileSaved};
    return {false, kProfileFailedPrefix + status->message};
}

ReplyOutcome ReadPasswordChangeReply(const std::string& reply)
{
    const std::optional<Status> status = ReadStatus(reply);
    if (!status)
        return {false, kOffline};
    if (status->success == "True")
        return {true, kPasswordChanged};
    return {false, kPasswordChangeFailed};
}

UserInfoReply ReadUserInfoReply(const std::string& reply)
{
    // Unlike ReadStatus, only an empty reply counts as offline; text that fails to parse or lacks
    // a "True" success is Unusable.
    if (reply.empty())
        return {UserInfoReply::Kind::Offline, {}};
    const std::optional<StoreReply> parsed = StoreReply::Parse(reply);
    if (!parsed || parsed->Success().value_or("") != "True")
        return {UserInfoReply::Kind::Unusable, {}};
    const std::optional<StoreObject> data = parsed->DataObject();
    if (!data)
        return {UserInfoReply::Kind::Unusable, {}};
    ProfileInfo profile;
    // Each member is read by name with "" as the default, so a member the data object lacks leaves
    // that field empty.
    profile.firstName = data->Text("user_firstname", "");
    profile.lastName = data->Text("user_lastname", "");
    profile.gender = data->Text("user_gender", "");
    profile.birthday = data->Text("user_birthday", "");
    profile.email = data->Text("email", "");
    profile.newsLetter = data->Text("news_letter", "");
    return {UserInfoReply::Kind::Profile, profile};
}

}  // namespace quillby::account
