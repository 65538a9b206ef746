/*
 * Drives StartupSequence through its view and steps interfaces without real windows. RecordingView
 * turns each view call into a string and keeps the timer and visibility flags. ScriptedSteps
 * appends to that same log and answers the store synchronisation either at once or later through a
 * held callback. Each fixture test seeds the fake settings and user row, calls TimerStartTimer or
 * TimerCloseTimer, then compares the combined log, the timer flags, TGlobal and the sequence
 * state. SetUp must point the steps at the view's log before any run, because RunStoreSync writes
 * through that pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/startup/StartupSequence.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

using test::FakeCodec;
using test::FakeDevice;
using test::FakeSettings;
using test::FakeUserRow;

// Records what the sequence does to the windows, in order.
class RecordingView : public IStartupView {
public:
    // A single ordered log shared with ScriptedSteps, so expected vectors interleave view calls,
    // step calls and the progress captions, which are logged as their bare text.
    std::vector<std::string> events;
    // Start as at program launch: the splash up and the main window not shown; tests set
    // mainShowing by hand to stand for a main window closed after a logout.
    bool splashShowing = true;
    bool mainShowing = false;
    // The start timer begins armed and the close watch disarmed, so a test can see which of them
    // the sequence re-arms or arms.
    bool timerStart = true;
    bool timerClose = false;
    // Runs inside ShowLoginModal to play what the modal login leaves in the stores; left empty,
    // the login returns with nothing signed in.
    std::function<void()> onLogin;

    void SetTimerStart(bool on) override { timerStart = on; }
    void SetTimerClose(bool on) override { timerClose = on; }
    void MinimiseMain() override { }
    bool SplashShowing() override { return splashShowing; }
    void HideSplash() override { splashShowing = false; }
    void CloseSplash() override
    {
        splashShowing = false;
        events.push_back("CloseSplash");
    }
    void CloseMain() override
    {
        mainShowing = false;
        events.push_back("CloseMain");
    }
    bool MainShowing() override { return mainShowing; }
    // Calls onLogin before returning, so the sequence reads the stored sign-in as soon as the
    // modal call comes back, as with a blocking dialog.
    void ShowLoginModal() override
    {
        events.push_back("Login");
        if (onLogin)
            onLogin();
    }
    void ShowMainMinimisedDisabled() override
    {
        mainShowing = true;
        events.push_back("ShowMainDisabled");
    }
    void EnableMain() override { events.push_back("EnableMain"); }
    void LayOutMain() override { }
    void ClearWaitingShowOnSync() override { }
    void SetBusyCursor(bool) override { }
    void ShowWaiting() override { events.push_back("ShowWaiting"); }
    void HideWaiting() override { }
    // Only the caption is recorded; the flag is ignored, so the expected lists show captions such
    // as "Synchronizing..." in the order they were set.
    void SetProgress(const std::string& caption, bool) override { events.push_back(caption); }
    void SetFacebookConnectVisible(bool visible) override { events.push_back(visible ? "FbShown" : "FbHidden"); }
    void ShowFirstRunTip() override { events.push_back("Tip"); }
};

class ScriptedSteps : public IStartupSteps {
public:
    bool tokenRejected = false;
    bool holdAnswer = false;  // the store has not answered yet: the answer waits in `pending`
    // Holds the completion of a held synchronisation; a test calls it later to deliver the store's
    // answer as if it arrived afterwards.
    std::function<void(bool)> pending;
    // Null until SetUp points it at the view's log; RunStoreSync dereferences it unchecked.
    std::vector<std::string>* events = nullptr;
    // Logs "Sync" before answering, so "Sync" is the last event when the answer is held or when a
    // rejected token stops the run. A true argument to done means the token was rejected.
    void RunStoreSync(std::function<void(bool)> done) override
    {
        events->push_back("Sync");
        if (holdAnswer)
            pending = std::move(done);
        else
            done(tokenRejected);
    }
    void SetUpShelf() override { events->push_back("Shelf"); }
    void CheckForUpdate() override { events->push_back("Update"); }
};

class StartupSequenceTest : public ::testing::Test {
public:
    FakeSettings settings;
    FakeUserRow users;
    FakeDevice device;
    FakeCodec codec;
    TGlobal global;
    RecordingView view;
    ScriptedSteps steps;
    // Declared after every fake it is built from, so those members are already constructed when
    // the sequence receives them.
    StartupSequence sequence {{settings, users, device, codec}, global, view, steps};

    void SetUp() override { steps.events = &view.events; }

    // What a successful sign-in leaves behind.
    void StoreSignIn(const std::string& userName, const std::string& token, const std::string& userId)
    {
        // Encodes the token and user id with the fake codec under this device id and user name,
        // and stores the same device id in "nuv device id", so the sign-in decodes. Each failure
        // case below spoils exactly one of these pieces.
        users.columns["user_name"] = userName;
        users.columns["enc_token"] = codec.Encode(device.id, userName, token);
        users.columns["enc_user_id"] = codec.Encode(device.id, userName, userId);
        users.columns["firstname"] = "Ann";
        // Stored with a time part; the restore keeps only "1990-02-03", as checked in the sign-in
        // test.
        users.columns["birthday"] = "1990-02-03 00:00:00";
        users.columns["mybooks_version"] = "17";
        settings.values["nuv device id"] = device.id;
    }
};

// A token in the database without a stored device id does not hold. The token is reset to "No
// Token" and the login is shown; closing it without signing in raises the quit flag and ends the
// sequence. The current user and device id are still filled in.
TEST_F(StartupSequenceTest, FirstStartShowsLoginAndClosingItEndsTheProgram)
{
    users.columns["enc_token"] = "ENC:stale";  // a token in the database, but no "nuv device id"
    sequence.TimerStartTimer();

    EXPECT_EQ(users.columns["enc_token"], "No Token");
    EXPECT_EQ(view.events, (std::vector<std::string> {"CloseMain", "Login", "CloseSplash"}));
    EXPECT_TRUE(global.QuitRequested);
    EXPECT_EQ(sequence.CurrentState(), StartupSequence::State::Ended);
    ASSERT_TRUE(global.CurrentUser);
    EXPECT_EQ(global.DeviceId, device.id);
}

TEST_F(StartupSequenceTest, SignInReRunsTheSequenceWithCaptionsInOrder)
{
    // The login writes a valid sign-in, so the sequence runs again from the stored credentials
    // without a second login.
    view.onLogin = [this] { StoreSignIn("reader", "tok-123", "42"); };
    global.QuitRequested = true;  // the close handler of the hidden main window raised it
    sequence.TimerStartTimer();

    // Unlike the restored run, this one shows the please-wait form after the disabled main window.
    // Each caption comes just before the step it announces; the tip and the connect-button state
    // come last.
    const std::vector<std::string> expected = {
        "CloseMain",       "Login", "ShowMainDisabled", "ShowWaiting",        "Synchronizing...", "Sync",
        "Initializing...", "Shelf", "EnableMain",       "Checking update...", "Update",           "Tip",
        "FbShown"};
    EXPECT_EQ(view.events, expected);
    // A sign-in clears the quit flag raised earlier and arms the close watch, leaving the sequence
    // Running.
    EXPECT_FALSE(global.QuitRequested);
    EXPECT_TRUE(view.timerClose);
    EXPECT_EQ(sequence.CurrentState(), StartupSequence::State::Running);
    const TUser& user = *global.CurrentUser;
    EXPECT_EQ(user.UserName, "reader");
    EXPECT_EQ(user.Token, "tok-123");
    EXPECT_EQ(user.UserId, "42");
    EXPECT_EQ(user.Birthday, "1990-02-03");
    EXPECT_EQ(user.MyBooksVersion, "17");
}

// A sign-in that decodes skips the login entirely. An "is_facebook_matched" value of "1" sets
// FacebookMatched, and the run ends with "FbHidden".
TEST_F(StartupSequenceTest, StoredSignInIsRestoredWithoutLogin)
{
    StoreSignIn("reader", "tok-123", "42");
    users.columns["is_facebook_matched"] = "1";
    sequence.TimerStartTimer();

    EXPECT_EQ(view.events.front(), "ShowMainDisabled");
    EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "Login"), 0);
    // The splash still shows, so the please-wait form does not.
    EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "ShowWaiting"), 0);
    EXPECT_EQ(view.events.back(), "FbHidden");
    EXPECT_TRUE(global.CurrentUser->FacebookMatched);
    // The splash is hidden by the end of a restored run, while the close watch is left armed.
    EXPECT_FALSE(view.splashShowing);
    EXPECT_TRUE(view.timerClose);
}

TEST_F(StartupSequenceTest, CredentialsThatDoNotHoldShowTheLogin)
{
    // Each case takes a valid sign-in and breaks one piece of it: the device id, the token's text,
    // or the user name it was encoded under. Every case ends in the login, closed without signing
    // in.
    struct Case {
        const char* name;
        std::function<void(StartupSequenceTest&)> spoil;
        bool tokenBecomesNoToken;
    };
    const std::vector<Case> cases = {
        {"changed device id",
         [](StartupSequenceTest& t) { t.settings.values["nuv device id"] = "ffffffffffffffffffffffffffffffff"; }, true},
        {"missing device id", [](StartupSequenceTest& t) { t.settings.values.erase("nuv device id"); }, true},
        {"corrupt token", [](StartupSequenceTest& t) { t.users.columns["enc_token"] = "NOT-HEX"; }, true},
        {"token of another user", [](StartupSequenceTest& t) { t.users.columns["user_name"] = "someone"; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stores are reset by assignment, so the objects the fixture gave the sequence are
        // still the ones it sees. The view's flags are not reset between cases; only its log is
        // cleared.
        FakeSettings freshSettings;
        settings = freshSettings;
        users = FakeUserRow();
        view.events.clear();
        StoreSignIn("reader", "tok", "42");
        c.spoil(*this);
        sequence.TimerStartTimer();
        EXPECT_EQ(view.events, (std::vector<std::string> {"CloseMain", "Login", "CloseSplash"}));
        if (c.tokenBecomesNoToken) {
            EXPECT_EQ(users.columns["enc_token"], "No Token");
        }
    }
}

// "4x2" fails IsValidIntegerText, so the restore falls back to the login. The valid id written
// during that login does not rescue the run: it still ends and raises the quit flag.
TEST_F(StartupSequenceTest, UserIdThatIsNoNumberEndsTheProgramAfterTheLogin)
{
    StoreSignIn("reader", "tok", "4x2");
    view.onLogin = [this] { StoreSignIn("reader", "tok", "42"); };
    sequence.TimerStartTimer();
    EXPECT_EQ(view.events, (std::vector<std::string> {"CloseMain", "Login", "CloseSplash"}));
    EXPECT_TRUE(global.QuitRequested);
}

// A rejected token re-arms the start timer and stops right after the request. The close watch is
// not armed and the main window is not enabled.
TEST_F(StartupSequenceTest, RejectedTokenReArmsTheStartTimer)
{
    StoreSignIn("reader", "tok", "42");
    steps.tokenRejected = true;
    view.timerStart = false;
    sequence.TimerStartTimer();
    EXPECT_TRUE(view.timerStart);
    EXPECT_FALSE(view.timerClose);
    EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "EnableMain"), 0);
    EXPECT_EQ(view.events.back(), "Sync");
}

// The sequence does not block on the store: it stops at the request with the close watch armed,
// and goes on from the answer's hand-over.
TEST_F(StartupSequenceTest, WaitsForTheSynchronisationWithTheCloseWatchArmed)
{
    // With the answer held, the run stops at "Sync" in state Restoring, with the close watch
    // already armed.
    StoreSignIn("reader", "tok", "42");
    steps.holdAnswer = true;
    sequence.TimerStartTimer();
    EXPECT_EQ(view.events.back(), "Sync");
    EXPECT_EQ(sequence.CurrentState(), StartupSequence::State::Restoring);
    EXPECT_TRUE(view.timerClose);
    ASSERT_TRUE(steps.pending);

    // std::exchange takes the callback and empties pending, so a later run's request is visible as
    // a fresh callback.
    std::function<void(bool)> answer = std::exchange(steps.pending, nullptr);
    answer(false);
    EXPECT_EQ(sequence.CurrentState(), StartupSequence::State::Running);
    EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "EnableMain"), 1);

    // An answer to a run that a later run replaced changes nothing.
    sequence.TimerStartTimer();
    // The completion of the first of two runs; the second run then replaces it, and delivering the
    // stale answer must leave both the log and the Restoring state untouched.
    std::function<void(bool)> stale = std::exchange(steps.pending, nullptr);
    sequence.TimerStartTimer();
    const std::vector<std::string> before = view.events;
    stale(false);
    EXPECT_EQ(view.events, before);
    EXPECT_EQ(sequence.CurrentState(), StartupSequence::State::Restoring);
}

// Three cases. With the quit flag up, only the splash closes. With no quit and the main window
// gone, as after a logout, both timers are re-armed to start the login. With the main window still
// showing, nothing changes and nothing is logged.
TEST_F(StartupSequenceTest, CloseTimerEndsOnQuitOrStartsLoginAfterLogout)
{
    global.QuitRequested = true;
    sequence.TimerCloseTimer();
    EXPECT_EQ(view.events, (std::vector<std::string> {"CloseSplash"}));

    view.events.clear();
    global.QuitRequested = false;
    view.mainShowing = false;  // closed after a logout
    sequence.TimerCloseTimer();
    EXPECT_TRUE(view.timerStart);
    EXPECT_TRUE(view.timerClose);

    view.timerStart = false;
    view.mainShowing = true;
    sequence.TimerCloseTimer();
    EXPECT_FALSE(view.timerStart);
    EXPECT_TRUE(view.timerClose);
    EXPECT_TRUE(view.events.empty());
}

// A leading sign is accepted. The empty string, a lone sign and an embedded letter are rejected,
// and so is 99999999999, which is past the 32-bit maximum of 2147483647.
TEST(IsValidIntegerText, FollowsIntegerParsing)
{
    EXPECT_TRUE(IsValidIntegerText("42"));
    EXPECT_TRUE(IsValidIntegerText("-7"));
    EXPECT_TRUE(IsValidIntegerText("+7"));
    EXPECT_FALSE(IsValidIntegerText(""));
    EXPECT_FALSE(IsValidIntegerText("4x2"));
    EXPECT_FALSE(IsValidIntegerText("-"));
    EXPECT_FALSE(IsValidIntegerText("99999999999"));
}

}  // namespace
}  // namespace quillby

#include "app/startup/SplashForm.h"

namespace quillby {
namespace {

// A missing "selectedLanguage" selects index 0, overriding the earlier 7, and writes "0" back. A
// stored "1" is applied and left as it was.
TEST(SplashLanguage, MissingValueMeansThaiAndIsWritten)
{
    test::FakeSettings settings;
    test::FakeLanguage language;
    language.index = 7;
    TSplashForm::SettingLanguage(settings, language);
    EXPECT_EQ(language.index, 0);
    EXPECT_EQ(settings.values["selectedLanguage"], "0");

    settings.values["selectedLanguage"] = "1";
    TSplashForm::SettingLanguage(settings, language);
    EXPECT_EQ(language.index, 1);
    EXPECT_EQ(settings.values["selectedLanguage"], "1");
}

}  // namespace
}  // namespace quillby
