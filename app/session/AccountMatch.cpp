/*
 * Links the signed-in account to Facebook. MatchAccountWithFacebook obtains a Facebook token and
 * calls the store's userMatchUserToFB, either directly or through the inBackground runner.
 * FromReply turns the reply into an AccountMatchAnswer, which goes to TakeAnswer. TakeAnswer
 * records the matched state on the current user, the menu item and the users row, then shows the
 * answer.
 */
#include "app/session/AccountMatch.h"

#include "app/seams/AppServices.h"
#include "app/widgets/Text.h"
#include "core/util/DebugLog.h"
#include "core/ws/StoreClient.h"
#include "core/ws/StoreReply.h"

namespace quillby {

namespace {

const char* const kOffline = "Internet connection appear to be offline.\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้";
const char* const kMatched = "Account ของคุณได้ทำการเชื่อมต่อกับ facebook เรียบร้อย ต่อไปนี้คุณสามารถล็อกอินด้วย facebook ได้แล้ว";
const char* const kAlreadyMatchedCaption = "เชื่อมต่อกับ Facebook สำเร็จแล้ว";
const char* const kFailedCaption = "เชื่อมต่อกับ Facebook ผิดพลาด";
const char* const kDuplicate = "Facebook อันนี้ถูกลงทะเบียนกับ Account อื่นแล้ว";
const char* const kSomethingWrong = "Something went wrong with Facebook, Please try again later.";

}  // namespace

std::string StoreAccountMatch::UserMatchUserToFB(const std::string& token, const std::string& appId,
                                                 const std::string& facebookToken)
{
    return client_.WsUserMatchUserToFB(token, appId, facebookToken);
}

AccountMatchAnswer AccountMatchAnswer::FromReply(const std::string& reply)
{
    AccountMatchAnswer answer;
    const std::optional<StoreReply> parsed = StoreReply::Parse(reply);
    const std::optional<std::string> success = parsed ? parsed->Success() : std::nullopt;
    const std::optional<std::string> message = parsed ? parsed->Message() : std::nullopt;
    // A reply that cannot be parsed, or that lacks success or message, gives the offline text with
    // readable left false. This includes the empty text of a failed call.
    if (!success || !message) {
        answer.text = Q(kOffline);
        return answer;
    }
    answer.readable = true;
    if (*success == "True") {
        answer.matched = true;
        answer.text = Q(kMatched);
        answer.icon = MessageIcon::Information;
    } else if (*message == "USERuserMatchUserToFBUserIsAlreadyMatch") {
        answer.matched = true;
        answer.caption = Q(kAlreadyMatchedCaption);
        answer.text = Q(kMatched);
    } else if (*message == "USERuserMatchUserToFBDuplicateFacebookId") {
        answer.caption = Q(kFailedCaption);
        answer.text = Q(kDuplicate);
    } else {
        answer.caption = Q(kFailedCaption);
        answer.text = Q(kSomethingWrong);
    }
    return answer;
}

void AccountMatch::MatchAccountWithFacebook()
{
    DebugLog("token = ");
    // A window closed without a sign-in must not match with an earlier token.
    services_.facebookToken.clear();
    services_.obtainToken();
    if (services_.facebookToken.empty())
        return;
    // With no current user, an empty token is sent.
    const std::string token = services_.global.CurrentUser ? services_.global.CurrentUser->Token : std::string();
    // The token and Facebook token are captured by value, so the background call does not read
    // services_ for them later; only the store is held by reference.
    auto call = [&store = services_.store, token, facebookToken = services_.facebookToken] {
        return AccountMatchAnswer::FromReply(store.UserMatchUserToFB(token, kAppId, facebookToken));
    };
    // Without a background runner, the call blocks here and the answer is taken at once.
    if (!services_.inBackground) {
        TakeAnswer(call());
        return;
    }
    // The completion captures this, so the AccountMatch must outlive the background call.
    services_.inBackground(std::move(call), [this](const AccountMatchAnswer& answer) { TakeAnswer(answer); });
}

void AccountMatch::TakeAnswer(const AccountMatchAnswer& answer)
{
    // An unreadable answer only shows a warning; the stored matched state is not touched.
    if (!answer.readable) {
        services_.messages.Warning(services_.owner, answer.text);
        return;
    }
    if (services_.global.CurrentUser)
        services_.global.CurrentUser->FacebookMatched = answer.matched;
    // The menu item is shown only while the account is not matched; the callback is optional.
    if (services_.setMenuItemVisible)
        services_.setMenuItemVisible(!answer.matched);
    // Stored as "1" or "0" in the users row, even when no current user is set.
    services_.users.Set("is_facebook_matched", answer.matched ? "1" : "0");
    services_.messages.Message(services_.owner, answer.caption, answer.text, answer.icon);
}

}  // namespace quillby
