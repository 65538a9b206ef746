/*
 * Tests for LoginFlow, the logic behind login without widgets. It sends the typed name and
 * password to the ILoginStore and turns refusal codes into user texts. On success it fetches the
 * user info, writes the user row with the encoded id and token in one transaction, and only then
 * saves the device id in settings. Further tests cover the static helpers InputsFilled, MaskEmail
 * and IndexOfCode and the texts RequestNewPassword returns. The TUser shared by one test's Login
 * calls keeps whatever the earlier calls left in it.
 */
#include <gtest/gtest.h>

#include "app/login/LoginFlow.h"
#include "tests/widget/app_login/FakeStore.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

// The texts as the user reads them.
const std::string kInvalidUserText = "Username or password is invalid.\rชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง";
// The data-error text is completed by kSupportEmailText.
const std::string kDataErrorPrefixText = "Login Data Error.  \rพบข้อผิดพลาดในข้อมูลล็อกอิน แต่ใจเย็นๆ รีบแจ้งให้เราทราบที่";
const std::string kSupportEmailText = "support@quillby.example";
const std::string kOfflineText = "Internet connection appear to be offline.\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้";
const std::string kPasswordSentPrefixText = "Request password have been sent to your email : กรุณาเช็คอีเมลของคุณ ที่ ";
const std::string kNoSuchUserText = "Username not found.\rไม่พบ user นี้ในระบบ";
const std::string kCannotSendEmailText = "Cannot send email.\rไม่สามารถส่งอีเมลไปที่ user นี้ได้";

using namespace test;

class LoginFlowTest : public ::testing::Test {
protected:
    FakeSettings settings;
    FakeUserRow users;
    FakeDevice device;
    FakeCodec codec;
    FakeStore store;
    LoginFlow flow {{settings, users, device, codec, store}};
    TUser user;

    // The password is always "pw"; only the name varies.
    LoginOutcome Login(const std::string& name = "Demo") { return flow.LoginWithPassword(device.id, name, "pw", user); }
};

TEST_F(LoginFlowTest, RefusalsGiveTheirTextsAndStoreNothing)
{
    // Both incorrect-credentials codes map to the same text. Codes match case-sensitively, so the
    // lower-case code gets the generic text with the code appended. Empty, non-JSON and
    // status-less replies all count as offline.
    const std::vector<std::pair<std::string, std::string>> table = {
        {Reply("False", "USERUserLoginIncorrectUsernameOrPassword"), kInvalidUserText},
        {Reply("False", "KWP_userLoginStartNuvAndKWP_IncorrectUsernameOrPassword"), kInvalidUserText},
        {Reply("False", "USERUserLoginStartDataError"), kDataErrorPrefixText + kSupportEmailText},
        {Reply("False", "SomethingNew"), "ล็อกอินไม่สำเร็จ\rError type : SomethingNew"},
        {Reply("False", "userloginincorrectusernameorpassword"),
         "ล็อกอินไม่สำเร็จ\rError type : userloginincorrectusernameorpassword"},
        {"", kOfflineText},
        {"<html>maintenance</html>", kOfflineText},
        {R"({"data":{}})", kOfflineText},
    };
    for (const auto& [reply, message] : table) {
        SCOPED_TRACE(reply);
        store.loginReply = reply;
        const LoginOutcome outcome = Login();
        EXPECT_FALSE(outcome.signedIn);
        EXPECT_EQ(outcome.message, message);
    }
    EXPECT_TRUE(users.transactions.empty());
    EXPECT_TRUE(settings.values.empty());
    // One store call per row shows that user info is never asked after a refusal.
    EXPECT_EQ(store.calls.size(), table.size());  // getUserInfo never asked
}

