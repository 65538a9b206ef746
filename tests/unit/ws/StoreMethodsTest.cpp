// Every store method's request as the store receives it: api, method, endpoint, redirect rule,
// time-outs and the exact bytes of "data".
#include "core/deploy/DeploymentSettings.h"
#include "core/ws/CancelToken.h"
#include "core/ws/StoreClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillby {
namespace {

const std::string kHttps = "https://store.test/private/nuv/api/released/index.php";
const std::string kHttp = "http://plain.test/private/nuv/api/released/index.php";
const std::string kApp = R"("app_id":"ZVR","app_platform":"WIN", "app_ver":"2.1.3.187","app_type_id":"2")";
// "สมชาย" as UTF-8 and as CP874
const std::string kThaiUtf8 = "\xe0\xb8\xaa\xe0\xb8\xa1\xe0\xb8\x8a\xe0\xb8\xb2\xe0\xb8\xa2";
const std::string kThaiCp874 = "\xca\xc1\xaa\xd2\xc2";
const std::string kMd5Pass = "1a1dc91c907325c69271ddf0c944bc72";     // "pass"
const std::string kMd5NewPass = "e6053eb8d35e02ae40beeeacef203c1a";  // "newpass"

class RecordingTransport : public IStoreTransport {
public:
    std::optional<std::string> Post(const StoreRequest& request) override
    {
        requests.push_back(request);
        return reply;
    }
    std::vector<StoreRequest> requests;
    std::optional<std::string> reply = std::string("{}");
};

class StoreMethodsTest : public ::testing::Test {
protected:
    RecordingTransport transport;
    TStoreClient client{transport, StoreEndpoints{kHttps, kHttp}, "QuillbyDemo", "2.1.3.187"};
};

struct Golden {
    const char* name;
    std::function<void(TStoreClient&)> call;
    std::string api;
    std::string method;
    std::string data;
    bool follows;
    std::string url = kHttps;
    int connectMs = 5000;
    int readMs = 30000;
};

TEST_F(StoreMethodsTest, EveryMethodSendsItsGoldenRequest)
{
    const std::vector<Golden> table = {
        {"createUserWithVerify",
         [](TStoreClient& c) {
             c.WsCreateUserWithVerify("alice", "pass", kThaiUtf8, "Doe", "1", "1990-01-02", "a@x.th", "1", "Al");
         },
         "Users", "createUserWithVerify",
         R"({"facebook_id":"","username":"alice","password":")" + kMd5Pass + R"(","firstname":")" + kThaiUtf8
             + R"(","lastname":"Doe","gender":1,"birthday":"1990-01-02","email":"a@x.th","display_name":"Al",)"
               R"("news_letter":"1","verify_code":"e2c9d60e770329c63bfed2e6697d72d8","is_hash_password":"1"})",
         false},
        {"createUserFBWithVerify",
         [](TStoreClient& c) { c.WsCreateUserFBWithVerify("fb1", "alice", "A", kThaiUtf8, "2", "", "a@x.th", "0", "AB"); },
         "Users", "createUserFBWithVerify",
         R"({"facebook_id":"fb1","username":"alice","firstname":"A","lastname":")" + kThaiUtf8
             + R"(","gender":2,"birthday":"","email":"a@x.th","display_name":"AB","news_letter":"0"})",
         false},
        {"userLoginStartNuvAndKWP",
         [](TStoreClient& c) { c.WsUserLoginStartNuvAndKWP("dev1", "host-1", "", "alice", "pass"); },
         "KWP", "userLoginStartNuvAndKWP",
         R"({"device_id":"dev1","device_name":"host-1","facebook_id":"","username":"alice","password":"cGFzcw==",)"
             + kApp + "}",
         true},
        {"userLoginStartFB", [](TStoreClient& c) { c.WsUserLoginStartFB("dev1", kThaiUtf8, "fbtok"); }, "Users",
         "userLoginStartFB",
         R"({"device_id":"dev1","device_name":")" + kThaiUtf8 + R"(","facebook_token":"fbtok",)" + kApp + "}", true},
        {"getUserInfo", [](TStoreClient& c) { c.WsGetUserInfo("tok"); }, "Users", "getUserInfo", R"({"token":"tok"})",
         true},
        {"setUserInfoNuv",
         [](TStoreClient& c) {
             c.WsSetUserInfoNuv("tok", "a@x.th", "Al", kThaiUtf8, "Doe", "1", "1990-01-02", "pass", "1");
         },
         "Users", "setUserInfoNuv",
         R"({"token":"tok","email":"a@x.th","firstname":")" + kThaiUtf8
             + R"(","lastname":"Doe","display_name":"Al","gender":"1","birthday":"1990-01-02","password":")" + kMd5Pass
             + R"(","news_letter":"1","is_hash_password":"1"})",
         false},
        {"changePassword", [](TStoreClient& c) { c.WsChangePassword("tok", "pass", "newpass"); }, "Users",
         "changePassword",
         R"({"token":"tok","is_hash_password":"1","current_password":")" + kMd5Pass + R"(","new_password":")"
             + kMd5NewPass + R"(","confirm_password":")" + kMd5NewPass + R"("})",
         false},
        {"requestNewPassword", [](TStoreClient& c) { c.WsRequestNewPassword(kThaiUtf8); }, "Users",
         "requestNewPassword", R"({"username":")" + kThaiCp874 + R"("})", true},
        {"userLogout", [](TStoreClient& c) { c.WsUserLogout("tok"); }, "Users", "userLogout", R"({"token":"tok"})",
         true},
        {"userMatchUserToFB", [](TStoreClient& c) { c.WsUserMatchUserToFB("tok", "ZVR", "fbtok"); }, "Users",
         "userMatchUserToFB", R"({"token":"tok","app_id":"ZVR","facebook_token":"fbtok"})", true},
        {"syncMyBooks", [](TStoreClient& c) { c.WsSyncMyBooks("tok", "17"); }, "MyBook", "syncMyBooks",
         R"({"token":"tok","version":"17",)" + kApp + "}", true},
        {"isMyBooksValid", [](TStoreClient& c) { c.WsIsMyBooksValid("tok"); }, "MyBook", "isMyBooksValid",
         R"({"token":"tok"})", true},
        {"getBookThumbnailLink", [](TStoreClient& c) { c.WsGetBookThumbnailLink("small", "42"); }, "MyBook",
         "getBookThumbnailLink", R"({"size":"small","book_id":42})", true, kHttp},
        {"bookDownloadStartNuv", [](TStoreClient& c) { c.WsBookDownloadStartNuv("tok", "42"); }, "MyBook",
         "bookDownloadStartNuv", R"({"token":"tok","book_id":42,)" + kApp + "}", false},
        {"userOpenBook", [](TStoreClient& c) { c.WsUserOpenBook("tok", "42"); }, "MyBook", "userOpenBook",
         R"({"token":"tok","book_id":42,)" + kApp + "}", false, kHttps, 2000, 5000},
        {"userSetCurrentReadingPage pdf", [](TStoreClient& c) { c.WsSetReadingPagePdf("tok", "12", "42"); }, "MyBook",
         "userSetCurrentReadingPage",
         R"({"token":"tok","current_page_pdf":"12","current_chapter_epub":"","current_position_epub":"","book_id":42,)"
             + kApp + "}",
         false},
        {"userSetCurrentReadingPage epub", [](TStoreClient& c) { c.WsSetReadingPageEpub("tok", "3150", "4", "42"); },
         "MyBook", "userSetCurrentReadingPage",
         R"({"token":"tok","current_page_pdf":"","current_chapter_epub":"4","current_position_epub":"3150","book_id":42,)"
             + kApp + "}",
         false},
        {"deleteFromMyBook", [](TStoreClient& c) { c.WsDeleteFromMyBook("tok", R"(7","8)"); }, "MyBook",
         "deleteFromMyBook", R"({"token":"tok","book_id_list":["7","8"]})", true},
    };
    for (const auto& g : table) {
        SCOPED_TRACE(g.name);
        transport.requests.clear();
        g.call(client);
        ASSERT_EQ(transport.requests.size(), 1u);
        const StoreRequest& r = transport.requests[0];
        EXPECT_EQ(r.api, g.api);
        EXPECT_EQ(r.method, g.method);
        EXPECT_EQ(r.data, g.data);
        EXPECT_EQ(r.url, g.url);
        EXPECT_EQ(r.followRedirects, g.follows);
        EXPECT_EQ(r.connectTimeoutMs, g.connectMs);
        EXPECT_EQ(r.readTimeoutMs, g.readMs);
    }
}

