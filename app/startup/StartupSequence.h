#pragma once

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

// Steps that belong to the main window's later areas; they do nothing until those exist.
class IStartupSteps {
public:
    virtual ~IStartupSteps() = default;
    // True when the store rejected the token: the user has been signed out and
    // TGlobal.ReloginNeeded set.
    virtual bool RunStoreSync() = 0;
    virtual void SetUpShelf() = 0;
    virtual void CheckForUpdate() = 0;
};

class NoStartupSteps final : public IStartupSteps {
public:
    bool RunStoreSync() override { return false; }
    void SetUpShelf() override { }
    void CheckForUpdate() override { }
};

// The splash form's two timers as an explicit state machine: TimerStartTimer restores the
// signed-in user or shows the login, then synchronises, builds the shelf and checks for an
// update; TimerCloseTimer ends the program on the quit flag or starts the login again after a
// logout.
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
    void Tail();

    Services services_;
    TGlobal& global_;
    IStartupView& view_;
    IStartupSteps& steps_;
    State state_ = State::Starting;
};

// "A valid integer text": optional sign and decimal digits that fit 32 bits.
bool IsValidIntegerText(const std::string& text);

}  // namespace quillby
