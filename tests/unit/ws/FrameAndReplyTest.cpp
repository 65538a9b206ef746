// The pieces of the request frame and the reply reader, without a network.
#include "core/deploy/DeploymentSettings.h"
#include "core/state/Global.h"
#include "core/ws/JsonPayload.h"
#include "core/ws/MultipartBody.h"
#include "core/ws/ProxyRule.h"
#include "core/ws/StoreReply.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

namespace quillby {
namespace {

TEST(JsonPayloadTest, EscapesOnlyWhatJsonNeedsAndPassesEightBitBytes)
{
    const struct {
        std::string in;
        std::string out;
    } table[] = {
        {"plain", R"("plain")"},
        {"a\"b", R"("a\"b")"},
        {"back\\slash", R"("back\\slash")"},
        {"\r\n\t\b\f", R"("\r\n\t\b\f")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\xca\xc1\x7f/", "\"\xca\xc1\x7f/\""},  // CP874 bytes, DEL and '/' unchanged
    };
    for (const auto& row : table)
        EXPECT_EQ(JsonQuote(row.in), row.out) << row.in;
}

TEST(JsonPayloadTest, KeepsMemberOrderAndTheOneSpaceBeforeAppVer)
{
    JsonPayload p;
    p.String("z", "1").Bare("book_id", "0042").StringArray("l", {"7", "8"}).String("a", "").AppMembers("9.9");
    EXPECT_TRUE(p.Valid());
    EXPECT_EQ(p.Text(),
              R"({"z":"1","book_id":0042,"l":["7","8"],"a":"",)"
              R"("app_id":"ZVR","app_platform":"WIN", "app_ver":"9.9","app_type_id":"2"})");
    EXPECT_EQ(JsonPayload().Text(), "{}");
}

TEST(JsonPayloadTest, BareMembersMustBeDigits)
{
    for (const char* bad : {"", "-1", "1.5", "1e3", " 1", "1 ", "x", "1,\"a\":2", "\xd9"}) {
        JsonPayload p;
        p.Bare("book_id", bad);
        EXPECT_FALSE(p.Valid()) << bad;
    }
    JsonPayload ok;
    ok.Bare("book_id", "0123456789");
    EXPECT_TRUE(ok.Valid());
}

TEST(MultipartBodyTest, BoundaryIsLocalTimeMmddyyhhnnsszzz)
{
    EXPECT_EQ(MultipartBoundary({2026, 12, 3, 9, 5, 7, 42}), "--------120326090507042");
    EXPECT_EQ(MultipartBoundary({1999, 1, 31, 23, 59, 59, 999}), "--------013199235959999");
    EXPECT_EQ(MultipartContentType("--------1"), "multipart/form-data; boundary=--------1");
}

TEST(MultipartBodyTest, BodyIsByteExact)
{
    const std::string b = "--------120326090507042";
    EXPECT_EQ(MultipartBody(b, {{"api", "MyBook"}, {"method", "syncMyBooks"}, {"data", "{\"x\":\"\xca\"}"}}),
              "----------120326090507042\r\n"
              "Content-Disposition: form-data; name=\"api\"\r\n\r\nMyBook\r\n"
              "----------120326090507042\r\n"
              "Content-Disposition: form-data; name=\"method\"\r\n\r\nsyncMyBooks\r\n"
              "----------120326090507042\r\n"
              "Content-Disposition: form-data; name=\"data\"\r\n\r\n{\"x\":\"\xca\"}\r\n"
              "----------120326090507042--\r\n");
}

TEST(StoreReplyTest, ReadsStatusDataAndTopLevelMembersAsText)
{
    const auto reply = StoreReply::Parse(R"({"status":{"success":true,"message":"MYBOOKInvalidToken"},
        "update":1,"book_path":"http://d/1/","f":1.5,"n":null,"o":{},
        "data":{"count":"2","version":123456789012,"big":18446744073709551615,"flag":false,
                "books":[{"book_id":7,"book_name":"\u0e2a"},5,{"book_id":"8"}]}})");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Success(), "True");
    EXPECT_EQ(reply->Message(), "MYBOOKInvalidToken");
    EXPECT_EQ(reply->Top("update"), "1");
    EXPECT_EQ(reply->Top("book_path"), "http://d/1/");
    EXPECT_EQ(reply->Top("f"), "1.5");
    EXPECT_EQ(reply->Top("n"), "");
    EXPECT_EQ(reply->Top("o"), std::nullopt);
    EXPECT_EQ(reply->Top("missing"), std::nullopt);
    EXPECT_EQ(reply->Data("count"), "2");
    EXPECT_EQ(reply->Data("version"), "123456789012");
    EXPECT_EQ(reply->Data("big"), "18446744073709551615");
    EXPECT_EQ(reply->Data("flag"), "False");
    const auto books = reply->DataObject()->Objects("books");
    ASSERT_EQ(books.size(), 3u);
    EXPECT_EQ(books[0].Text("book_id"), "7");
    EXPECT_EQ(books[0].Text("book_name"), "\xe0\xb8\xaa");
    EXPECT_EQ(books[1].Text("book_id", "0"), "0");
    EXPECT_EQ(books[2].Text("book_id"), "8");
}

TEST(StoreReplyTest, OnlyJsonObjectsParse)
{
    for (const char* text : {"", "nuvvalid17", "<html>500</html>", "[1,2]", "\"s\"", "{\"a\":", "{} x"})
        EXPECT_FALSE(StoreReply::Parse(text)) << text;
    const auto bare = StoreReply::Parse("{}");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->Success(), std::nullopt);
    EXPECT_EQ(bare->Data("x"), std::nullopt);
    const auto statusNotObject = StoreReply::Parse(R"({"status":"True","data":[1]})");
    ASSERT_TRUE(statusNotObject);
    EXPECT_EQ(statusNotObject->Success(), std::nullopt);
    EXPECT_EQ(statusNotObject->Data("x"), std::nullopt);
}

