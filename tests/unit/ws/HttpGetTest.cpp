// The streaming GET and the redirect rule of every transfer, against the local store and its
// faults: what arrives on disk, what never does, and what is never sent in clear.
#include "ScriptedServer.h"
#include "tests/support/TeststoreHttp.h"
#include "tests/support/TeststoreProcess.h"

#include "core/state/Global.h"
#include "core/ws/CancelToken.h"
#include "core/ws/CurlHttpGetter.h"
#include "core/ws/CurlStoreTransport.h"
#include "core/ws/StoreReply.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>

namespace quillby {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using test::ScriptedServer;

const std::string kApiPath = "/private/nuv/api/released/index.php";
const std::string kPackPath = "/download/primary/books/100103/0000100103_0.nuv";
const std::string kEpubPath = "/download/primary/books/100201/0000100201.nvbk";
const std::string kCoverPath = "/covers/small/100101.jpg";

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class HttpGetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { store = std::make_unique<test::TeststoreProcess>(test::MakeTempDir("teststore")); }
    static void TearDownTestSuite() { store.reset(); }

    void SetUp() override
    {
        ASSERT_EQ(test::HttpDelete(store->Control() + "/faults").status, 200);
        ASSERT_EQ(test::HttpDelete(store->Control() + "/requests").status, 200);
        folder = test::MakeTempDir("get");
    }

    static void AddFault(const json& rule)
    {
        ASSERT_EQ(test::HttpPost(store->Control() + "/faults", rule.dump(), "application/json").status, 200);
    }

    // The store's request log: (scheme, HTTP method, path) of every request since the last SetUp.
    static std::vector<std::tuple<std::string, std::string, std::string>> Requests()
    {
        std::vector<std::tuple<std::string, std::string, std::string>> out;
        for (const auto& entry : json::parse(test::HttpGet(store->Control() + "/requests").body))
            out.emplace_back(entry.value("scheme", ""), entry.value("method", ""), entry.value("path", ""));
        return out;
    }

    // The bytes the store serves for `path`, straight from its catalogue folder.
    static std::string Served(const std::string& path)
    {
        const auto catalogue = store->DataFolder() / "catalogue";
        if (path == kPackPath)
            return ReadAll(catalogue / "packs/0000100103_0.nuv");
        if (path == kEpubPath)
            return ReadAll(catalogue / "epub/0000100201.nvbk");
        return ReadAll(catalogue / "covers/small/100101.jpg");
    }

    static std::string Url(const std::string& path, const std::string& base = store->Https())
    {
        return base + path + (path == kPackPath ? "?action=download_file" : "");
    }

    static GetRequest Get(const std::string& url)
    {
        GetRequest r;
        r.url = url;
        r.stallLimitMs = 1000;
        return r;
    }

    static std::unique_ptr<test::TeststoreProcess> store;
    CurlHttpGetter getter {store->CaFile()};
    fs::path folder;
};

std::unique_ptr<test::TeststoreProcess> HttpGetTest::store;

TEST_F(HttpGetTest, FileArrivesByteIdenticalWithItsProgress)
{
    for (const auto& [path, base] :
         {std::pair {kPackPath, store->Https()}, {kEpubPath, store->Http()}, {kCoverPath, store->Provider()}}) {
        SCOPED_TRACE(path + " from " + base);
        const std::string expected = Served(path);
        ASSERT_GT(expected.size(), 1000u);
        std::vector<GetProgress> seen;
        GetRequest request = Get(Url(path, base));
        request.onProgress = [&seen](const GetProgress& p) { seen.push_back(p); };
        const fs::path target = folder / fs::path(path).filename();

        const GetResult result = getter.GetToFile(request, target);
        EXPECT_TRUE(result.Ok()) << GetFailureName(result.failure);
        EXPECT_EQ(result.status, 200);
        EXPECT_EQ(result.contentLength, expected.size());
        EXPECT_EQ(result.received, expected.size());
        EXPECT_TRUE(ReadAll(target) == expected);
        EXPECT_EQ(Entries(folder), std::vector<std::string> {target.filename().string()});  // no temporary left
        ASSERT_FALSE(seen.empty());
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_GT(seen[i].received, seen[i - 1].received);
        EXPECT_EQ(seen.back().received, expected.size());
        EXPECT_EQ(seen.back().total, expected.size());
        fs::remove(target);
    }
}

