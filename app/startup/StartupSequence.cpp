/*
 * Runs start-up as a state machine over the stored sign-in. TimerStartTimer checks the device
 * identifier, decodes the token and user id with the device id and user name, loads the profile
 * columns, shows the main window minimised and disabled, then starts the store synchronisation.
 * Synchronised finishes the start-up from the synchronisation's callback, and a run counter drops
 * callbacks from replaced runs. Without a usable sign-in the login dialog is shown, and the
 * program ends if it closes unsigned. TimerCloseTimer either ends the program or restarts the
 * sequence after a logout.
 */
#include "app/startup/StartupSequence.h"

#include <cstdint>

#include "core/util/TextUtil.h"

namespace quillby {

bool IsValidIntegerText(const std::string& text)
{
    // Example: "123" and "-5" pass; "3000000000" fails because it exceeds 2147483647.
    return WholeNumber<std::int32_t>(text).has_value();
}

StartupSequence::StartupSequence(Services services, TGlobal& global, IStartupView& view, IStartupSteps& steps)
    : services_(services), global_(global), view_(view), steps_(steps)
{ }

bool StartupSequence::IsStoredSignIn(const std::string& encToken)
{
    // An empty column and "No Token" both mean nobody is signed in.
    return !encToken.empty() && encToken != kNoToken;
}

void StartupSequence::TimerStartTimer()
{
    state_ = State::Starting;
    view_.SetTimerStart(false);
    view_.SetTimerClose(false);
    view_.MinimiseMain();

    // A credential stored under another device identifier cannot be ours.
    const std::string deviceId = services_.device.DeviceId();
    // On a mismatch the token is overwritten before it is read below, so this run takes the login
    // branch.
    if (services_.settings.Get("nuv device id") != deviceId)
        services_.users.Set("enc_token", kNoToken);

    // Each run makes a new user object, replacing any left by an earlier run.
    global_.CurrentUser = std::make_unique<TUser>();
    global_.DeviceId = deviceId;
    TUser& user = *global_.CurrentUser;

    const std::string encToken = services_.users.Get("enc_token");
    if (!IsStoredSignIn(encToken)) {
        LoginBranch();
        Tail();
        return;
    }

    state_ = State::Restoring;
    user.UserName = services_.users.Get("user_name");
    user.DisplayName = services_.users.Get("display_name");
    std::string token;
    // The codec is keyed on the device id and the stored user name, so a changed user_name column
    // also makes decoding fail.
    if (!services_.credentials.Decode(encToken, deviceId, user.UserName, token)) {
        // A credential that does not read back means nobody is signed in. Mark it so, or the
        // check after the login dialog would take it for a new sign-in and loop.
        services_.users.Set("enc_token", kNoToken);
        LoginBranch();
        Tail();
        return;
    }
    user.Token = token;
    std::string userId;
    if (!services_.credentials.Decode(services_.users.Get("enc_user_id"), deviceId, user.UserName, userId))
        userId.clear();
    user.UserId = userId;

    if (!IsValidIntegerText(user.UserId)) {
        // The caller returns without Tail, so the close watch is not armed on this path.
        InvalidUserIdBranch();
        return;
    }

    user.FirstName = services_.users.Get("firstname");
    user.LastName = services_.users.Get("lastname");
    user.Gender = services_.users.Get("gender");
    // Keeps the date part: "1990-04-12 00:00:00" becomes "1990-04-12". A shorter text is kept
    // whole.
    user.Birthday = services_.users.Get("birthday").substr(0, 10);
    user.Email = services_.users.Get("email");
    user.MyBooksVersion = services_.users.Get("mybooks_version");

    view_.ShowMainMinimisedDisabled();
    view_.LayOutMain();
    view_.ClearWaitingShowOnSync();
    view_.SetBusyCursor(true);
    if (!view_.SplashShowing())
        view_.ShowWaiting();

    view_.SetProgress("Synchronizing...", true);
    // A close while the store is asked must end the program: the watch acts on it.
    view_.SetTimerClose(true);
    const int run = ++run_;
    steps_.RunStoreSync([this, run](bool signedOut) {
        // The state test also drops an answer arriving after a login or the end has taken over.
        if (run == run_ && state_ == State::Restoring)
            Synchronised(signedOut);
    });
}

void StartupSequence::Synchronised(bool signedOut)
{
    if (signedOut) {
        // The store refused the token: the next run finds "No Token" and shows the login.
        state_ = State::Starting;
        // The watch is disarmed before the restart, so a close in between does not run
        // TimerCloseTimer on top of the new run.
        view_.SetTimerClose(false);
        view_.SetTimerStart(true);
        return;
    }

    view_.SetProgress("Initializing...", false);
    steps_.SetUpShelf();
    view_.EnableMain();

    view_.SetProgress("Checking update...", false);
    view_.SetBusyCursor(false);
    if (view_.SplashShowing())
        view_.HideSplash();
    view_.HideWaiting();

    // The update check runs only after the splash and please-wait forms are hidden and the cursor
    // is reset.
    steps_.CheckForUpdate();
    view_.ShowFirstRunTip();

    const bool matched = services_.users.Get("is_facebook_matched") == "1";
    view_.SetFacebookConnectVisible(!matched);
    // CurrentUser may have been replaced by a nested run; refer to the current one.
    if (global_.CurrentUser)
        global_.CurrentUser->FacebookMatched = matched;

    state_ = State::Running;
    Tail();
}

const char* StartupSequence::StateName(State state)
{
    switch (state) {
    case State::Starting:
        return "starting";
    case State::Login:
        return "login";
    case State::Restoring:
        return "restoring";
    case State::Running:
        return "running";
    case State::Ended:
        return "ended";
    }
    // Reached only for a value cast outside the enumerators.
    return "?";
}

void StartupSequence::LoginBranch()
{
    state_ = State::Login;
    view_.HideSplash();
    view_.CloseMain();
    view_.ShowLoginModal();
    // A stored token after the dialog means a sign-in succeeded, so the sequence restarts itself
    // in a nested run. The caller's Tail still runs when that nested run returns.
    if (IsStoredSignIn(services_.users.Get("enc_token"))) {
        global_.QuitRequested = false;
        TimerStartTimer();
    } else {
        global_.QuitRequested = true;
        state_ = State::Ended;
        // The dialog closed without a sign-in, so the program ends.
        view_.CloseSplash();
    }
}

void StartupSequence::InvalidUserIdBranch()
{
    state_ = State::Login;
    view_.HideSplash();
    view_.CloseMain();
    view_.ShowLoginModal();
    // This ends the program even if the login dialog signed someone in.
    global_.QuitRequested = true;
    state_ = State::Ended;
    view_.CloseSplash();
}

void StartupSequence::Tail()
{
    if (view_.SplashShowing())
        view_.HideSplash();
    // Arming the watch lets the main window's close reach TimerCloseTimer.
    view_.SetTimerClose(true);
}

void StartupSequence::TimerCloseTimer()
{
    view_.SetTimerStart(false);
    view_.SetTimerClose(false);
    if (global_.QuitRequested) {
        state_ = State::Ended;
        view_.CloseSplash();
        return;
    }
    // A main window that is no longer showing after a logout restarts the start timer, so the
    // login appears again. The watch is re-armed in both cases.
    if (!view_.MainShowing())
        view_.SetTimerStart(true);
    view_.SetTimerClose(true);
}

}  // namespace quillby
