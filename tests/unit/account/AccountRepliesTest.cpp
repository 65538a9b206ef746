/*
 * Tests the functions that turn the store's JSON replies to the sign-up, profile and password
 * dialogs into an outcome of a success flag and the text the user sees, and the function that
 * reads a user-info reply into a profile. Replies are put together as text by Reply, and the
 * table-driven cases run under SCOPED_TRACE, so a failure names the reply that caused it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/account/AccountReplies.h"

namespace quillby::account {
namespace {

// The texts as the user reads them.
const std::string kSignUpDoneText = "สร้างยูเซอร์ใหม่สำเร็จแล้ว";
const std::string kSignUpUserTakenText = "ชื่อยูเซอร์นี้มีผู้ใช้แล้ว  กรุณาเปลี่ยนชื่อยูเซอร์";
const std::string kSignUpEmailTakenText = "อีเมล์นี้มีผู้ใช้อยู่แล้ว กรุณาเปลี่ยนอีเมล์หรือล็อกอินด้วยยูเซอร์ของคุณ";
// The two parts of this text are joined by a carriage return, as are those of the failure texts in
// the cases below.
const std::string kOfflineText = "Internet connection appear to be offline.\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้";

// Reply("False", "x") gives {"status":{"success":"False","message":"x"}}; rest goes after the
// status object, so it must start with a comma, e.g. ,"data":{...}. Nothing is escaped, so values
// must not hold quotes.
std::string Reply(const std::string& success, const std::string& message, const std::string& rest = "")
{
    return R"({"status":{"success":")" + success + R"(","message":")" + message + R"("})" + rest + "}";
}

// The replies no dialog can read: each gives the offline message.
const std::vector<std::string> kUnreadable = {
    "",
    "<html>Service unavailable</html>",
    R"({"status":{"success":"True"}})",
    R"({"status":{"message":""}})",
    R"({"data":{}})",
    R"([1,2])",
};

TEST(AccountRepliesTest, EachDialogsReplyGivesItsMessage)
{
    struct Case {
        std::string name;
        std::function<ReplyOutcome(const std::string&)> read;
        std::string reply;
        ReplyOutcome outcome;
    };
    // Success needs the exact text "True". For sign-up, the known codes get fixed texts and any
    // other code is appended after "Error type : "; the profile reply appends it after "Error type
    // " with no colon; a failed password change gets one fixed text whatever its code.
    const std::vector<Case> cases = {
        {"sign-up", ReadSignUpReply, Reply("True", "", R"(,"data":{"user_id":"7"})"), {true, kSignUpDoneText}},
        {"sign-up", ReadSignUpReply, Reply("False", "USERCreUserAlreadyHaveUser"), {false, kSignUpUserTakenText}},
        {"sign-up", ReadSignUpReply, Reply("False", "USERCreUserAlreadyHaveEmail"), {false, kSignUpEmailTakenText}},
        {"sign-up",
         ReadSignUpReply,
         Reply("False", "USERCreUserVerifyCodeInvalid"),
         {false, "สร้าง Account ไม่สำเร็จ\rError type : USERCreUserVerifyCodeInvalid"}},
        {"sign-up",
         ReadSignUpReply,
         Reply("true", "USERCreUserDataError"),  // success is case-sensitive
         {false, "สร้าง Account ไม่สำเร็จ\rError type : USERCreUserDataError"}},
        {"profile", ReadProfileSaveReply, Reply("True", ""), {true, "Successfully edit user info"}},
        {"profile",
         ReadProfileSaveReply,
         Reply("False", "USERSetUserInfoNuvIncorrectPassword"),
         {false, "Edit profile not success.\rError type USERSetUserInfoNuvIncorrectPassword"}},
        {"password", ReadPasswordChangeReply, Reply("True", ""), {true, "Successfully change password."}},
        {"password",
         ReadPasswordChangeReply,
         Reply("False", "USERChangePasswordIncorrectCurrentPassword"),
         {false, "Change password fail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + ": " + c.reply);
        EXPECT_EQ(c.read(c.reply), c.outcome);
    }
    // Every unreadable reply gives the same offline outcome from all three readers: empty text,
    // non-JSON, a status lacking either member, no status, or an array.
    for (const std::string& reply : kUnreadable) {
        SCOPED_TRACE(reply);
        const ReplyOutcome offline {false, kOfflineText};
        EXPECT_EQ(ReadSignUpReply(reply), offline);
        EXPECT_EQ(ReadProfileSaveReply(reply), offline);
        EXPECT_EQ(ReadPasswordChangeReply(reply), offline);
    }
}

TEST(AccountRepliesTest, UserInfoIsUsedOnlyFromASuccessfulReplyWithData)
{
    const std::string data =
        R"(,"data":{"user_firstname":"Dara","user_lastname":"Demo","user_gender":"2","user_birthday":"1990-01-02",)"
        R"("email":"dara@example.org","news_letter":"1","display_name":"ignored"})";
    // display_name is not part of ProfileInfo, so it is dropped.
    const UserInfoReply good = ReadUserInfoReply(Reply("True", "", data));
    ASSERT_EQ(good.kind, UserInfoReply::Kind::Profile);
    EXPECT_EQ(good.profile, (ProfileInfo {"Dara", "Demo", "2", "1990-01-02", "dara@example.org", "1"}));

    // Members that are missing or null read as empty text.
    const UserInfoReply sparse = ReadUserInfoReply(Reply("True", "", R"(,"data":{"email":null,"news_letter":0})"));
    // ASSERT, not EXPECT: the profile is compared only once the kind says a profile was read.
    ASSERT_EQ(sparse.kind, UserInfoReply::Kind::Profile);
    // A null member reads as empty text, and the number 0 reads as the text "0".
    EXPECT_EQ(sparse.profile, (ProfileInfo {"", "", "", "", "", "0"}));

    // Only the empty reply counts as offline here; text that is not JSON is Unusable, unlike in
    // the dialog readers above.
    EXPECT_EQ(ReadUserInfoReply("").kind, UserInfoReply::Kind::Offline);
    // Unusable covers a success without data, a failure with data, a success spelled "true", and
    // data without any status.
    for (const std::string& reply : {std::string("not json"), Reply("True", ""), Reply("False", "x", data),
                                     Reply("true", "", data), std::string(R"({"data":{"email":"a@b.cd"}})")}) {
        SCOPED_TRACE(reply);
        EXPECT_EQ(ReadUserInfoReply(reply).kind, UserInfoReply::Kind::Unusable);
    }
}

}  // namespace
}  // namespace quillby::account
