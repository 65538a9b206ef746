#pragma once

#include <functional>
#include <string>

#include <QString>

#include "app/seams/MessageBoxes.h"
#include "core/state/Global.h"

class QWidget;

namespace quillby {

class IUserRow;
class StoreClient;

// The store's account match as the menu command sees it: the raw reply, "" on any failure.
class IAccountMatchStore {
public:
    virtual ~IAccountMatchStore() = default;
    virtual std::string UserMatchUserToFB(const std::string& token, const std::string& appId,
                                          const std::string& facebookToken) = 0;
};

class StoreAccountMatch final : public IAccountMatchStore {
public:
    explicit StoreAccountMatch(StoreClient& client) : client_(client) { }
    std::string UserMatchUserToFB(const std::string& token, const std::string& appId,
                                  const std::string& facebookToken) override;

private:
    StoreClient& client_;
};

// What a match reply means: the matched state to keep (none when the reply could not be read)
// and the message box to show.
struct AccountMatchAnswer {
    bool readable = false;
    bool matched = false;
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::Warning;

    static AccountMatchAnswer FromReply(const std::string& reply);
};

// "Connect with Facebook": obtains a provider token through the provider's window and asks the
// store to match the signed-in account with it.
class AccountMatch {
public:
    struct Services {
        IAccountMatchStore& store;
        IUserRow& users;
        TGlobal& global;
        IMessageBoxes& messages;
        // The provider's window in the mode that only obtains a token; it leaves the token in
        // facebookToken, or leaves it empty.
        std::function<void()> obtainToken;
        std::string& facebookToken;
        // fbconnect_menuitem shows while the account is not matched.
        std::function<void(bool visible)> setMenuItemVisible;
        QWidget* owner = nullptr;
        // Runs the store call, and the reading of its reply, away from the user-interface thread
        // and hands the answer to `done` there, or drops it when the match was broken off; without
        // it the call is made in place.
        std::function<void(std::function<AccountMatchAnswer()> call,
                           std::function<void(const AccountMatchAnswer&)> done)>
            inBackground = nullptr;
    };

    // The application identifier the store expects with a match.
    static constexpr const char* kAppId = "ZVR";

    explicit AccountMatch(Services services) : services_(std::move(services)) { }

    void MatchAccountWithFacebook();

private:
    void TakeAnswer(const AccountMatchAnswer& answer);

    Services services_;
};

}  // namespace quillby
