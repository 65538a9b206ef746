#pragma once

#include <functional>
#include <string>

#include "app/seams/AppServices.h"
#include "core/state/Global.h"

namespace quillby {

// What the start-up sequence does to the windows. The splash form implements it; tests record it.
class IStartupView {
public:
    virtual ~IStartupView() = default;
    virtual void SetTimerStart(bool enabled) = 0;
    virtual void SetTimerClose(bool enabled) = 0;
    virtual void MinimiseMain() = 0;
    virtual bool SplashShowing() = 0;
    virtual void HideSplash() = 0;
    virtual void CloseSplash() = 0;  // ends the program
    virtual void CloseMain() = 0;  // runs the main window's close handler
    virtual bool MainShowing() = 0;
    virtual void ShowLoginModal() = 0;  // returns when the dialog has closed
    virtual void ShowMainMinimisedDisabled() = 0;
    virtual void EnableMain() = 0;
    virtual void LayOutMain() = 0;  // TFormMain.FormResize
    virtual void ClearWaitingShowOnSync() = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    virtual void ShowWaiting() = 0;
    virtual void HideWaiting() = 0;
    // The progress caption, and which line of the please-wait form shows (sync or init).
    virtual void SetProgress(const std::string& caption, bool synchronising) = 0;
    virtual void SetFacebookConnectVisible(bool visible) = 0;
    virtual void ShowFirstRunTip() = 0;
};

// Steps that belong to the main window's areas, which the start-up sequence drives.
class IStartupSteps {
public:
    virtual ~IStartupSteps() = default;
    // Starts the synchronisation; the window keeps painting while it runs. `done` runs later on
    // this thread with true when the store rejected the token (the user has been signed out and
    // TGlobal.ReloginNeeded set); it never runs when the close or the logout broke the run off.
    virtual void RunStoreSync(std::function<void(bool signedOut)> done) = 0;
    virtual void SetUpShelf() = 0;
    virtual void CheckForUpdate() = 0;
};

// For the sequence's own tests: a synchronisation that answers at once, and nothing else.
class NoStartupSteps final : public IStartupSteps {
public:
    void RunStoreSync(std::function<void(bool signedOut)> done) override { done(false); }
    void SetUpShelf() override { }
    void CheckForUpdate() override { }
};

// The splash form's two timers as an explicit state machine: TimerStartTimer restores the
// signed-in user or shows the login, then synchronises, builds the shelf and checks for an
// update; TimerCloseTimer ends the program on the quit flag or starts the login again after a
// logout. The sequence waits for the synchronisation's answer without blocking: it goes on from
// the answer's hand-over, and the close watch is armed meanwhile so a close ends the program.
class StartupSequence {
public:
    enum class State { Starting, Login, Restoring, Running, Ended };

    struct Services {
        ISettingsStore& settings;
        IUserRow& users;
        IDeviceIdentity& device;
        ICredentialCodec& credentials;
    };

    StartupSequence(Services services, TGlobal& global, IStartupView& view, IStartupSteps& steps);

    void TimerStartTimer();
    void TimerCloseTimer();

    State CurrentState() const { return state_; }
    // "starting", "login", "restoring", "running", "ended".
    static const char* StateName(State state);

    static constexpr const char* kNoToken = "No Token";
    static bool IsStoredSignIn(const std::string& encToken);

private:
    void LoginBranch();
    void InvalidUserIdBranch();
    // Steps 11 on, once the synchronisation has answered.
    void Synchronised(bool signedOut);
    void Tail();

    Services services_;
    TGlobal& global_;
    IStartupView& view_;
    IStartupSteps& steps_;
    State state_ = State::Starting;
    // Counts the runs, so the answer to a run that a later one replaced is dropped.
    int run_ = 0;
};

// "A valid integer text": optional sign and decimal digits that fit 32 bits.
bool IsValidIntegerText(const std::string& text);

}  // namespace quillby