TEST_F(LoginFlowTest, SignInStoresTheRowInOneTransactionThenTheDeviceId)
{
    store.loginReply = kGoodLogin;
    store.userInfoReply = kGoodInfo;
    const LoginOutcome outcome = Login("DeMo");

    ASSERT_TRUE(outcome.signedIn);
    EXPECT_TRUE(outcome.facebookMatched);
    // The user-info call uses the token from the login reply.
    EXPECT_EQ(store.calls, (std::vector<std::string> {"login:DeMo", "info:tok-9"}));
    ASSERT_EQ(users.transactions.size(), 1u);
    std::vector<std::string> order;
    // transactions[0] keeps columns in write order, which the next check compares.
    for (const auto& [column, value] : users.transactions[0])
        order.push_back(column);
    EXPECT_EQ(order,
              (std::vector<std::string> {"is_facebook_matched", "user_name", "enc_user_id", "enc_token", "firstname",
                                         "lastname", "gender", "birthday", "email", "display_name"}));
    // The name is stored as typed, not case-folded.
    EXPECT_EQ(users.columns["user_name"], "DeMo");  // as typed
    std::string token;
    // The token is encoded with the device id and user name, and decoding with the same pair gives
    // it back.
    ASSERT_TRUE(codec.Decode(users.columns["enc_token"], device.id, "DeMo", token));
    EXPECT_EQ(token, "tok-9");
    // The fake codec's Encode gives the same output for the same inputs, so the stored id can be
    // compared directly.
    EXPECT_EQ(users.columns["enc_user_id"], codec.Encode(device.id, "DeMo", "42"));
    // The info's facebook_id "YES" is stored as "1".
    EXPECT_EQ(users.columns["is_facebook_matched"], "1");
    EXPECT_EQ(settings.values["nuv device id"], device.id);
    EXPECT_EQ(user.UserId, "42");
    EXPECT_EQ(user.DisplayName, "Dara D");
    EXPECT_TRUE(user.FacebookMatched);
}

TEST_F(LoginFlowTest, FailedUserInfoStoresNothingButKeepsTheTokenInMemory)
{
    store.loginReply = kGoodLogin;
    // An empty, a non-JSON and a refused user-info reply each fail the sign-in.
    for (const std::string& info :
         {std::string(), std::string("not json"), Reply("False", "USERGetUserInfoInvalidToken")}) {
        SCOPED_TRACE(info);
        store.userInfoReply = info;
        const LoginOutcome outcome = Login();
        EXPECT_FALSE(outcome.signedIn);
        EXPECT_EQ(outcome.message, kOfflineText);
        // The token from the login reply stays in memory even though the sign-in fails.
        EXPECT_EQ(user.Token, "tok-9");
    }
    EXPECT_TRUE(users.transactions.empty());
    EXPECT_FALSE(settings.values.count("nuv device id"));
}

TEST_F(LoginFlowTest, FailedDatabaseWriteLeavesTheDeviceIdAlone)
{
    store.loginReply = kGoodLogin;
    store.userInfoReply = kGoodInfo;
    // When the row cannot be written, the sign-in fails and the device id is not saved.
    users.failWrites = true;
    EXPECT_FALSE(Login().signedIn);
    EXPECT_FALSE(settings.values.count("nuv device id"));
}

TEST_F(LoginFlowTest, ANameThatIsNotOnePathComponentIsNeitherSentNorStored)
{
    store.loginReply = kGoodLogin;
    store.userInfoReply = kGoodInfo;
    // The name built with length 3 keeps its embedded NUL; each of these names is rejected.
    for (const std::string& name : {std::string(), std::string("."), std::string(".."), std::string("../../evil"),
                                    std::string("a/b"), std::string("/"), std::string("a\0b", 3)}) {
        SCOPED_TRACE(name);
        const LoginOutcome outcome = Login(name);
        EXPECT_FALSE(outcome.signedIn);
        // A rejected name gets the invalid-user text without any store call.
        EXPECT_EQ(outcome.message, kInvalidUserText);
    }
    EXPECT_TRUE(store.calls.empty());
    EXPECT_TRUE(users.transactions.empty());
    EXPECT_TRUE(settings.values.empty());

    // Dots inside a name are fine.
    ASSERT_TRUE(Login("john..doe").signedIn);
    EXPECT_EQ(users.columns["user_name"], "john..doe");
}