TEST_F(StoreMethodsTest, ThaiPasswordIsEncodedAndHashedOverItsCp874Bytes)
{
    const std::string password = "\xe0\xb8\xa3\xe0\xb8\xab\xe0\xb8\xb1\xe0\xb8\xaa";  // "รหัส"
    client.WsUserLoginStartNuvAndKWP("d", "h", "", "alice", password);
    client.WsChangePassword("tok", password, password);
    ASSERT_EQ(transport.requests.size(), 2u);
    EXPECT_NE(transport.requests[0].data.find(R"("password":"w8vRyg==")"), std::string::npos);
    EXPECT_NE(transport.requests[1].data.find(R"("current_password":"e6c1bbae7bf086056624c604b106cce2")"),
              std::string::npos);
}

TEST_F(StoreMethodsTest, QuotesBackslashesAndControlsArriveAsValidJsonThatDecodesToTheInput)
{
    const std::string tricky = "a\"b\\c\"\\\"d\te\nf\x01g";
    const std::string name = "O\"Brien \\ " + kThaiUtf8;
    client.WsUserLoginStartNuvAndKWP("dev\"1", name, "", tricky, "p\"w\\");
    ASSERT_EQ(transport.requests.size(), 1u);
    const auto json = nlohmann::json::parse(transport.requests[0].data);
    EXPECT_EQ(json["device_id"], "dev\"1");
    EXPECT_EQ(json["device_name"], name);
    EXPECT_EQ(json["username"], tricky);
    EXPECT_EQ(json["password"], "cCJ3XA==");  // Base64 of p"w\ .
}

