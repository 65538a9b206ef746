/*
 * These tests cover FacebookAddresses, built from the provider's host and port, the app id, the
 * app secret and the store's host and port. They check the addresses it builds (the OAuth dialog,
 * the token exchange and the feed dialog), how it decides whether an address is its own redirect,
 * the states it generates, how it reads an access token out of an exchange reply, and the
 * shortened form it logs. Built addresses are parsed back with QUrl and QUrlQuery, so values are
 * compared decoded rather than by their exact percent-encoding.
 */
#include <gtest/gtest.h>

#include <QUrlQuery>
#include <set>

#include "app/login/FacebookAddresses.h"

namespace quillby {
namespace {

// In order: provider host and port, app id (sent as client_id and app_id), app secret (sent as
// client_secret), and store host and port.
FacebookEndpoints Endpoints()
{
    return {"provider.test:8443", "1234567890123456", "9cf5c385249238d72ab77c14e539feae", "store.test:8080"};
}

// A state in the same form as NewState gives: 32 lowercase hex characters.
const std::string kState = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

TEST(FacebookAddresses, DialogAndExchangeCarryTheirValuesEncoded)
{
    const FacebookAddresses addresses(Endpoints());
    const QUrl dialog = addresses.OAuthDialog(kState);
    EXPECT_EQ(dialog.scheme(), "https");
    EXPECT_EQ(dialog.host(), "provider.test");
    EXPECT_EQ(dialog.port(), 8443);
    EXPECT_EQ(dialog.path(), "/dialog/oauth");
    const QUrlQuery query(dialog);
    EXPECT_EQ(query.queryItemValue("client_id"), "1234567890123456");
    // The redirect is the provider's own login_success page on the same host and port; decoding it
    // fully compares the plain address.
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded),
              "https://provider.test:8443/connect/login_success.html");
    EXPECT_EQ(query.queryItemValue("scope"), "email,user_birthday");
    EXPECT_EQ(query.queryItemValue("state").toStdString(), kState);

    // A code with characters that mean something in a query stays one value.
    const QUrl exchange = addresses.TokenExchange("a&b=c d");
    EXPECT_EQ(exchange.path(), "/oauth/access_token");
    const QUrlQuery exchangeQuery(exchange);
    EXPECT_EQ(exchangeQuery.queryItemValue("code", QUrl::FullyDecoded), "a&b=c d");
    EXPECT_EQ(exchangeQuery.queryItemValue("client_secret"), "9cf5c385249238d72ab77c14e539feae");
    EXPECT_EQ(exchangeQuery.queryItemValue("redirect_uri", QUrl::FullyDecoded),
              "https://provider.test:8443/connect/login_success.html");
}

