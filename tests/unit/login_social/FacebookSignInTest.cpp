/*
 * These tests cover FacebookSignIn's two entries: CompleteLogin, used after the provider's dialog,
 * and LoginWithFacebookToken, used after a sign-up. Both send userLoginStartFB with the device id,
 * the device name and the provider token; on acceptance they send getUserInfo with the store token
 * from that reply, then write the user row in one transaction, save the device id in settings and
 * fill the TUser. Refusals and unusable replies come back as a Message outcome with the text the
 * user reads and leave the row and the settings untouched. An unknown provider user is answered
 * with OfferSignUp and a profile built from the refusal's data.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/login/FacebookSignIn.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

// The texts as the user reads them.
const std::string kLoginFailedPrefixText = "ล็อกอินไม่สำเร็จ\rError type : ";
const std::string kOfflineText = "Internet connection appear to be offline.\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้";
const std::string kInvalidUserText = "Username or password is invalid.\rชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง";
// The support address follows this prefix directly, as the data-error case expects.
const std::string kDataErrorPrefixText = "Login Data Error.  \rพบข้อผิดพลาดในข้อมูลล็อกอิน แต่ใจเย็นๆ รีบแจ้งให้เราทราบที่";
const std::string kSupportEmailText = "support@quillby.example";

// Records each call as its name followed by its arguments, space-joined, and returns the reply set
// for that call.
class FakeFacebookStore final : public IFacebookLoginStore {
public:
    std::string loginReply;
    std::string infoReply;
    std::vector<std::string> calls;
    std::string UserLoginStartFB(const std::string& deviceId, const std::string& deviceName,
                                 const std::string& facebookToken) override
    {
        calls.push_back("userLoginStartFB " + deviceId + " " + deviceName + " " + facebookToken);
        return loginReply;
    }
    std::string GetUserInfo(const std::string& token) override
    {
        calls.push_back("getUserInfo " + token);
        return infoReply;
    }
};

const std::string kDevice = "0123456789abcdef0123456789abcdef";
// An acceptance whose token "store-tok" must then be carried by the getUserInfo call.
const std::string kAccepted = R"({"status":{"success":"True","message":""},"data":{"token":"store-tok"}})";

// Builds a getUserInfo reply where only the user id, the user name and facebook_id vary, so cases
// can feed a missing id or a name that cannot be used; facebook_id defaults to "no".
std::string Info(const std::string& userId, const std::string& userName, const std::string& facebookId = "no")
{
    return R"({"status":{"success":"True","message":""},"data":{"user_id":")" + userId + R"(","username":")" +
        userName +
        R"(","user_firstname":"Dara","user_lastname":"Demo","user_gender":"F","user_birthday":"1990-02-03",)"
        R"("display_name":"Dara D","email":"dara@example.test","facebook_id":")" +
        facebookId + R"("}})";
}

// Builds a refusal carrying the given code as its status message, with an optional data object.
std::string Refused(const std::string& code, const std::string& data = "{}")
{
    return R"({"status":{"success":"False","message":")" + code + R"("},"data":)" + data + "}";
}

struct Fixture {
    test::FakeSettings settings;
    test::FakeUserRow users;
    test::FakeDevice device;
    test::FakeCodec codec;
    FakeFacebookStore store;
    // signIn is declared after the parts it takes, so they are already constructed when it
    // receives them.
    FacebookSignIn signIn {{settings, users, device, codec, store}};
    TUser user;
};

TEST(FacebookSignIn, AcceptedTokenStoresTheUserInOneTransaction)
{
    // The same replies are fed to both entries; they differ only in the matched flag checked
    // below.
    for (const bool fromDialog : {true, false}) {
        SCOPED_TRACE(fromDialog ? "after the provider's dialog" : "after a sign-up");
        Fixture f;
        f.store.loginReply = kAccepted;
        f.store.infoReply = Info("42", "dara", "no");
        const FacebookSignInOutcome outcome = fromDialog ? f.signIn.CompleteLogin(kDevice, "fb-tok", f.user)
                                                         : f.signIn.LoginWithFacebookToken(kDevice, "fb-tok", f.user);
        EXPECT_EQ(outcome.kind, FacebookSignInOutcome::Kind::SignedIn);
        EXPECT_EQ(
            f.store.calls,
            (std::vector<std::string> {"userLoginStartFB " + kDevice + " test-host fb-tok", "getUserInfo store-tok"}));
        ASSERT_EQ(f.users.transactions.size(), 1u);
        EXPECT_EQ(f.users.Get("user_name"), "dara");
        // By these expected values the token and the user id are each encoded with the device id
        // and the user name: "ENC:" + device + "dara" + "store-tok".
        EXPECT_EQ(f.users.Get("enc_token"), "ENC:" + kDevice + "darastore-tok");
        EXPECT_EQ(f.users.Get("enc_user_id"), "ENC:" + kDevice + "dara42");
        EXPECT_EQ(f.users.Get("display_name"), "Dara D");
        EXPECT_EQ(f.settings.Get("nuv device id"), kDevice);
        // Through the provider's dialog the account is matched; after a sign-up the store says.
        EXPECT_EQ(f.users.Get("is_facebook_matched"), fromDialog ? "1" : "0");
        EXPECT_EQ(f.user.FacebookMatched, fromDialog);
        EXPECT_EQ(f.user.UserId, "42");
        EXPECT_EQ(f.user.Token, "store-tok");
    }
}

TEST(FacebookSignIn, RefusalsAndUnusableRepliesStoreNothing)
{
    struct Case {
        const char* name;
        std::string loginReply;
        std::string infoReply;
        std::string completeMessage;  // after the provider's dialog
        std::string tokenMessage;  // after a sign-up
    };
    const std::string failed = kLoginFailedPrefixText;
    // The texts differ between entries only for a duplicated e-mail: after the dialog the e-mail
    // from the refusal's data is placed in the text, after a sign-up the generic prefix plus the
    // code is shown. An unreachable getUserInfo counts as offline; an empty user id, a user name
    // with a slash or an empty user name gives the prefix plus "getUserInfo".
    const Case cases[] = {
        {"no reply", "", "", kOfflineText, kOfflineText},
        {"not json", "<html>", "", kOfflineText, kOfflineText},
        {"wrong password", Refused("USERUserLoginIncorrectUsernameOrPassword"), "", kInvalidUserText, kInvalidUserText},
        {"data error", Refused("USERUserLoginStartDataError"), "", kDataErrorPrefixText + kSupportEmailText,
         kDataErrorPrefixText + kSupportEmailText},
        {"duplicated e-mail",
         Refused("USERUserLoginStartFBNotFoundUserAndDuplicatedEmail", R"({"email":"dara@example.test"})"), "",
         "Your facebook e-maildara@example.test have been used with another nuv account. If that e-mail is yours, "
         "please login to that account and link to your facebook account later.",
         failed + "USERUserLoginStartFBNotFoundUserAndDuplicatedEmail"},
        {"other code", Refused("USERSomethingNew"), "", failed + "USERSomethingNew", failed + "USERSomethingNew"},
        {"user info unreachable", kAccepted, "", kOfflineText, kOfflineText},
        {"no user id", kAccepted, Info("", "dara"), failed + "getUserInfo", failed + "getUserInfo"},
        {"user name with a slash", kAccepted, Info("42", "../dara"), failed + "getUserInfo", failed + "getUserInfo"},
        {"empty user name", kAccepted, Info("42", ""), failed + "getUserInfo", failed + "getUserInfo"},
    };
    for (const Case& c : cases) {
        for (const bool fromDialog : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fromDialog ? " / dialog" : " / sign-up"));
            Fixture f;
            f.store.loginReply = c.loginReply;
            f.store.infoReply = c.infoReply;
            const FacebookSignInOutcome outcome = fromDialog
                ? f.signIn.CompleteLogin(kDevice, "fb-tok", f.user)
                : f.signIn.LoginWithFacebookToken(kDevice, "fb-tok", f.user);
            EXPECT_EQ(outcome.kind, FacebookSignInOutcome::Kind::Message);
            EXPECT_EQ(outcome.message, fromDialog ? c.completeMessage : c.tokenMessage);
            // Nothing is written, not even an empty transaction, and the device id is not saved.
            EXPECT_TRUE(f.users.transactions.empty());
            EXPECT_TRUE(f.users.columns.empty());
            EXPECT_TRUE(f.settings.values.empty());
        }
    }
}

TEST(FacebookSignIn, UnknownProviderUserIsOfferedASignUpFromTheProfile)
{
    struct Case {
        const char* name;
        std::string data;
        FacebookProfile expected;
    };
    // The user name is the profile's username when given, else first name, ".", last name (so
    // "Noe" and "Name" give "Noe.Name"); the display name is that same username when given, else
    // "name". A profile holding only a first name gives "Kim." and empty fields elsewhere.
    const Case cases[] = {
        {"with a user name",
         R"({"id":"1000","name":"Dara Demo","first_name":"Dara","last_name":"Demo","gender":"female",)"
         R"("birthday":"02/03/1990","email":"dara@example.test","username":"dara.d"})",
         {"1000", "dara.d", "dara@example.test", "Dara", "Demo", "dara.d", "female", "02/03/1990"}},
        {"without a user name",
         R"({"id":"1001","name":"Noe Name","first_name":"Noe","last_name":"Name","gender":"male",)"
         R"("birthday":"","email":"noe@example.test"})",
         {"1001", "Noe.Name", "noe@example.test", "Noe", "Name", "Noe Name", "male", ""}},
        {"a profile cut short", R"({"first_name":"Kim"})", {"", "Kim.", "", "Kim", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.store.loginReply = Refused("USERUserLoginStartFBNotFoundUser", c.data);
        const FacebookSignInOutcome outcome = f.signIn.CompleteLogin(kDevice, "fb-tok", f.user);
        EXPECT_EQ(outcome.kind, FacebookSignInOutcome::Kind::OfferSignUp);
        EXPECT_EQ(outcome.message,
                  "Facebook account ของคุณไม่เคยใช้งานกับระบบ ebook  คุณต้องการสร้างยูเซอร์ใหม่ด้วย "
                  "facebook ของคุณใช่มั้ย");
        const FacebookProfile& p = outcome.profile;
        // Comparing all eight fields as one vector shows every mismatch of a case in a single
        // failure.
        EXPECT_EQ((std::vector<std::string> {p.id, p.userName, p.email, p.firstName, p.lastName, p.displayName,
                                             p.gender, p.birthday}),
                  (std::vector<std::string> {c.expected.id, c.expected.userName, c.expected.email, c.expected.firstName,
                                             c.expected.lastName, c.expected.displayName, c.expected.gender,
                                             c.expected.birthday}));
        EXPECT_TRUE(f.users.columns.empty());
    }
}

// When the row write fails the outcome is a Message, the device id is not saved and the user is
// left with an empty token.
TEST(FacebookSignIn, FailedRowWriteLeavesNobodySignedIn)
{
    Fixture f;
    f.users.failWrites = true;
    f.store.loginReply = kAccepted;
    f.store.infoReply = Info("42", "dara");
    const FacebookSignInOutcome outcome = f.signIn.CompleteLogin(kDevice, "fb-tok", f.user);
    EXPECT_EQ(outcome.kind, FacebookSignInOutcome::Kind::Message);
    EXPECT_TRUE(f.settings.values.empty());
    EXPECT_EQ(f.user.Token, "");
}

}  // namespace
}  // namespace quillby
