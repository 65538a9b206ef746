// The store client against the local store process: what the store records for every method,
// HTTPS with the store's own CA, and the failures the store injects.
#include "GoldenRequests.h"
#include "tests/support/TeststoreProcess.h"

#include "core/crypto/StringCrypto.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/ws/CurlStoreTransport.h"
#include "core/ws/StoreClient.h"
#include "core/ws/StoreReply.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

namespace quillby {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
using json = nlohmann::json;

// Fixed clock handed to the transport. With it, the boundary the store records is expected to
// equal kBoundary in every run.
const LocalTimeStamp kFixedTime {2026, 12, 3, 9, 5, 7, 42};
const std::string kBoundary = "--------120326090507042";

// Decodes standard Base64 by gathering 6 bits per alphabet character and emitting a byte whenever
// 8 are held. Other characters, including '=' padding, are skipped. Example: "TWE=" gives 6, then
// 12 bits (emit, 4 left), then 10 bits (emit, 2 left), so two bytes "Ma". Unsigned overflow of
// value only drops bits already emitted.
std::string Base64Decode(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0;
    unsigned value = 0;
    for (const char c : text) {
        const auto at = alphabet.find(c);
        if (at == std::string::npos)
            continue;
        value = (value << 6) | static_cast<unsigned>(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xff);
        }
    }
    return out;
}

class TeststoreTest : public ::testing::Test {
protected:
    // One store process serves the whole suite; each test resets its state in SetUp instead of
    // restarting it.
    static void SetUpTestSuite() { store = std::make_unique<test::TeststoreProcess>(test::MakeTempDir("teststore")); }
    static void TearDownTestSuite() { store.reset(); }

    void SetUp() override
    {
        // Clears injected failures and the request log, so no test sees another's pending "times"
        // counts or recorded calls.
        Control("DELETE", "/faults");
        Control("DELETE", "/requests");
        // HTTPS calls go to the store's TLS listener and plain calls to its HTTP one; the store's
        // announced CA is what the client trusts.
        deployment.storeApiHost = store->HttpsHost();
        deployment.storeApiHttpHost = store->HttpHost();
        deployment.caBundle = store->Ready("ca");
        deployment.verifyCodeWord = "QuillbyDemo";
    }

    // A control request to the store through a plain transport of our own.
    static json Control(const std::string& verb, const std::string& path, const json& body = nullptr);

    json Log() { return Control("GET", "/requests"); }

    StoreClient Client(IStoreTransport& transport)
    {
        return StoreClient(transport, StoreEndpoints::FromDeployment(deployment), deployment.verifyCodeWord,
                           "2.1.3.187");
    }

    static std::unique_ptr<test::TeststoreProcess> store;
    DeploymentSettings deployment;
    // Trusts the store's CA and uses the fixed clock. It is built with each fixture, after
    // SetUpTestSuite has started the store.
    CurlStoreTransport transport {store->Ready("ca"), [] { return kFixedTime; }};
};

std::unique_ptr<test::TeststoreProcess> TeststoreTest::store;

// Control requests go over plain HTTP to the store's /__control prefix through httplib, so the
// transport under test is not involved. Any verb other than GET or DELETE is sent as a POST with
// the JSON body. No reply or a non-200 status throws, and the reply body must parse as JSON.
json TeststoreTest::Control(const std::string& verb, const std::string& path, const json& body)
{
    httplib::Client control(store->Ready("http"));
    const std::string target = "/__control" + path;
    httplib::Result result = verb == "GET" ? control.Get(target.c_str())
        : verb == "DELETE"                 ? control.Delete(target.c_str())
                                           : control.Post(target.c_str(), body.dump(), "application/json");
    if (!result || result->status != 200)
        throw std::runtime_error("teststore control " + verb + " " + path + " failed");
    return json::parse(result->body);
}

TEST_F(TeststoreTest, StoreRecordsTheGoldenRequestOfEveryMethod)
{
    StoreClient client = Client(transport);
    for (const auto& g : golden::Requests()) {
        SCOPED_TRACE(g.name);
        // The log is cleared per method so it holds only this call; exactly one entry is required.
        Control("DELETE", "/requests");
        g.call(client);
        const json log = Log();
        ASSERT_EQ(log.size(), 1u) << log.dump();
        const json& entry = log[0];
        // Methods whose golden URL is golden::kHttp must go over plain HTTP and all others over
        // HTTPS. Every call is a POST to the same API path, differing only in its multipart
        // fields.
        EXPECT_EQ(entry.value("scheme", ""), g.url == golden::kHttp ? "http" : "https");
        EXPECT_EQ(entry.value("method", ""), "POST");
        EXPECT_EQ(entry.value("path", ""), StoreEndpoints::kApiPath);
        EXPECT_EQ(entry.value("api", ""), g.api);
        EXPECT_EQ(entry.value("store_method", ""), g.method);
        EXPECT_EQ(entry.value("boundary", ""), kBoundary);
        // The whole body is compared byte for byte after decoding, which also fixes the field
        // order api, method, data.
        EXPECT_EQ(Base64Decode(entry.value("body_base64", "")),
                  MultipartBody(kBoundary, {{"api", g.api}, {"method", g.method}, {"data", g.data}}));
        EXPECT_EQ(entry["headers"].value("User-Agent", ""), CurlStoreTransport::kUserAgent);
    }
}

