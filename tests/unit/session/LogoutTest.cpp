#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/session/Logout.h"
#include "app/session/SignOutAreas.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

using Log = std::vector<std::string>;

class RecordingAreas final : public ISignOutAreas {
public:
    explicit RecordingAreas(Log& log) : log_(log) { }
    bool pdfShowing = false;
    bool waitFinishes = true;
    std::function<void()> duringWait;  // what the background work does while it is waited for
    std::vector<std::function<void()>> later;

    bool LeavePdfScreen() override
    {
        log_.push_back(pdfShowing ? "leave pdf" : "pdf not shown");
        return pdfShowing;
    }
    void SetBusyCursor(bool busy) override { log_.push_back(busy ? "cursor busy" : "cursor normal"); }
    void StopSyncTimer() override { log_.push_back("stop sync timer"); }
    void EmptyCollectionMenus() override { log_.push_back("empty collection menus"); }
    void EmptyBookList() override { log_.push_back("empty book list"); }
    void HideCoverViews() override { log_.push_back("hide cover views"); }
    void ForgetArchiveMigrationAsked() override { log_.push_back("forget archive offer"); }
    void StopTaskTimers() override { log_.push_back("stop task timers"); }
    void EmptyDownloadQueue() override { log_.push_back("empty download queue"); }
    void EmptySearchBox() override { log_.push_back("empty search box"); }
    void BreakOffTransfers() override { log_.push_back("break off transfers"); }
    bool WaitForBackgroundWork(std::chrono::milliseconds limit) override
    {
        log_.push_back("wait " + std::to_string(limit.count()));
        if (duringWait)
            duringWait();
        return waitFinishes;
    }
    void CloseMainWindow() override { log_.push_back("close main window"); }
    void Later(std::function<void()> step) override
    {
        log_.push_back("later");
        later.push_back(std::move(step));
    }

private:
    Log& log_;
};

class RecordingStore final : public ILogoutStore {
public:
    explicit RecordingStore(Log& log) : log_(log) { }
    // The store's answer, handed over at once unless `held`.
    LogoutAnswer answer = LogoutAnswer::Done;
    bool held = false;
    std::function<void(LogoutAnswer)> pending;
    void UserLogout(const std::string& token, std::function<void(LogoutAnswer)> answered) override
    {
        log_.push_back("store logout " + token);
        if (held)
            pending = std::move(answered);
        else
            answered(answer);
    }

private:
    Log& log_;
};

// The signed-in user's row as a sign-in leaves it.
struct SignedIn {
    Log log;
    RecordingAreas areas {log};
    RecordingStore store {log};
    test::FakeUserRow users;
    test::FakeMessages messages;
    TGlobal global;
    std::string facebookToken = "provider-token";
    Logout logout {{store, users, global, areas, messages, facebookToken}, std::chrono::milliseconds(250)};

    SignedIn()
    {
        global.CurrentUser = std::make_unique<TUser>();
        global.CurrentUser->Token = "tok-1";
        global.QuitRequested = true;
        users.columns = {{"enc_token", "ENC:abc"},  {"enc_user_id", "ENC:42"}, {"user_name", "dara"},
                         {"mybooks_version", "17"}, {"display_name", "Dara"},  {"is_facebook_matched", "1"}};
    }
};

// The local sign-out's steps, in the order the window must take them: what could start new
// work stops before the wait, and the window closes last.
const Log kLocalSignOut = {
    "stop sync timer",   "empty collection menus", "empty book list",  "hide cover views",    "forget archive offer",
    "stop task timers",  "empty download queue",   "empty search box", "break off transfers", "wait 250",
    "close main window",
};