TEST_F(LoginFlowTest, RepliesAreReadAsTheStoreWritesThem)
{
    // The store may answer success as a JSON boolean and ids as numbers.
    store.loginReply = R"({"status":{"success":true,"message":""},"data":{"token":"tok-b"}})";
    // Success arrives as a JSON boolean and user_id as the number 42, read back as "42";
    // facebook_id "no" means no match.
    store.userInfoReply = R"({"status":{"success":true},"data":{"user_id":42,"facebook_id":"no","email":"e@x.org"}})";
    const LoginOutcome outcome = Login();
    ASSERT_TRUE(outcome.signedIn) << outcome.message;
    EXPECT_FALSE(outcome.facebookMatched);
    EXPECT_EQ(user.Token, "tok-b");
    EXPECT_EQ(user.UserId, "42");
    EXPECT_EQ(users.columns["email"], "e@x.org");

    store.loginReply = R"({"status":{"success":false,"message":"USERUserLoginIncorrectUsernameOrPassword"}})";
    EXPECT_EQ(Login().message, kInvalidUserText);
    store.newPasswordReply = R"({"status":{"success":true,"message":""},"email":"abcdefgh@x.org"})";
    // The address is masked before it is shown: abcdefgh becomes ab****gh.
    EXPECT_EQ(flow.RequestNewPassword("demo"), kPasswordSentPrefixText + "ab****gh@x.org");
}

TEST(LoginRules, InputsFilled)
{
    EXPECT_TRUE(LoginFlow::InputsFilled("demo", "pw", true));
    // A box still holding its placeholder word, or an empty box, fails the rule.
    EXPECT_FALSE(LoginFlow::InputsFilled("demo", "Password", false));  // placeholder still there
    EXPECT_FALSE(LoginFlow::InputsFilled("Username", "pw", true));
    EXPECT_FALSE(LoginFlow::InputsFilled("", "pw", true));
    EXPECT_FALSE(LoginFlow::InputsFilled("demo", "", true));
}

TEST(LoginRules, MaskEmailAndIndexOfCode)
{
    // MaskEmail keeps the first two characters, adds four stars, then keeps what follows the
    // sixth: abcdefghij becomes ab, ****, ghij; shorter inputs keep at most their first two
    // characters.
    EXPECT_EQ(LoginFlow::MaskEmail("abcdefghij"), "ab****ghij");
    EXPECT_EQ(LoginFlow::MaskEmail("abcdef"), "ab****");
    EXPECT_EQ(LoginFlow::MaskEmail("abc"), "ab****");
    EXPECT_EQ(LoginFlow::MaskEmail("a"), "a****");
    // IndexOfCode does an exact, case-sensitive search and returns the position, or -1 if nothing
    // matches.
    EXPECT_EQ(LoginFlow::IndexOfCode("b", {"a", "b"}), 1);
    EXPECT_EQ(LoginFlow::IndexOfCode("B", {"a", "b"}), -1);
}

TEST_F(LoginFlowTest, RequestNewPasswordTexts)
{
    // A success gives the prefix plus the masked address; the two known codes get their own texts,
    // other codes are appended to a generic text, and empty or non-JSON replies count as offline.
    const std::vector<std::pair<std::string, std::string>> table = {
        {Reply("True", "", R"(,"email":"abcdefghij@x.org")"), kPasswordSentPrefixText + "ab****ghij@x.org"},
        {Reply("False", "USERReqNewPassNoHaveUser"), kNoSuchUserText},
        {Reply("False", "USERReqNewPassCanNotSendEmail"), kCannotSendEmailText},
        {Reply("False", "Other"), "Request new password Not success.\rError type : Other"},
        {"", kOfflineText},
        {"garbage", kOfflineText},
    };
    for (const auto& [reply, message] : table) {
        store.newPasswordReply = reply;
        EXPECT_EQ(flow.RequestNewPassword("demo"), message);
    }
}

}  // namespace
}  // namespace quillby
