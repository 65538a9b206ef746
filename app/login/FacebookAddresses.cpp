/*
 * Builds the sign-in provider's addresses (the OAuth dialog, the token exchange, the feed dialog
 * and the login-success page) from a FacebookEndpoints value, and checks the addresses the browser
 * reports back. A sign-in calls NewState for the OAuth dialog, then CodeFromRedirect with that
 * same state on each address change, then TokenExchange with the code and AccessTokenFromReply on
 * the reply. A share uses FeedDialog and IsShareRedirect. SameHost is the shared test: the scheme,
 * the host without case, the port with the scheme's default, and no user info.
 */
#include "app/login/FacebookAddresses.h"

#include <QRandomGenerator>
#include <QUrlQuery>
#include <nlohmann/json.hpp>

#include "app/widgets/Text.h"
#include "core/deploy/DeploymentSettings.h"

namespace quillby {

namespace {

const QString kLoginSuccessPath = QStringLiteral("/connect/login_success.html");

QUrl HostUrl(const QString& scheme, const std::string& hostAndPort, const QString& path)
{
    // The host comes in as text with an optional port, so "name:8443" gives host name and port
    // 8443; the path is set apart so that QUrl encodes it.
    QUrl url(scheme + QStringLiteral("://") + Q(hostAndPort));
    url.setPath(path);
    return url;
}

bool AllDigits(const std::string& text)
{
    // An empty id is refused, so FeedDialog never builds a book link without a book.
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

}  // namespace

FacebookEndpoints FacebookEndpoints::FromDeployment(const DeploymentSettings& settings)
{
    // The braces follow the struct's field order: signInHost, appId, appSecret, storeWebHttpHost.
    return {settings.signInHost, settings.signInAppId, settings.signInAppSecret, settings.storeWebHttpHost};
}

std::string FacebookAddresses::NewState()
{
    // Draws from Qt's system-wide generator, which reads the operating system's random source, not
    // a seeded sequence.
    QRandomGenerator* random = QRandomGenerator::system();
    std::string state;
    static const char kHex[] = "0123456789abcdef";
    // 32 hex digits carry 128 random bits.
    for (int i = 0; i < 32; ++i)
        state += kHex[random->bounded(16)];
    return state;
}

QUrl FacebookAddresses::LoginSuccessPage() const
{
    return HostUrl(QStringLiteral("https"), endpoints_.signInHost, kLoginSuccessPath);
}

QUrl FacebookAddresses::OAuthDialog(const std::string& state) const
{
    QUrl url = HostUrl(QStringLiteral("https"), endpoints_.signInHost, QStringLiteral("/dialog/oauth"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), Q(endpoints_.appId));
    // The login-success address is percent-encoded before it is added; TokenExchange encodes it
    // the same way, so both requests send the same redirect_uri value.
    query.addQueryItem(QStringLiteral("redirect_uri"),
                       QString::fromLatin1(QUrl::toPercentEncoding(LoginSuccessPage().toString())));
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("email,user_birthday"));
    query.addQueryItem(QStringLiteral("state"), Q(state));
    url.setQuery(query);
    return url;
}

QUrl FacebookAddresses::TokenExchange(const std::string& code) const
{
    QUrl url = HostUrl(QStringLiteral("https"), endpoints_.signInHost, QStringLiteral("/oauth/access_token"));
    QUrlQuery query;
    // Every value of the exchange, the secret and the code included, is percent-encoded before it
    // goes into the query.
    auto encoded = [](const std::string& value) { return QString::fromLatin1(QUrl::toPercentEncoding(Q(value))); };
    query.addQueryItem(QStringLiteral("client_id"), encoded(endpoints_.appId));
    query.addQueryItem(QStringLiteral("redirect_uri"),
                       QString::fromLatin1(QUrl::toPercentEncoding(LoginSuccessPage().toString())));
    query.addQueryItem(QStringLiteral("client_secret"), encoded(endpoints_.appSecret));
    query.addQueryItem(QStringLiteral("code"), encoded(code));
    url.setQuery(query);
    return url;
}

std::optional<QUrl> FacebookAddresses::FeedDialog(const std::string& bookId) const
{
    // Ids with anything other than digits are refused before any address is built, so an id cannot
    // add its own query items to the book link.
    if (!AllDigits(bookId))
        return std::nullopt;
    QUrl bookPage = HostUrl(QStringLiteral("http"), endpoints_.storeWebHttpHost, QStringLiteral("/index.php"));
    QUrlQuery bookQuery;
    bookQuery.addQueryItem(QStringLiteral("action"), QStringLiteral("BookDetails"));
    bookQuery.addQueryItem(QStringLiteral("book_id"), Q(bookId));
    bookPage.setQuery(bookQuery);
    QUrl redirect = HostUrl(QStringLiteral("http"), endpoints_.storeWebHttpHost, QStringLiteral("/page_redirect.php"));
    // Set as raw query text; IsShareRedirect later looks for exactly this one action item.
    redirect.setQuery(QStringLiteral("action=facebook_redirect"));

    QUrl url = HostUrl(QStringLiteral("https"), endpoints_.signInHost, QStringLiteral("/dialog/feed"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("app_id"), Q(endpoints_.appId));
    query.addQueryItem(QStringLiteral("display"), QStringLiteral("popup"));
    // An empty value, not a null one: the dialog expects "caption=" like every other member.
    query.addQueryItem(QStringLiteral("caption"), QStringLiteral(""));
    // The book page address, with its own query, is nested as a single encoded link value.
    query.addQueryItem(QStringLiteral("link"), QString::fromLatin1(QUrl::toPercentEncoding(bookPage.toString())));
    query.addQueryItem(QStringLiteral("redirect_uri"),
                       QString::fromLatin1(QUrl::toPercentEncoding(redirect.toString())));
    url.setQuery(query);
    return url;
}

bool FacebookAddresses::SameHost(const QUrl& address, const std::string& hostAndPort, const QString& scheme,
                                 int defaultPort) const
{
    // The expected address is built from the same host text with no path, so its host and port
    // parse exactly as configured.
    const QUrl expected = HostUrl(scheme, hostAndPort, QString());
    return address.isValid() && address.scheme() == scheme && !expected.host().isEmpty() &&
        address.host().compare(expected.host(), Qt::CaseInsensitive) == 0 &&
        address.port(defaultPort) == expected.port(defaultPort) && address.userInfo().isEmpty();
}

std::optional<std::string> FacebookAddresses::CodeFromRedirect(const QUrl& address, const std::string& state) const
{
    // An empty state is refused, so a redirect without a state can never pass as a match.
    if (state.empty() || !SameHost(address, endpoints_.signInHost, QStringLiteral("https"), 443) ||
        address.path() != kLoginSuccessPath)
        return std::nullopt;
    const QUrlQuery query(address);
    // Values are fully decoded before they are compared, so an encoded copy of our state still
    // compares as text.
    const QStringList states = query.allQueryItemValues(QStringLiteral("state"), QUrl::FullyDecoded);
    const QStringList codes = query.allQueryItemValues(QStringLiteral("code"), QUrl::FullyDecoded);
    // One state, ours, and one code: anything doubled is not what our dialog sent back.
    if (states.size() != 1 || states.front().toStdString() != state || codes.size() != 1 || codes.front().isEmpty())
        return std::nullopt;
    return codes.front().toStdString();
}

bool FacebookAddresses::IsShareRedirect(const QUrl& address) const
{
    if (!SameHost(address, endpoints_.storeWebHttpHost, QStringLiteral("http"), 80) ||
        address.path() != QLatin1String("/page_redirect.php"))
        return false;
    const QUrlQuery query(address);
    const QStringList actions = query.allQueryItemValues(QStringLiteral("action"));
    // Exactly one action item, equal to facebook_redirect; a second action item of any value
    // fails.
    return actions.size() == 1 && actions.front() == QLatin1String("facebook_redirect");
}

std::string FacebookAddresses::AccessTokenFromReply(const std::string& body)
{
    // Parsing without exceptions: a body that is not JSON gives a discarded value, which is not an
    // object, and falls through to the form reading below.
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_object()) {
        const auto it = json.find("access_token");
        // A token that is missing or not a string gives an empty result.
        return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
    }
    // Otherwise the body is read as a form: "access_token=abc&expires=60" gives "abc", and a body
    // without the item gives an empty string.
    const QUrlQuery form(Q(body).trimmed());
    return form.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded).toStdString();
}

QString FacebookAddresses::ForLog(const QUrl& address)
{
    // The query, the fragment and the user info are all removed, so no code, token or credential
    // reaches the log.
    return address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

}  // namespace quillby