TEST_F(HttpGetTest, FailedTransfersLeaveNoFile)
{
    const struct {
        const char* name;
        json fault;
        std::string path;
        GetFailure failure;
        long status;
        int deadlineMs = kGetDeadlineMs;
    } table[] = {
        {"stall past the limit",
         {{"path", kPackPath}, {"kind", "stall"}, {"after_bytes", 1000}, {"stall_ms", 5000}},
         kPackPath,
         GetFailure::Stalled,
         200},
        {"cut short of its Content-Length",
         {{"path", kPackPath}, {"kind", "truncate"}, {"mode", "length"}, {"after_bytes", 1000}},
         kPackPath,
         GetFailure::Truncated,
         200},
        {"chunked without its last chunk",
         {{"path", kEpubPath}, {"kind", "truncate"}, {"mode", "chunked"}, {"after_bytes", 1000}},
         kEpubPath,
         GetFailure::Truncated,
         200},
        {"a reply that drips past the deadline (lost connection)",
         {{"path", kPackPath}, {"kind", "drip"}, {"drip_bytes", 100}, {"drip_ms", 100}},
         kPackPath,
         GetFailure::Network,
         200,
         1500},
        {"HTTP 404", nullptr, "/download/primary/books/100103/0000100103_99.nuv?action=download_file",
         GetFailure::HttpStatus, 404},
        {"HTTP 500 with a page",
         {{"path", kCoverPath}, {"kind", "status"}, {"status", 500}},
         kCoverPath,
         GetFailure::HttpStatus,
         500},
        {"redirect not followed",
         {{"path", kCoverPath}, {"kind", "status"}, {"status", 302}, {"location", "/covers/small/100102.jpg"}},
         kCoverPath,
         GetFailure::HttpStatus,
         302},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(test::HttpDelete(store->Control() + "/faults").status, 200);
        if (!row.fault.is_null())
            AddFault(row.fault);
        GetRequest request = Get(store->Https() + row.path + (row.path == kPackPath ? "?action=download_file" : ""));
        request.followRedirects = row.status != 302;
        request.deadlineMs = row.deadlineMs;
        const fs::path target = folder / "file";

        const GetResult result = getter.GetToFile(request, target);
        EXPECT_EQ(GetFailureName(result.failure), std::string(GetFailureName(row.failure)));
        EXPECT_EQ(result.status, row.status);
        EXPECT_TRUE(Entries(folder).empty()) << Entries(folder).front();
    }

    // A failed download leaves an earlier file of that name as it was.
    std::ofstream(folder / "file") << "earlier";
    EXPECT_EQ(getter.GetToFile(Get(store->Https() + "/covers/small/nope.jpg"), folder / "file").status, 404);
    EXPECT_EQ(ReadAll(folder / "file"), "earlier");
    EXPECT_EQ(Entries(folder), std::vector<std::string> {"file"});
}

