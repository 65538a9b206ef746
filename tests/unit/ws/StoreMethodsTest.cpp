// Every store method's request as the store receives it: api, method, endpoint, redirect rule,
// time-outs and the exact bytes of "data".
#include "GoldenRequests.h"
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

using namespace golden;

// Keeps every request and answers each with reply; std::nullopt makes the client see a failed
// transport.
class RecordingTransport : public IStoreTransport {
public:
    std::optional<std::string> Post(const StoreRequest& request) override
    {
        requests.push_back(request);
        return reply;
    }
    std::vector<StoreRequest> requests;
    // Defaults to an empty JSON object, so methods that parse the reply get valid JSON.
    std::optional<std::string> reply = std::string("{}");
};

class StoreMethodsTest : public ::testing::Test {
protected:
    RecordingTransport transport;
    // Uses the golden HTTPS and HTTP endpoints, so golden URLs can be compared exactly.
    StoreClient client {transport, StoreEndpoints {kHttps, kHttp}, "QuillbyDemo", "2.1.3.187"};
};

TEST_F(StoreMethodsTest, EveryMethodSendsItsGoldenRequest)
{
    // Each golden entry makes one client call, which must produce exactly one request.
    for (const auto& g : golden::Requests()) {
        SCOPED_TRACE(g.name);
        // Cleared so each entry is checked on its own request.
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
    // Four Thai characters take four CP874 bytes, so the Base64 form has eight characters and the
    // hash has 32 hex digits.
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
    // Mixes quotes, backslashes, a tab, a newline and a control byte; parsing the sent data and
    // comparing fields shows the escaping round-trips.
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
    // Each argument is one the client refuses to write; the call returns "" and sends nothing.
    const std::vector<std::pair<const char*, std::function<std::string(StoreClient&)>>> cases = {
        {"empty book id", [](StoreClient& c) { return c.WsBookDownloadStartNuv("tok", ""); }},
        {"book id with a letter", [](StoreClient& c) { return c.WsUserOpenBook("tok", "4a"); }},
        {"book id carrying JSON", [](StoreClient& c) { return c.WsGetBookThumbnailLink("small", "1,\"x\":2"); }},
        {"signed book id", [](StoreClient& c) { return c.WsSetReadingPagePdf("tok", "1", "-1"); }},
        {"gender not a digit",
         [](StoreClient& c) { return c.WsCreateUserFBWithVerify("f", "u", "a", "b", "m", "", "e", "0", "d"); }},
        {"user name without CP874 form",
         [](StoreClient& c) { return c.WsRequestNewPassword("smile \xF0\x9F\x98\x80"); }},
        {"password without CP874 form",
         [](StoreClient& c) { return c.WsUserLoginStartNuvAndKWP("d", "h", "", "u", "\xE2\x82\xAC\xE2\x98\x83"); }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        transport.requests.clear();
        EXPECT_EQ(call(client), "");
        EXPECT_TRUE(transport.requests.empty());
    }
    // A logout token without a CP874 form gives false, likewise with no request.
    EXPECT_FALSE(client.WsUserLogout("\xF0\x9F\x98\x80"));
    EXPECT_TRUE(transport.requests.empty());
}

TEST_F(StoreMethodsTest, ResultsFollowTheTransport)
{
    // A JSON reply is returned whole by WsSyncMyBooks, while the thumbnail call picks out its
    // "link" field.
    transport.reply = std::string(R"({"status":{"success":"True","message":""},"link":"http://c.test/42.jpg"})");
    EXPECT_EQ(client.WsSyncMyBooks("tok", "0"), *transport.reply);
    EXPECT_EQ(client.WsGetBookThumbnailLink("small", "42"), "http://c.test/42.jpg");

    transport.reply = std::string("nuvvalid17");
    EXPECT_EQ(client.WsIsMyBooksValid("tok"), "nuvvalid17");
    EXPECT_EQ(client.WsGetBookThumbnailLink("small", "42"), "");  // not JSON

    transport.reply = std::string(R"({"status":{}})");
    EXPECT_EQ(client.WsGetBookThumbnailLink("small", "42"), "");  // no link

    // An empty body still counts as success for a bool method; only std::nullopt counts as
    // failure, and string methods then return "".
    transport.reply = std::string();  // went through with an empty body
    EXPECT_TRUE(client.WsUserLogout("tok"));

    transport.reply = std::nullopt;  // failed
    EXPECT_FALSE(client.WsUserLogout("tok"));
    EXPECT_EQ(client.WsGetUserInfo("tok"), "");
}

TEST_F(StoreMethodsTest, CancelTokenReachesTheTransport)
{
    CancelToken token;
    // The token pointer is handed to the transport as it is.
    client.WsBookDownloadStartNuv("tok", "42", &token);
    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].cancel, &token);
}

TEST(StoreEndpointsTest, ComeFromTheDeploymentHosts)
{
    DeploymentSettings d;
    d.storeApiHost = "api.example:8443";
    d.storeApiHttpHost = "api.example:8080";
    // Each URL joins its scheme, the deployment host and the fixed API path.
    const auto e = StoreEndpoints::FromDeployment(d);
    EXPECT_EQ(e.apiUrlHttps, "https://api.example:8443/private/nuv/api/released/index.php");
    EXPECT_EQ(e.apiUrlHttp, "http://api.example:8080/private/nuv/api/released/index.php");
}

}  // namespace
}  // namespace quillby
