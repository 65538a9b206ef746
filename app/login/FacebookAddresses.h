#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <string>

namespace quillby {

struct DeploymentSettings;

// Where the sign-in provider and the store's share pages are, from the deployment settings.
struct FacebookEndpoints {
    std::string signInHost;  // "name" or "name:port", HTTPS: the dialogs and the code exchange
    std::string appId;
    std::string appSecret;
    std::string storeWebHttpHost;  // the store's plain-http web pages: the shared book page

    static FacebookEndpoints FromDeployment(const DeploymentSettings& settings);
};

// The provider's addresses and what the program reads back from them. Every address is built
// with QUrl/QUrlQuery and every address that comes back is parsed, never searched as text.
class FacebookAddresses {
public:
    explicit FacebookAddresses(FacebookEndpoints endpoints) : endpoints_(std::move(endpoints)) { }

    // A fresh unguessable value for the OAuth dialog's state.
    static std::string NewState();

    QUrl LoginSuccessPage() const;
    QUrl OAuthDialog(const std::string& state) const;
    QUrl TokenExchange(const std::string& code) const;
    // The feed dialog for a book's store page; nullopt when the id is not decimal digits.
    std::optional<QUrl> FeedDialog(const std::string& bookId) const;

    // The code when `address` is the login-success page of our provider carrying our state;
    // nullopt for any other address (another host or port, the page's path only inside the
    // query, a wrong or missing state, no code).
    std::optional<std::string> CodeFromRedirect(const QUrl& address, const std::string& state) const;
    // The store's share landing page (other query items allowed).
    bool IsShareRedirect(const QUrl& address) const;

    // The exchange reply's access token: JSON {"access_token": ...} or "access_token=...&expires=...";
    // empty when there is none.
    static std::string AccessTokenFromReply(const std::string& body);
    // An address for the debug log: scheme, host, port and path, never the query that may carry a
    // code or a token.
    static QString ForLog(const QUrl& address);

private:
    bool SameHost(const QUrl& address, const std::string& hostAndPort, const QString& scheme, int defaultPort) const;

    FacebookEndpoints endpoints_;
};

}  // namespace quillby