TEST_F(TeststoreTest, HttpsWithTheStoresCaSignsInAndReadsTheReply)
{
    StoreClient client = Client(transport);
    // Signs in with the account the store announced on its ready line; the token from this reply
    // drives the later calls.
    const std::string reply =
        client.WsUserLoginStartNuvAndKWP("dev1", "host", "", store->Ready("user"), store->Ready("password"));
    const auto parsed = StoreReply::Parse(reply);
    ASSERT_TRUE(parsed) << reply;
    EXPECT_EQ(parsed->Success(), "True") << reply;
    const std::string token = parsed->Data("token").value_or("");
    EXPECT_FALSE(token.empty()) << reply;

    const auto info = StoreReply::Parse(client.WsGetUserInfo(token));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Data("username"), store->Ready("user"));

    const auto sync = StoreReply::Parse(client.WsSyncMyBooks(token, "0"));
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->Success(), "True");
    EXPECT_TRUE(sync->Top("update"));
    EXPECT_TRUE(sync->Data("version"));

    const std::string valid = client.WsIsMyBooksValid(token);
    // rfind from position 0 checks only that the reply starts with "nuvvalid".
    EXPECT_EQ(valid.rfind("nuvvalid", 0), 0u) << valid;

    // A user name with a quote and a backslash reaches the store as readable JSON: it is an
    // unknown user, not a malformed request.
    const auto odd = StoreReply::Parse(client.WsUserLoginStartNuvAndKWP("dev1", "host", "", "a\"b\\c", "x"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->Message(), "USERUserLoginIncorrectUsernameOrPassword");
}

TEST_F(TeststoreTest, SignUpAndSignInWithAThaiPassword)
{
    // The store keeps the MD5 of the 8-bit password from the sign-up and checks the Base64 of
    // the 8-bit password at sign-in: both must be over the same CP874 bytes.
    const std::string password = "\xe0\xb8\xa3\xe0\xb8\xab\xe0\xb8\xb1\xe0\xb8\xaa"
                                 "1";  // "รหัส1"
    StoreClient client = Client(transport);
    const auto created = StoreReply::Parse(client.WsCreateUserWithVerify("ThaiUser", password, golden::kThaiUtf8, "Doe",
                                                                         "1", "1990-01-02", "thai@x.th", "0", "TU"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->Success(), "True") << created->Message().value_or("");

    // Signs in with a lower-case name after creating "ThaiUser"; success means the store matches
    // the name without regard to case.
    const auto login = StoreReply::Parse(client.WsUserLoginStartNuvAndKWP("dev1", "host", "", "thaiuser", password));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->Success(), "True") << login->Message().value_or("");
    const auto info = StoreReply::Parse(client.WsGetUserInfo(login->Data("token").value_or("")));
    ASSERT_TRUE(info);
    // The first name given at sign-up comes back unchanged as UTF-8.
    EXPECT_EQ(info->Data("user_firstname"), golden::kThaiUtf8);

    // A wrong password for an existing account gives a "False" reply, not empty text.
    const auto wrong = StoreReply::Parse(client.WsUserLoginStartNuvAndKWP("dev1", "host", "", "thaiuser", "x"));
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->Success(), "False");
}

TEST_F(TeststoreTest, InjectedFailuresGiveEmptyText)
{
    StoreClient client = Client(transport);
    // Each fault fires once ("times": 1), so later calls to the same method are unaffected. An
    // HTML 500 and an unfollowed 302 both end as empty text.
    Control("POST", "/faults", {{"method", "getUserInfo"}, {"kind", "html"}, {"status", 500}, {"times", 1}});
    EXPECT_EQ(client.WsGetUserInfo("tok"), "");

    Control("POST", "/faults", {{"method", "bookDownloadStartNuv"}, {"kind", "status"}, {"status", 302}, {"times", 1}});
    EXPECT_EQ(client.WsBookDownloadStartNuv("tok", "42"), "");

    Control("POST", "/faults", {{"method", "syncMyBooks"}, {"kind", "html"}, {"status", 200}, {"times", 1}});
    // A 200 with an HTML body still comes through as text; only parsing rejects it.
    const std::string html = client.WsSyncMyBooks("tok", "0");  // a body, but not the store's frame
    EXPECT_FALSE(StoreReply::Parse(html));

    // The store stalls 6 s, and the call must end before 7 s with empty text, so the client's own
    // limit stopped it.
    Control("POST", "/faults", {{"method", "userOpenBook"}, {"kind", "delay"}, {"delay_ms", 6000}, {"times", 1}});
    const auto start = SteadyClock::now();
    EXPECT_EQ(client.WsUserOpenBook("tok", "42"), "");
    EXPECT_LT(SteadyClock::now() - start, 7s);
}

TEST_F(TeststoreTest, UntrustedCertificateGivesEmptyText)
{
    // An empty CA path leaves only the system trust store, which does not hold the store's CA.
    CurlStoreTransport systemTrust("", [] { return kFixedTime; });
    StoreClient client = Client(systemTrust);
    EXPECT_EQ(client.WsGetUserInfo("tok"), "");
    EXPECT_TRUE(Log().empty());  // the handshake failed before any request
}

}  // namespace
}  // namespace quillby
