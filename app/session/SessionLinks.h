#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "app/session/AccountMatch.h"
#include "app/session/Logout.h"

class QAction;
class QWidget;

namespace quillby {

class BackgroundWork;
class IMessageBoxes;
class ISignOutAreas;
class IUserRow;
class ISettingsStore;
class StoreClient;
class TaskPool;
class TGlobal;
class UiTasks;

// The session's commands joined to the main window: the Account menu's Logout and "Connect with
// Facebook", and the one sign-out that the synchronisation also asks for when the store rejects
// the token.
class SessionLinks final : public QObject, public ISignOut {
    Q_OBJECT
public:
    struct Services {
        StoreClient& store;
        IUserRow& users;
        ISettingsStore& settings;
        TGlobal& global;
        IMessageBoxes& messages;
    };

    // The main window's parts the session acts on.
    struct Window {
        QWidget& window;  // owns the session's messages; takes no input while the store answers
        ISignOutAreas& areas;
        BackgroundWork& work;
        QAction& logout;  // Logout1
        QAction& connectFacebook;  // fbconnect_menuitem
        std::function<void(bool visible)> setFacebookConnectVisible;
    };

    SessionLinks(Services services, Window window);
    ~SessionLinks() override;

    // "Connect with Facebook" over the store and the provider's window in its token-only mode.
    void AttachAccountMatch(StoreClient& store, std::function<void()> obtainToken);
    // The account match's store call runs on `pool`, seen by the close and the logout.
    void RunStoreCallsOn(TaskPool& pool);

    void SignOut() override { logout_->SignOut(); }
    // How long the Logout command waits for the store before it signs out without the answer.
    static constexpr int kLogoutAnswerWaitMs = 500;
    // The sign-in provider's last access token.
    std::string& FacebookToken() { return facebookToken_; }

private:
    void RunMatchCall(std::function<AccountMatchAnswer()> call, std::function<void(const AccountMatchAnswer&)> done);
    // The store's logout on the pool, answered within kLogoutAnswerWaitMs.
    void RunLogoutCall(const std::string& token, std::function<void(LogoutAnswer)> answered);

    // The store's logout as the sign-out sees it.
    class LogoutCall final : public ILogoutStore {
    public:
        explicit LogoutCall(SessionLinks& links) : links_(links) { }
        void UserLogout(const std::string& token, std::function<void(LogoutAnswer)> answered) override
        {
            links_.RunLogoutCall(token, std::move(answered));
        }

    private:
        SessionLinks& links_;
    };

    Window w_;
    LogoutCall store_;
    std::string facebookToken_;
    std::unique_ptr<Logout> logout_;
    Services services_;
    std::unique_ptr<StoreAccountMatch> matchStore_;
    std::unique_ptr<AccountMatch> match_;
    // Last: destroyed first, it waits for a running call that uses matchStore_.
    std::unique_ptr<UiTasks> tasks_;
};

}  // namespace quillby