TEST_F(HttpGetTest, CancelFromAnotherThreadLeavesNoFile)
{
    AddFault({{"path", kPackPath}, {"kind", "stall"}, {"after_bytes", 1000}, {"stall_ms", 20000}});
    CancelToken token;
    std::promise<void> firstData;
    bool told = false;
    GetRequest request = Get(Url(kPackPath));
    request.stallLimitMs = 30000;
    request.cancel = &token;
    request.onProgress = [&](const GetProgress&) {
        if (!std::exchange(told, true))
            firstData.set_value();
    };
    auto running = std::async(std::launch::async, [&] { return getter.GetToFile(request, folder / "pack.nuv"); });
    ASSERT_EQ(firstData.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    token.Cancel();
    ASSERT_EQ(running.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(running.get().failure, GetFailure::Cancelled);
    EXPECT_TRUE(Entries(folder).empty());

    // A token raised before the GET sends nothing at all.
    const size_t before = Requests().size();
    EXPECT_EQ(getter.GetToFile(request, folder / "pack.nuv").failure, GetFailure::Cancelled);
    EXPECT_EQ(Requests().size(), before);
    EXPECT_TRUE(Entries(folder).empty());
}

TEST_F(HttpGetTest, RedirectFromHttpsToHttpIsRefusedForGetAndPost)
{
    CurlStoreTransport transport(store->CaFile());
    for (const int status : {301, 302, 303, 307, 308}) {
        for (const bool post : {false, true}) {
            SCOPED_TRACE(std::to_string(status) + (post ? " POST" : " GET"));
            ASSERT_EQ(test::HttpDelete(store->Control() + "/faults").status, 200);
            ASSERT_EQ(test::HttpDelete(store->Control() + "/requests").status, 200);
            const std::string path = post ? kApiPath : kCoverPath;
            // Upper case, as a server may send it: a scheme is a scheme.
            const std::string clear = "HTTP://" + store->Http().substr(7) + path;
            AddFault({{"path", path}, {"kind", "status"}, {"status", status}, {"location", clear}, {"times", 1}});
            if (post) {
                StoreRequest r;
                r.url = store->ApiUrl();
                r.api = "KWP";
                r.method = "userLoginStartNuvAndKWP";
                r.data = R"({"username":"demo","password":"ZGVtbzEyMzQ="})";
                r.followRedirects = true;
                EXPECT_EQ(transport.Post(r), std::nullopt);
            } else {
                const GetResult result = getter.GetToFile(Get(store->Https() + path), folder / "cover.jpg");
                EXPECT_EQ(result.failure, GetFailure::RedirectRefused);
                EXPECT_EQ(result.status, status);
                EXPECT_TRUE(Entries(folder).empty());
            }
            for (const auto& [scheme, method, seenPath] : Requests())
                EXPECT_EQ(scheme, "https") << method << " " << seenPath;
        }
    }
}

TEST_F(HttpGetTest, RedirectToAnotherHttpsAddressIsFollowed)
{
    // localhost is another host name of the same store, under the same CA.
    AddFault({{"path", kCoverPath},
              {"kind", "status"},
              {"status", 302},
              {"location", store->Provider() + kCoverPath},
              {"times", 1}});
    const GetResult result = getter.GetToFile(Get(Url(kCoverPath)), folder / "cover.jpg");
    EXPECT_TRUE(result.Ok()) << GetFailureName(result.failure);
    EXPECT_TRUE(ReadAll(folder / "cover.jpg") == Served(kCoverPath));

    // The store's POST follows a 307 to https with its body.
    CurlStoreTransport transport(store->CaFile());
    AddFault({{"path", kApiPath},
              {"kind", "status"},
              {"status", 307},
              {"location", store->Provider() + kApiPath},
              {"times", 1}});
    StoreRequest r;
    r.url = store->ApiUrl();
    r.api = "KWP";
    r.method = "userLoginStartNuvAndKWP";
    r.data = R"({"username":"demo","password":"ZGVtbzEyMzQ="})";
    r.followRedirects = true;
    const auto reply = transport.Post(r);
    ASSERT_TRUE(reply);
    const auto parsed = StoreReply::Parse(*reply);
    ASSERT_TRUE(parsed) << *reply;
    EXPECT_EQ(parsed->Success(), "True") << *reply;

    // Plain http may move up to https.
    AddFault({{"path", kCoverPath},
              {"kind", "status"},
              {"status", 301},
              {"location", store->Https() + kCoverPath},
              {"times", 1}});
    EXPECT_TRUE(getter.GetToMemory(Get(Url(kCoverPath, store->Http()))).Ok());

    std::vector<std::tuple<std::string, std::string, std::string>> expected {
        {"https", "GET", kCoverPath}, {"https", "GET", kCoverPath}, {"https", "POST", kApiPath},
        {"https", "POST", kApiPath},  {"http", "GET", kCoverPath},  {"https", "GET", kCoverPath}};
    EXPECT_EQ(Requests(), expected);
}

TEST_F(HttpGetTest, SmallRepliesInMemory)
{
    const GetResult cover = getter.GetToMemory(Get(Url(kCoverPath)));
    EXPECT_TRUE(cover.Ok());
    EXPECT_TRUE(cover.body == Served(kCoverPath));

    GetRequest small = Get(Url(kCoverPath));
    small.maxMemoryBytes = 100;
    const GetResult tooLarge = getter.GetToMemory(small);
    EXPECT_EQ(tooLarge.failure, GetFailure::TooLarge);
    EXPECT_TRUE(tooLarge.body.empty());

    // An error reply is kept for callers that read it (the code exchange answers its errors so).
    AddFault({{"path", kCoverPath}, {"kind", "status"}, {"status", 400}, {"body", R"({"error":"used code"})"}});
    const GetResult refused = getter.GetToMemory(Get(Url(kCoverPath)));
    EXPECT_EQ(refused.failure, GetFailure::HttpStatus);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body, R"({"error":"used code"})");

    AddFault({{"path", kEpubPath}, {"kind", "truncate"}, {"mode", "length"}, {"after_bytes", 10}});
    const GetResult cut = getter.GetToMemory(Get(Url(kEpubPath)));
    EXPECT_EQ(cut.failure, GetFailure::Truncated);
    EXPECT_TRUE(cut.body.empty());
}

TEST_F(HttpGetTest, TenCoversAtOnceThroughOneGetter)
{
    // The cover fetcher's ten workers share one getter.
    std::vector<std::string> ids;
    for (int id = 100101; id <= 100110; ++id)
        ids.push_back(std::to_string(id));
    std::vector<std::future<GetResult>> running;
    for (const auto& id : ids)
        running.push_back(std::async(std::launch::async, [&, id] {
            GetRequest request = Get(store->Http() + "/covers/small/" + id + ".jpg");
            // Ten transfers at once on a busy machine may wait for the store longer than the
            // stall limit the other cases test.
            request.stallLimitMs = 10000;
            return getter.GetToFile(request, folder / (id + ".jpg"));
        }));
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        const GetResult result = running[i].get();
        EXPECT_TRUE(result.Ok()) << "failure " << static_cast<int>(result.failure);
        EXPECT_TRUE(ReadAll(folder / (ids[i] + ".jpg")) ==
                    ReadAll(store->DataFolder() / "catalogue/covers/small" / (ids[i] + ".jpg")));
    }
    EXPECT_EQ(Entries(folder).size(), ids.size());
}

