#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "app/seams/AppServices.h"
#include "app/sync/SyncPorts.h"
#include "core/state/Global.h"

class QWidget;

namespace quillby {

class IMessageBoxes;
class ISignOutAreas;

// How the store's logout went, as the sign-out sees it (the reply is not read).
enum class LogoutAnswer {
    Done,  // the request went through
    Failed,  // the request could not be made
    NoAnswer,  // the store did not answer within the short wait the sign-out gives it
};

// The store's logout: `answered` runs later on the user-interface thread, once.
class ILogoutStore {
public:
    virtual ~ILogoutStore() = default;
    virtual void UserLogout(const std::string& token, std::function<void(LogoutAnswer)> answered) = 0;
};

// The one sign-out of the program: the Logout command and the synchronisation's invalid token
// both end here. It clears what the program keeps for the signed-in user, stops the background
// work, waits for it within a bound and closes the main window, after which the login shows.
class Logout final : public ISignOut {
public:
    struct Services {
        ILogoutStore& store;
        IUserRow& users;
        TGlobal& global;
        ISignOutAreas& areas;
        IMessageBoxes& messages;
        // The last access token of the sign-in provider; a later account match must not reuse it.
        std::string& facebookToken;
        QWidget* messageOwner = nullptr;
    };

    static constexpr std::chrono::milliseconds kWaitLimit {30000};

    explicit Logout(Services services, std::chrono::milliseconds waitLimit = kWaitLimit)
        : services_(services), waitLimit_(waitLimit)
    { }

    // The Account menu's Logout (and the page-image screen's logout button).
    void ButtonLogoutClick();
    // The store logout, then the local sign-out; "Logout fail." and nothing changed when the
    // request could not be made. A store that does not answer soon does not hold the user: the
    // sign-out goes on without its answer.
    void Run();
    // The store rejected the token: the credential is cleared at once whatever the store answers
    // a logout, and the rest of the sign-out runs once the current hand-over has returned.
    void SignOut() override;

private:
    void ClearCredential();
    void SignOutLocally();

    Services services_;
    std::chrono::milliseconds waitLimit_;
    bool loggingOut_ = false;  // a Logout command waits for the store's answer
};

}  // namespace quillby