Log Concat(Log head, const Log& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

void ExpectSignedOutRow(test::FakeUserRow& users)
{
    EXPECT_EQ(users.Get("enc_token"), "No Token");
    EXPECT_EQ(users.Get("mybooks_version"), "0");
    EXPECT_EQ(users.Get("user_name"), "");
    EXPECT_EQ(users.Get("enc_user_id"), "");
    // The profile columns stay for the next sign-in of the same user.
    EXPECT_EQ(users.Get("display_name"), "Dara");
}

TEST(Logout, CommandSignsOutInOrderAndLeavesTheRowSignedOut)
{
    for (const bool pdfShowing : {false, true}) {
        SCOPED_TRACE(pdfShowing ? "from the page-image screen" : "from the shelf");
        SignedIn s;
        s.areas.pdfShowing = pdfShowing;
        s.logout.ButtonLogoutClick();

        const Log head = {pdfShowing ? "leave pdf" : "pdf not shown", "cursor busy", "store logout tok-1"};
        EXPECT_EQ(s.log, Concat(head, kLocalSignOut));
        ExpectSignedOutRow(s.users);
        EXPECT_TRUE(s.global.ReloginNeeded);
        EXPECT_FALSE(s.global.QuitRequested);
        EXPECT_EQ(s.facebookToken, "");
        EXPECT_TRUE(s.messages.shown.empty());
    }
}

TEST(Logout, StoreUnreachableShowsLogoutFailAndKeepsTheSignIn)
{
    SignedIn s;
    s.store.answer = LogoutAnswer::Failed;
    s.logout.Run();

    EXPECT_EQ(s.log, (Log {"cursor busy", "store logout tok-1", "cursor normal"}));
    EXPECT_EQ(s.messages.shown, (std::vector<std::string> {"Logout fail."}));
    EXPECT_EQ(s.users.Get("enc_token"), "ENC:abc");
    EXPECT_EQ(s.users.Get("mybooks_version"), "17");
    EXPECT_FALSE(s.global.ReloginNeeded);
    EXPECT_EQ(s.facebookToken, "provider-token");
}

// A rejected token signs out whatever the store answers the logout; the credential goes at once,
// the window's part waits until the hand-over that asked for it has returned.
TEST(Logout, RejectedTokenSignsOutWhateverTheStoreAnswers)
{
    for (const LogoutAnswer answer : {LogoutAnswer::Done, LogoutAnswer::Failed, LogoutAnswer::NoAnswer}) {
        SCOPED_TRACE(static_cast<int>(answer));
        SignedIn s;
        s.store.answer = answer;
        s.logout.SignOut();

        EXPECT_EQ(s.log, (Log {"store logout tok-1", "later"}));
        ExpectSignedOutRow(s.users);
        EXPECT_TRUE(s.global.ReloginNeeded);
        EXPECT_TRUE(s.messages.shown.empty());

        ASSERT_EQ(s.areas.later.size(), 1u);
        s.log.clear();
        s.areas.later.front()();
        EXPECT_EQ(s.log, kLocalSignOut);
        ExpectSignedOutRow(s.users);
        EXPECT_EQ(s.facebookToken, "");
    }
}

// A store that does not answer soon does not hold the user: the sign-out goes on without it, and
// a second click while the store is asked starts no second logout.
TEST(Logout, StoreThatDoesNotAnswerStillSignsOut)
{
    SignedIn s;
    s.store.held = true;
    s.logout.ButtonLogoutClick();
    s.logout.ButtonLogoutClick();
    EXPECT_EQ(s.log, (Log {"pdf not shown", "cursor busy", "store logout tok-1", "pdf not shown"}));
    EXPECT_EQ(s.users.Get("enc_token"), "ENC:abc");  // nothing decided yet

    ASSERT_TRUE(s.store.pending);
    s.log.clear();
    s.store.pending(LogoutAnswer::NoAnswer);
    EXPECT_EQ(s.log, kLocalSignOut);
    ExpectSignedOutRow(s.users);
    EXPECT_TRUE(s.messages.shown.empty());
}

// A synchronisation that commits while the sign-out waits for it stores its library version: the
// signed-out row must not hand that version to the next user.
TEST(Logout, AVersionStoredDuringTheWaitDoesNotSurvive)
{
    SignedIn s;
    s.areas.duringWait = [&s] { s.users.Set("mybooks_version", "v9"); };
    s.logout.Run();
    ExpectSignedOutRow(s.users);
}

TEST(Logout, CredentialIsClearedEvenWhenTheRowCannotBeWrittenInOneGo)
{
    SignedIn s;
    s.users.failWrites = true;
    s.logout.SignOut();
    EXPECT_EQ(s.users.Get("enc_token"), "No Token");
}

TEST(Logout, SignsOutWithoutAUserInMemory)
{
    SignedIn s;
    s.global.CurrentUser.reset();
    s.logout.Run();
    EXPECT_EQ(s.log.at(1), "store logout ");
    ExpectSignedOutRow(s.users);
}

}  // namespace
}  // namespace quillby