TEST_F(StoreMethodsTest, RequestsThatCannotBeWrittenAreNotSent)
{
    const std::vector<std::pair<const char*, std::function<std::string(TStoreClient&)>>> cases = {
        {"empty book id", [](TStoreClient& c) { return c.WsBookDownloadStartNuv("tok", ""); }},
        {"book id with a letter", [](TStoreClient& c) { return c.WsUserOpenBook("tok", "4a"); }},
        {"book id carrying JSON", [](TStoreClient& c) { return c.WsGetBookThumbnailLink("small", "1,\"x\":2"); }},
        {"signed book id", [](TStoreClient& c) { return c.WsSetReadingPagePdf("tok", "1", "-1"); }},
        {"gender not a digit",
         [](TStoreClient& c) { return c.WsCreateUserFBWithVerify("f", "u", "a", "b", "m", "", "e", "0", "d"); }},
        {"user name without CP874 form",
         [](TStoreClient& c) { return c.WsRequestNewPassword("smile \xF0\x9F\x98\x80"); }},
        {"password without CP874 form",
         [](TStoreClient& c) { return c.WsUserLoginStartNuvAndKWP("d", "h", "", "u", "\xE2\x82\xAC\xE2\x98\x83"); }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        transport.requests.clear();
        EXPECT_EQ(call(client), "");
        EXPECT_TRUE(transport.requests.empty());
    }
    EXPECT_FALSE(client.WsUserLogout("\xF0\x9F\x98\x80"));
    EXPECT_TRUE(transport.requests.empty());
}

TEST_F(StoreMethodsTest, ResultsFollowTheTransport)
{
    transport.reply = std::string(R"({"status":{"success":"True","message":""},"link":"http://c.test/42.jpg"})");
    EXPECT_EQ(client.WsSyncMyBooks("tok", "0"), *transport.reply);
    EXPECT_EQ(client.WsGetBookThumbnailLink("small", "42"), "http://c.test/42.jpg");

    transport.reply = std::string("nuvvalid17");
    EXPECT_EQ(client.WsIsMyBooksValid("tok"), "nuvvalid17");
    EXPECT_EQ(client.WsGetBookThumbnailLink("small", "42"), "");  // not JSON

    transport.reply = std::string(R"({"status":{}})");
    EXPECT_EQ(client.WsGetBookThumbnailLink("small", "42"), "");  // no link

    transport.reply = std::string();  // went through with an empty body
    EXPECT_TRUE(client.WsUserLogout("tok"));

    transport.reply = std::nullopt;  // failed
    EXPECT_FALSE(client.WsUserLogout("tok"));
    EXPECT_EQ(client.WsGetUserInfo("tok"), "");
}

TEST_F(StoreMethodsTest, CancelTokenReachesTheTransport)
{
    CancelToken token;
    client.WsBookDownloadStartNuv("tok", "42", &token);
    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].cancel, &token);
}

TEST(StoreEndpointsTest, ComeFromTheDeploymentHosts)
{
    DeploymentSettings d;
    d.storeApiHost = "api.example:8443";
    d.storeApiHttpHost = "api.example:8080";
    const auto e = StoreEndpoints::FromDeployment(d);
    EXPECT_EQ(e.apiUrlHttps, "https://api.example:8443/private/nuv/api/released/index.php");
    EXPECT_EQ(e.apiUrlHttp, "http://api.example:8080/private/nuv/api/released/index.php");
}

}  // namespace
}  // namespace quillby