// Twenty calls are all expected to be 32 lowercase hex characters; the set reaches size 20 only if
// no value repeats.
TEST(FacebookAddresses, StatesAreFreshHex)
{
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string state = FacebookAddresses::NewState();
        EXPECT_EQ(state.size(), 32u);
        EXPECT_EQ(state.find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(state);
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST(FacebookAddresses, RedirectIsRecognisedOnlyOnOurPageWithOurState)
{
    const FacebookAddresses addresses(Endpoints());
    struct Case {
        std::string address;
        std::optional<std::string> code;
    };
    const std::string ok = "https://provider.test:8443/connect/login_success.html";
    // Only the exact https scheme, host (in any letter case), port and path of the login_success
    // page count, with exactly one non-empty code and exactly one state equal to ours. Rejected
    // here: another host, a longer host that merely starts with ours, another port, http, user
    // info before the host, our page named only inside another page's query, another path on our
    // host, an extra path segment, a wrong, missing or repeated state, an empty, missing or
    // repeated code, and an error reply.
    const Case cases[] = {
        {"https://provider.test:8443/connect/login_success.html?code=C1&state=" + kState, "C1"},
        // The host's letter case does not matter.
        {"https://PROVIDER.test:8443/connect/login_success.html?state=" + kState + "&code=C2", "C2"},
        {"https://evil.test:8443/connect/login_success.html?code=C&state=" + kState, std::nullopt},
        {"https://provider.test.evil.test:8443/connect/login_success.html?code=C&state=" + kState, std::nullopt},
        {"https://provider.test:9443/connect/login_success.html?code=C&state=" + kState, std::nullopt},
        {"http://provider.test:8443/connect/login_success.html?code=C&state=" + kState, std::nullopt},
        {"https://user@provider.test:8443/connect/login_success.html?code=C&state=" + kState, std::nullopt},
        // The page named only inside the query of another page.
        {"https://evil.test/x?u=https://provider.test:8443/connect/login_success.html?code=C&state=" + kState,
         std::nullopt},
        {"https://provider.test:8443/dialog/oauth?next=/connect/login_success.html&code=C&state=" + kState,
         std::nullopt},
        {"https://provider.test:8443/connect/login_success.html/x?code=C&state=" + kState, std::nullopt},
        {"https://provider.test:8443/connect/login_success.html?code=C&state=wrong", std::nullopt},
        {"https://provider.test:8443/connect/login_success.html?code=C", std::nullopt},
        {"https://provider.test:8443/connect/login_success.html?code=&state=" + kState, std::nullopt},
        {"https://provider.test:8443/connect/login_success.html?error=access_denied&state=" + kState, std::nullopt},
        // A second code or state is not what our dialog sent back.
        {"https://provider.test:8443/connect/login_success.html?code=C&code=D&state=" + kState, std::nullopt},
        {"https://provider.test:8443/connect/login_success.html?code=C&state=" + kState + "&state=x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // CodeFromRedirect returns the code only for a redirect it accepts and std::nullopt for
        // anything else.
        EXPECT_EQ(addresses.CodeFromRedirect(QUrl(QString::fromStdString(c.address)), kState), c.code);
    }
    // Without a state of ours nothing is accepted.
    EXPECT_EQ(addresses.CodeFromRedirect(QUrl(QString::fromStdString(ok + "?code=C&state=")), ""), std::nullopt);
}

TEST(FacebookAddresses, AccessTokenIsReadFromEitherReplyForm)
{
    // Both the form-encoded reply (with or without expires, percent-decoded, a trailing newline
    // allowed) and the JSON reply with a string access_token are read; e.g. "EA%2Btok" becomes
    // "EA+tok". An error object, a number in place of the token, HTML and an empty body all give
    // "".
    const std::pair<const char*, const char*> cases[] = {
        {"access_token=EAAtok123&expires=5183999", "EAAtok123"},
        {"access_token=EAAtok123", "EAAtok123"},
        {"access_token=EA%2Btok&expires=1\n", "EA+tok"},
        {R"({"access_token":"EAAjson","token_type":"bearer","expires_in":5183999})", "EAAjson"},
        {R"({"error":{"message":"Invalid verification code format.","code":100}})", ""},
        {R"({"access_token":42})", ""},
        {"<html><body>access_token=</body></html>", ""},
        {"", ""},
    };
    for (const auto& [body, token] : cases) {
        SCOPED_TRACE(body);
        EXPECT_EQ(FacebookAddresses::AccessTokenFromReply(body), token);
    }
}

// Only scheme, host, port and path are kept; the query and the fragment are dropped, so the code
// in the query never reaches the log.
TEST(FacebookAddresses, LogFormDropsTheQuery)
{
    const QUrl address("https://provider.test:8443/connect/login_success.html?code=SECRETCODE&state=s#frag");
    const QString logged = FacebookAddresses::ForLog(address);
    EXPECT_EQ(logged, "https://provider.test:8443/connect/login_success.html");
    EXPECT_FALSE(logged.contains("SECRETCODE"));
}

TEST(FacebookAddresses, FeedDialogSharesTheStoreBookPage)
{
    const FacebookAddresses addresses(Endpoints());
    const std::optional<QUrl> feed = addresses.FeedDialog("1042");
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->host(), "provider.test");
    EXPECT_EQ(feed->path(), "/dialog/feed");
    const QUrlQuery query(*feed);
    EXPECT_EQ(query.queryItemValue("app_id"), "1234567890123456");
    EXPECT_EQ(query.queryItemValue("display"), "popup");
    EXPECT_TRUE(query.hasQueryItem("caption"));
    // hasQueryItem alone cannot show that the caption is present with an empty value and comes
    // right before the link; the raw encoded query does.
    EXPECT_TRUE(feed->query(QUrl::FullyEncoded).contains("&caption=&link=")) << feed->toString().toStdString();
    EXPECT_EQ(query.queryItemValue("link", QUrl::FullyDecoded),
              "http://store.test:8080/index.php?action=BookDetails&book_id=1042");
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded),
              "http://store.test:8080/page_redirect.php?action=facebook_redirect");
    // The book page's own query does not leak into the dialog's.
    EXPECT_FALSE(query.hasQueryItem("book_id"));
    EXPECT_FALSE(query.hasQueryItem("action"));

    // Any id that is not made only of digits is refused with std::nullopt: empty, with letters,
    // with query or path characters, signed, or with a leading space.
    for (const char* bad : {"", "12a", "1&x=2", "../1", "-5", " 7"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(addresses.FeedDialog(bad));
    }
}

TEST(FacebookAddresses, ShareRedirectIsTheStorePageOnly)
{
    const FacebookAddresses addresses(Endpoints());
    // Accepted only with http on the store's host and port, the page_redirect.php path and
    // action=facebook_redirect anywhere in the query, extra items and a fragment allowed. Another
    // action, no action, another port, https, another host, or the store page named only inside
    // the provider's query are refused.
    const std::pair<const char*, bool> cases[] = {
        {"http://store.test:8080/page_redirect.php?action=facebook_redirect", true},
        {"http://store.test:8080/page_redirect.php?action=facebook_redirect&post_id=1000_ab", true},
        {"http://store.test:8080/page_redirect.php?post_id=1&action=facebook_redirect#_=_", true},
        {"http://store.test:8080/page_redirect.php?action=other", false},
        {"http://store.test:8080/page_redirect.php", false},
        {"http://store.test:9090/page_redirect.php?action=facebook_redirect", false},
        {"https://store.test:8080/page_redirect.php?action=facebook_redirect", false},
        {"http://evil.test/page_redirect.php?action=facebook_redirect", false},
        {"https://provider.test:8443/dialog/feed?redirect_uri=http%3A%2F%2Fstore.test%3A8080%2Fpage_redirect.php%3F"
         "action%3Dfacebook_redirect",
         false},
    };
    for (const auto& [address, closes] : cases) {
        SCOPED_TRACE(address);
        // The cases are plain ASCII, so fromLatin1 reads them unchanged.
        EXPECT_EQ(addresses.IsShareRedirect(QUrl(QString::fromLatin1(address))), closes);
    }
}

}  // namespace
}  // namespace quillby