TEST_F(HttpGetTest, TargetFolderMissingFailsBeforeSending)
{
    const GetResult result = getter.GetToFile(Get(Url(kCoverPath)), folder / "missing" / "cover.jpg");
    EXPECT_EQ(result.failure, GetFailure::File);
    EXPECT_TRUE(Requests().empty());
}

// The proxy a GET takes follows the address's scheme.
TEST(HttpGetProxyTest, HttpAddressesUseHttpProxyAndHttpsProxyIsNotAskedForThem)
{
    for (const char* v :
         {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        ::unsetenv(v);
    TGlobal global;
    CurlHttpGetter getter("", SystemProxySource(global));
    ScriptedServer proxy([](const std::string&) { return ScriptedServer::Plain(200, "via proxy"); });
    ScriptedServer direct([](const std::string&) { return ScriptedServer::Plain(200, "direct"); });
    const std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
    GetRequest viaProxy;
    viaProxy.url = "http://store.invalid/covers/small/1.jpg";
    GetRequest toDirect;
    toDirect.url = direct.Url("/covers/small/1.jpg");

    ::setenv("http_proxy", proxyAddress.c_str(), 1);
    EXPECT_EQ(getter.GetToMemory(viaProxy).body, "via proxy");
    ::unsetenv("http_proxy");

    ::setenv("https_proxy", proxyAddress.c_str(), 1);
    EXPECT_EQ(getter.GetToMemory(toDirect).body, "direct");
    ::setenv("all_proxy", proxyAddress.c_str(), 1);
    EXPECT_EQ(getter.GetToMemory(viaProxy).body, "via proxy");
    ::unsetenv("https_proxy");
    ::unsetenv("all_proxy");

    const auto seen = proxy.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].rfind("GET http://store.invalid/covers/small/1.jpg HTTP/1.1\r\n", 0), 0u) << seen[0];
    EXPECT_EQ(direct.Requests().size(), 1u);
}

TEST(HttpGetLogTest, TheQueryNeverReachesTheLog)
{
    ASSERT_STREQ(std::getenv("QUILLBY_DEBUG"), "1");
    ScriptedServer server([](const std::string&) { return ScriptedServer::Plain(200, "access_token=tok-55"); });
    CurlHttpGetter getter("");
    GetRequest r;
    r.url = server.Url("/oauth/access_token?client_id=1&client_secret=s3cret-9&code=code-77");
    testing::internal::CaptureStderr();
    const GetResult result = getter.GetToMemory(r);
    r.url = "http://user:pa55@127.0.0.1:" + std::to_string(test::ClosedPort()) + "/x?code=code-77";
    getter.GetToMemory(r);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(result.Ok());
    EXPECT_NE(log.find("/oauth/access_token"), std::string::npos) << log;
    for (const char* secret : {"s3cret-9", "code-77", "tok-55", "pa55"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in:\n" << log;
}

}  // namespace
}  // namespace quillby
