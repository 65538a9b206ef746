#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "app/account/AccountMatch.h"
#include "app/session/FrameSignOut.h"
#include "app/session/Logout.h"

namespace quillby {

class IMessageBoxes;
class IUserRow;
class ISettingsStore;
class StoreClient;
class TFormMain;
class TGlobal;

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

    SessionLinks(Services services, TFormMain& main);
    ~SessionLinks() override;

    // Connects the menu items that exist by their object names.
    void Attach();
    // "Connect with Facebook" over the store and the provider's window in its token-only mode.
    void AttachAccountMatch(StoreClient& store, std::function<void()> obtainToken);

    void SignOut() override { logout_->SignOut(); }
    Logout& SignOutRoutine() { return *logout_; }
    FrameSignOut& Areas() { return areas_; }
    // The sign-in provider's last access token.
    std::string& FacebookToken() { return facebookToken_; }

private:
    TFormMain& main_;
    StoreLogoutClient store_;
    FrameSignOut areas_;
    std::string facebookToken_;
    std::unique_ptr<Logout> logout_;
    Services services_;
    std::unique_ptr<StoreAccountMatch> matchStore_;
    std::unique_ptr<AccountMatch> match_;
};

}  // namespace quillby