TEST(ProxyRuleTest, NoProxyMatching)
{
    const struct {
        const char* host;
        const char* list;
        bool match;
    } table[] = {
        {"store.example.com", "example.com", true},
        {"store.example.com", ".example.com", true},
        {"badexample.com", "example.com", false},
        {"127.0.0.1", "localhost, 127.0.0.1", true},
        {"127.0.0.1", "127.0.0.1:8443", true},
        {"anything", "*", true},
        {"Store.Example.COM", "example.com", true},
        {"example.com", "", false},
        {"example.com", "store.example.com", false},
        {"::1", "[::1]:8080", true},
        {"::1", "::1", true},
    };
    for (const auto& row : table)
        EXPECT_EQ(HostMatchesNoProxy(row.host, row.list), row.match) << row.host << " / " << row.list;
}

TEST(ProxyRuleTest, UrlHost)
{
    EXPECT_EQ(UrlHost("https://Store.Test:8443/a?b"), "store.test");
    EXPECT_EQ(UrlHost("http://user:pw@h.test/x"), "h.test");
    EXPECT_EQ(UrlHost("http://[::1]:80/x"), "::1");
    EXPECT_EQ(UrlHost("http://h.test"), "h.test");
}

TEST(ProxyRuleTest, UrlScheme)
{
    EXPECT_EQ(UrlScheme("HTTPS://h.test/x"), "https");
    EXPECT_EQ(UrlScheme("http://h.test"), "http");
    EXPECT_EQ(UrlScheme("svn+ssh://h.test"), "svn+ssh");
    EXPECT_EQ(UrlScheme("/relative/path"), "");
    EXPECT_EQ(UrlScheme("//h.test/x"), "");
    EXPECT_EQ(UrlScheme("page.php?x=a:b"), "");
    EXPECT_EQ(UrlScheme("127.0.0.1:80/x"), "");
}

