/*
 * These tests drive AccountMatch::MatchAccountWithFacebook through recording versions of its
 * store, user row, message boxes and menu callback, and check each outcome a store reply can lead
 * to. A Fixture wires one AccountMatch to a window callback that notes the token it found and then
 * swaps in tokenFromWindow, so the tests can check that the earlier token is cleared before the
 * window runs. Each reply case checks the one store call, the user's matched flag, the saved
 * column, the menu visibility and the single box shown. Two further tests cover a deferred store
 * call and a window that yields no token.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/session/AccountMatch.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

// Records each call as one space-joined string, "token appId facebookToken", and returns whatever
// reply the test set, so a test can check both what was sent and how many calls were made.
class FakeMatchStore final : public IAccountMatchStore {
public:
    std::string reply;
    std::vector<std::string> calls;
    std::string UserMatchUserToFB(const std::string& token, const std::string& appId,
                                  const std::string& facebookToken) override
    {
        calls.push_back(token + " " + appId + " " + facebookToken);
        return reply;
    }
};

// Records the box with its caption and icon.
class BoxRecorder final : public test::FakeMessages {
public:
    // One shown box; Warning calls have no caption and are kept with an empty one, so every case
    // compares caption, text and icon the same way.
    struct Box {
        std::string caption;
        std::string text;
        MessageIcon icon;
    };
    std::vector<Box> boxes;
    void Warning(QWidget*, const QString& text) override
    {
        boxes.push_back({"", text.toStdString(), MessageIcon::Warning});
    }
    void Message(QWidget*, const QString& caption, const QString& text, MessageIcon icon) override
    {
        boxes.push_back({caption.toStdString(), text.toStdString(), icon});
    }
};

// The parts are declared before match, so they are already built when match takes them; moving
// match above them would hand it unconstructed members.
struct Fixture {
    FakeMatchStore store;
    test::FakeUserRow users;
    TGlobal global;
    BoxRecorder messages;
    std::string facebookToken = "earlier-token";
    std::string tokenFromWindow = "fb-new";
    std::string tokenSeenByWindow;
    std::vector<bool> menuVisible;
    // The lambdas capture this, so a Fixture must stay where it was built; copying or moving it
    // would leave them pointing at the old object.
    AccountMatch match {{store, users, global, messages,
                         [this] {
                             // Noting the token before overwriting it is what lets a test see
                             // whether the earlier "earlier-token" was cleared before the window
                             // ran.
                             tokenSeenByWindow = facebookToken;
                             facebookToken = tokenFromWindow;
                         },
                         facebookToken, [this](bool visible) { menuVisible.push_back(visible); }}};

    // The store call carries the current user's token first, "store-tok" here; the column starts
    // as "unchanged" so a test can tell a column that was never written from one written as "0".
    Fixture()
    {
        global.CurrentUser = std::make_unique<TUser>();
        global.CurrentUser->Token = "store-tok";
        users.columns["is_facebook_matched"] = "unchanged";
    }
};

// The confirmation text expected both for a fresh match and for an account the store reports as
// already matched.
const std::string kMatchedText = "Account ของคุณได้ทำการเชื่อมต่อกับ facebook เรียบร้อย ต่อไปนี้คุณสามารถล็อกอินด้วย facebook ได้แล้ว";

TEST(AccountMatch, ReplyRowsSetTheMatchedStateAndTheirBox)
{
    struct Case {
        const char* name;
        std::string reply;
        bool matched;
        std::string caption;
        std::string text;
        MessageIcon icon;
    };
    // Two replies leave the account matched (success, already matched) and two leave it unmatched;
    // an unknown failure code falls to the generic English text.
    const Case cases[] = {
        {"success", R"({"status":{"success":"True","message":""}})", true, "", kMatchedText, MessageIcon::Information},
        {"already matched", R"({"status":{"success":"False","message":"USERuserMatchUserToFBUserIsAlreadyMatch"}})",
         true, "เชื่อมต่อกับ Facebook สำเร็จแล้ว", kMatchedText, MessageIcon::Warning},
        {"taken by another account",
         R"({"status":{"success":"False","message":"USERuserMatchUserToFBDuplicateFacebookId"}})", false,
         "เชื่อมต่อกับ Facebook ผิดพลาด", "Facebook อันนี้ถูกลงทะเบียนกับ Account อื่นแล้ว", MessageIcon::Warning},
        {"anything else", R"({"status":{"success":"False","message":"USERuserMatchUserToFBInvalidToken"}})", false,
         "เชื่อมต่อกับ Facebook ผิดพลาด", "Something went wrong with Facebook, Please try again later.",
         MessageIcon::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // The flag starts as the opposite of the expected result, so a pass shows the code wrote
        // it rather than leaving it alone.
        f.global.CurrentUser->FacebookMatched = !c.matched;
        f.store.reply = c.reply;
        f.match.MatchAccountWithFacebook();

        // The window started with no token, and the store got the new one.
        EXPECT_EQ(f.tokenSeenByWindow, "");
        EXPECT_EQ(f.store.calls, (std::vector<std::string> {"store-tok ZVR fb-new"}));
        EXPECT_EQ(f.global.CurrentUser->FacebookMatched, c.matched);
        // The menu is told once, with the inverse of the result: a success gives {false} and a
        // refusal gives {true}.
        EXPECT_EQ(f.menuVisible, (std::vector<bool> {!c.matched}));
        // The column is saved as the string "1" or "0", written in every readable-reply case.
        EXPECT_EQ(f.users.Get("is_facebook_matched"), c.matched ? "1" : "0");
        ASSERT_EQ(f.messages.boxes.size(), 1u);
        EXPECT_EQ(f.messages.boxes[0].caption, c.caption);
        EXPECT_EQ(f.messages.boxes[0].text, c.text);
        EXPECT_EQ(f.messages.boxes[0].icon, c.icon);
    }
}

TEST(AccountMatch, UnreadableReplyShowsOfflineAndKeepsTheState)
{
    // An empty body, text that is not JSON, a status without a message and a body without a status
    // are all treated alike as unreadable.
    for (const char* reply : {"", "not json", R"({"status":{"success":"True"}})", R"({"data":{}})"}) {
        SCOPED_TRACE(reply);
        Fixture f;
        // The user starts matched, so the check below shows an unreadable reply does not clear the
        // flag.
        f.global.CurrentUser->FacebookMatched = true;
        f.store.reply = reply;
        f.match.MatchAccountWithFacebook();
        ASSERT_EQ(f.messages.boxes.size(), 1u);
        // The "\r" splits the box text into its English and its Thai line.
        EXPECT_EQ(f.messages.boxes[0].text, "Internet connection appear to be offline.\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้");
        EXPECT_EQ(f.messages.boxes[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(f.global.CurrentUser->FacebookMatched);
        EXPECT_TRUE(f.menuVisible.empty());
        // Neither the menu nor the saved column is touched when the reply cannot be read.
        EXPECT_EQ(f.users.Get("is_facebook_matched"), "unchanged");
    }
}

// In the program the store call runs on the pool and its reply comes back later, or never when
// the match was broken off (a logout or close meanwhile).
TEST(AccountMatch, TheReplyChangesTheStateOnlyWhenItIsHandedBack)
{
    for (const bool handedBack : {true, false}) {
        SCOPED_TRACE(handedBack ? "handed back" : "dropped");
        Fixture f;
        std::function<AccountMatchAnswer()> pendingCall;
        std::function<void(const AccountMatchAnswer&)> pendingDone;
        // A second AccountMatch built from the fixture's parts, with nullptr in one slot and a
        // runner that only stores the call and its completion, so the test decides when each of
        // them runs.
        AccountMatch match {
            {f.store, f.users, f.global, f.messages, [&f] { f.facebookToken = f.tokenFromWindow; }, f.facebookToken,
             [&f](bool visible) { f.menuVisible.push_back(visible); }, nullptr,
             [&](std::function<AccountMatchAnswer()> call, std::function<void(const AccountMatchAnswer&)> done) {
                 pendingCall = std::move(call);
                 pendingDone = std::move(done);
             }}};
        f.store.reply = R"({"status":{"success":"True","message":""}})";
        match.MatchAccountWithFacebook();
        // MatchAccountWithFacebook must have handed its work to the runner instead of calling the
        // store itself.
        ASSERT_TRUE(pendingCall);
        EXPECT_TRUE(f.store.calls.empty());
        // Running the call reaches the store but shows no box and writes nothing; only the
        // completion applies the answer.
        const AccountMatchAnswer answer = pendingCall();
        EXPECT_EQ(f.store.calls, (std::vector<std::string> {"store-tok ZVR fb-new"}));
        EXPECT_TRUE(f.messages.boxes.empty());
        EXPECT_EQ(f.users.Get("is_facebook_matched"), "unchanged");
        // Skipping the completion models a reply that is dropped.
        if (handedBack)
            pendingDone(answer);
        EXPECT_EQ(f.messages.boxes.size(), handedBack ? 1u : 0u);
        EXPECT_EQ(f.users.Get("is_facebook_matched"), handedBack ? "1" : "unchanged");
        EXPECT_EQ(f.global.CurrentUser->FacebookMatched, handedBack);
        // With the success reply a handed-back answer hides the menu, {false}; a dropped one
        // leaves it untouched.
        EXPECT_EQ(f.menuVisible, handedBack ? std::vector<bool> {false} : std::vector<bool> {});
    }
}

TEST(AccountMatch, ClosedWindowSendsNothingAndShowsNothing)
{
    Fixture f;
    // An empty token from the window is taken as the window being closed.
    f.tokenFromWindow = "";
    f.match.MatchAccountWithFacebook();
    EXPECT_EQ(f.tokenSeenByWindow, "");
    EXPECT_TRUE(f.store.calls.empty());
    EXPECT_TRUE(f.messages.boxes.empty());
    EXPECT_TRUE(f.menuVisible.empty());
    // The earlier token is gone, so a later match cannot use it.
    EXPECT_EQ(f.facebookToken, "");
}

}  // namespace
}  // namespace quillby