TEST(ProxyRuleTest, ProxyFollowsTheScheme)
{
    const ProxyEnvironment none;
    const ProxyEnvironment both {"h:1", "s:2", "", ""};
    const ProxyEnvironment httpOnly {"h:1", "", "", ""};
    const ProxyEnvironment httpsOnly {"", "s:2", "", ""};
    const ProxyEnvironment allOnly {"", "", "a:3", ""};
    const ProxyEnvironment httpAndAll {" h:1 ", "", "a:3", ""};
    const ProxyEnvironment bypass {"h:1", "s:2", "a:3", "store.test, .local.test"};
    const struct {
        const char* url;
        const ProxyEnvironment& env;
        const char* proxy;
    } table[] = {
        {"https://store.test/x", none, ""},
        {"https://store.test/x", both, "s:2"},
        {"http://store.test/x", both, "h:1"},
        {"HTTP://store.test/x", both, "h:1"},
        {"https://store.test/x", httpOnly, ""},  // http_proxy is for http addresses only
        {"http://store.test/x", httpsOnly, ""},  // and https_proxy for https ones
        {"http://store.test/x", httpOnly, "h:1"},
        {"https://store.test/x", httpsOnly, "s:2"},
        {"https://store.test/x", allOnly, "a:3"},
        {"http://store.test/x", allOnly, "a:3"},
        {"http://store.test/x", httpAndAll, "h:1"},
        {"https://store.test/x", httpAndAll, "a:3"},
        {"https://store.test/x", bypass, ""},
        {"http://a.local.test/x", bypass, ""},
        {"https://other.test/x", bypass, "s:2"},
        {"ftp://store.test/x", allOnly, ""},
        {"/relative", allOnly, ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(ProxyForUrl(row.url, row.env), row.proxy) << row.url;
}

TEST(ProxyRuleTest, SystemProxyAppliesWhenReadProxySettingsFindsOne)
{
    for (const char* v :
         {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        ::unsetenv(v);
    TGlobal global;
    const ProxySource proxy = SystemProxySource(global);
    EXPECT_EQ(proxy("https://store.test/x"), "");

    ::setenv("http_proxy", " proxy.test:3128 ", 1);
    ::setenv("HTTPS_PROXY", "secure.test:3129", 1);
    ::setenv("no_proxy", "local.test", 1);
    EXPECT_EQ(proxy("https://store.test/x"), "secure.test:3129");
    EXPECT_EQ(proxy("http://store.test/x"), "proxy.test:3128");
    EXPECT_EQ(proxy("https://a.local.test/x"), "");
    EXPECT_EQ(global.ProxyServer(), "secure.test:3129");

    // Switched off again: direct, although global still remembers the last proxy.
    ::unsetenv("http_proxy");
    ::unsetenv("HTTPS_PROXY");
    ::unsetenv("no_proxy");
    EXPECT_EQ(proxy("http://store.test/x"), "");
    EXPECT_EQ(global.ProxyServer(), "secure.test:3129");
}

TEST(DeploymentSettingsTest, ParsesKeysCommentsAndRelativeCaBundle)
{
    const auto s = ParseDeploymentSettings(
        "# comment\n; other\n"
        "store_api_host = api.test:8443\r\n"
        "  store_web_host=web.test  \n"
        "partner_host = p.test\npartner_http_host = p80.test\ndownload_host = d.test\nsignin_host = s.test\n"
        "signin_app_id = 123\nsignin_app_secret = s3cr=t\n"
        "ca_bundle = certs/ca.pem\nverify_code_word = ElevenChars\n"
        "remote_support_command = /opt/support/run help\nsocial_page_url = https://social.test/store?a=1\n"
        "transfer_library = /opt/curl/libcurl.so.4\n"
        "unknown = x\nnot a setting\n",
        "/opt/q");
    EXPECT_EQ(s.storeApiHost, "api.test:8443");
    EXPECT_EQ(s.storeApiHttpHost, "api.test:8443");  // defaults to the HTTPS host
    EXPECT_EQ(s.storeWebHost, "web.test");
    EXPECT_EQ(s.storeWebHttpHost, "web.test");
    EXPECT_EQ(s.partnerHost, "p.test");
    EXPECT_EQ(s.partnerHttpHost, "p80.test");
    EXPECT_EQ(s.downloadHost, "d.test");
    EXPECT_EQ(s.downloadHttpHost, "d.test");
    EXPECT_EQ(s.signInHost, "s.test");
    EXPECT_EQ(s.signInAppId, "123");
    EXPECT_EQ(s.signInAppSecret, "s3cr=t");
    EXPECT_EQ(s.caBundle, "/opt/q/certs/ca.pem");
    EXPECT_EQ(s.verifyCodeWord, "ElevenChars");
    EXPECT_EQ(s.remoteSupportCommand, "/opt/support/run help");
    EXPECT_EQ(s.socialPageUrl, "https://social.test/store?a=1");
    EXPECT_EQ(s.transferLibrary, "/opt/curl/libcurl.so.4");
    EXPECT_EQ(ParseDeploymentSettings("ca_bundle = /etc/ca.pem\n", "/opt/q").caBundle, "/etc/ca.pem");
    EXPECT_EQ(ParseDeploymentSettings("transfer_library =\n", "/opt/q").transferLibrary, "libcurl.so.4");
}

TEST(DeploymentSettingsTest, EnvironmentNamesTheFileElseTheProgramFolder)
{
    ::unsetenv("QUILLBY_DEPLOYMENT");
    const std::string programFile = DeploymentFilePath();
    EXPECT_EQ(programFile.substr(programFile.size() - 16), "/deployment.conf");

    const auto dir = test::MakeTempDir("deploy");
    const auto file = dir / "mine.conf";
    std::ofstream(file) << "store_api_host = mine.test\nca_bundle = ca.pem\n";
    ::setenv("QUILLBY_DEPLOYMENT", file.c_str(), 1);
    EXPECT_EQ(DeploymentFilePath(), file.string());
    const auto loaded = LoadDeploymentSettings();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->storeApiHost, "mine.test");
    EXPECT_EQ(loaded->caBundle, (dir / "ca.pem").string());

    ::setenv("QUILLBY_DEPLOYMENT", (dir / "missing.conf").c_str(), 1);
    EXPECT_FALSE(LoadDeploymentSettings());
    ::unsetenv("QUILLBY_DEPLOYMENT");
}

TEST(DeploymentSettingsTest, ShippedDefaultPointsAtTheLocalDemoStore)
{
    const auto path = test::TestEnvironment::SourceDir() / "resources/deployment/deployment.conf";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto s = ParseDeploymentSettings(text, "/p");
    for (const std::string* host : {&s.storeApiHost, &s.storeApiHttpHost, &s.storeWebHost, &s.storeWebHttpHost,
                                    &s.partnerHost, &s.partnerHttpHost, &s.downloadHost, &s.downloadHttpHost})
        EXPECT_EQ(host->rfind("127.0.0.1:", 0), 0u) << *host;
    EXPECT_EQ(s.signInHost.rfind("localhost:", 0), 0u) << s.signInHost;
    EXPECT_EQ(s.verifyCodeWord.size(), 11u);
    EXPECT_FALSE(s.caBundle.empty());
}

}  // namespace
}  // namespace quillby
