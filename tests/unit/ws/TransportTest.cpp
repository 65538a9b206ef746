// The store transport over real sockets: the bytes on the wire, the failure rule, time-outs,
// redirects, TLS, proxy, cancel and what reaches the debug log.
#include "ScriptedServer.h"
#include "TestCertificates.h"

#include "core/state/Global.h"
#include "core/ws/CancelToken.h"
#include "core/ws/CurlLibrary.h"
#include "core/ws/CurlStoreTransport.h"
#include "core/ws/MultipartBody.h"
#include "core/ws/StoreClient.h"
#include "core/ws/TransferLibraryFault.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace quillby {
namespace {

using namespace std::chrono_literals;
using test::ScriptedServer;
using SteadyClock = std::chrono::steady_clock;

// The debug log is on for this whole program, so the log test sees everything it would write.
[[maybe_unused]] const bool kDebugOn = [] { return ::setenv("QUILLBY_DEBUG", "1", 1) == 0; }();

// Same fixed clock as the store tests, so the boundary in the expected frame below stays constant.
const LocalTimeStamp kFixedTime {2026, 12, 3, 9, 5, 7, 42};
// Smallest store reply that reports success; servers return it so Post has a known body to hand
// back.
const std::string kJsonOk = R"({"status":{"success":"True","message":""}})";

// A syncMyBooks request with a token as default data; tests then adjust the url, timing, redirect
// and cancel fields.
StoreRequest Request(const std::string& url, const std::string& data = R"({"token":"tok"})")
{
    StoreRequest r;
    r.url = url;
    r.api = "MyBook";
    r.method = "syncMyBooks";
    r.data = data;
    return r;
}

std::string BodyOf(const std::string& raw)
{
    return raw.substr(raw.find("\r\n\r\n") + 4);
}

class TransportTest : public ::testing::Test {
protected:
    // Empty CA path: these tests use plain HTTP, so no CA is needed.
    CurlStoreTransport transport {"", [] { return kFixedTime; }};
};

TEST_F(TransportTest, SendsTheMultipartFrameByteForByte)
{
    ScriptedServer server([](const std::string&) { return ScriptedServer::Plain(200, kJsonOk); });
    // The data carries raw non-ASCII bytes and an escaped quote, which must reach the frame
    // unchanged.
    const std::string data = "{\"username\":\"\xca\xc1\",\"x\":\"a\\\"b\"}";
    EXPECT_EQ(transport.Post(Request(server.Url(), data)), kJsonOk);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& raw = requests[0];
    // The head keeps the CRLF ending the last header, so each header search below can be anchored
    // by CRLF on both sides.
    const std::string head = raw.substr(0, raw.find("\r\n\r\n") + 2);
    EXPECT_EQ(head.rfind("POST /private/nuv/api/released/index.php HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nContent-Type: multipart/form-data; boundary=--------120326090507042\r\n"),
              std::string::npos)
        << head;
    // An Expect header would make the client wait for a 100 Continue before sending the body; the
    // transport must send none.
    EXPECT_EQ(head.find("Expect:"), std::string::npos) << head;
    // Each delimiter line is two dashes plus the boundary from Content-Type, and the last one adds
    // two trailing dashes, as multipart/form-data requires.
    EXPECT_EQ(BodyOf(raw),
              "----------120326090507042\r\n"
              "Content-Disposition: form-data; name=\"api\"\r\n\r\nMyBook\r\n"
              "----------120326090507042\r\n"
              "Content-Disposition: form-data; name=\"method\"\r\n\r\nsyncMyBooks\r\n"
              "----------120326090507042\r\n"
              "Content-Disposition: form-data; name=\"data\"\r\n\r\n" +
                  data + "\r\n----------120326090507042--\r\n");
}

TEST_F(TransportTest, FailuresGiveNoReply)
{
    // Each row is a reply that must give nullopt: error statuses, a redirect the request does not
    // follow, redirects to non-HTTP schemes, a body shorter than its Content-Length, and no status
    // line. follows sets followRedirects, so the scheme rows are refused even with redirects
    // allowed.
    const struct {
        const char* name;
        ScriptedServer::Reply reply;
        bool follows;
    } table[] = {
        {"HTTP 500 with an HTML body", ScriptedServer::Plain(500, "<html><body>Internal error</body></html>"), true},
        {"HTTP 404", ScriptedServer::Plain(404, kJsonOk), true},
        {"302 on a method that does not follow", ScriptedServer::Plain(302, kJsonOk, "Location: /elsewhere\r\n"),
         false},
        {"redirect to a file URL", ScriptedServer::Plain(302, "", "Location: file:///etc/passwd\r\n"), true},
        {"redirect to ftp", ScriptedServer::Plain(301, "", "Location: ftp://127.0.0.1/x\r\n"), true},
        {"body cut short",
         {{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{\"status\""}, {}},
         true},
        {"no status line", {{"garbage\r\n\r\n"}, {}}, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // A fresh server per row, so each reply is the only one that server gives.
        ScriptedServer server([&](const std::string&) { return row.reply; });
        auto r = Request(server.Url());
        r.followRedirects = row.follows;
        EXPECT_EQ(transport.Post(r), std::nullopt);
    }
}

TEST_F(TransportTest, ClosedPortFailsPromptly)
{
    const auto start = SteadyClock::now();
    // A refused connection on a closed port must fail at once rather than after a time-out.
    EXPECT_EQ(transport.Post(Request("http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/x")), std::nullopt);
    EXPECT_LT(SteadyClock::now() - start, 5s);
}

TEST_F(TransportTest, FollowsRedirectsOnlyWhenAsked)
{
    // The POST to the store path is redirected, and the follow-up request to /moved gets the plain
    // reply.
    ScriptedServer server([](const std::string& raw) {
        if (raw.rfind("POST /private", 0) == 0)
            return ScriptedServer::Plain(302, "", "Location: /moved\r\n");
        return ScriptedServer::Plain(200, "moved here");
    });
    auto r = Request(server.Url());
    r.followRedirects = true;
    EXPECT_EQ(transport.Post(r), "moved here");
    r.followRedirects = false;
    EXPECT_EQ(transport.Post(r), std::nullopt);
}

TEST_F(TransportTest, EmptyBodyWithSuccessStatusIsAReply)
{
    ScriptedServer server([](const std::string&) { return ScriptedServer::Plain(200, ""); });
    // An empty body with status 200 is an empty reply, distinct from nullopt for a failure.
    EXPECT_EQ(transport.Post(Request(server.Url())), "");
}

TEST_F(TransportTest, StalledUserOpenBookGivesUpWithinSevenSeconds)
{
    ScriptedServer server([](const std::string&) {
        auto reply = ScriptedServer::Plain(200, kJsonOk);
        reply.pause = 6s;
        return reply;
    });
    // Both endpoints point at the scripted server, whose reply comes only after a 6 s pause.
    // WsUserOpenBook turns the failed transfer into empty text.
    StoreClient client(transport, {server.Url(), server.Url()}, "QuillbyDemo", "2.1.3.187");
    const auto start = SteadyClock::now();
    EXPECT_EQ(client.WsUserOpenBook("tok", "42"), "");
    const auto took = SteadyClock::now() - start;
    EXPECT_LT(took, 7s);
    EXPECT_GE(took, 4500ms);  // the read time-out (5 s), not the connect time-out, ended it
}

TEST_F(TransportTest, ReadTimeOutIsTheLongestSilenceNotTheWholeTransfer)
{
    // Seven pieces 300 ms apart: 2.1 s in all, but never 1 s without data.
    const std::string body = "0123456";
    ScriptedServer server([&](const std::string&) {
        // Headers go in the first chunk, then one byte per chunk; the second value is the pause
        // between chunks.
        ScriptedServer::Reply reply {{"HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\n"}, 300ms};
        for (char c : body)
            reply.chunks.emplace_back(1, c);
        return reply;
    });
    auto r = Request(server.Url());
    // A 1 s read limit is below the 2.1 s total but above every 300 ms gap, so the transfer must
    // complete.
    r.readTimeoutMs = 1000;
    EXPECT_EQ(transport.Post(r), body);
}

TEST_F(TransportTest, AReplyThatNeverStopsDrippingFailsAtTheDeadline)
{
    // Never 1 s without data, but 4 s in all: the read time-out alone would wait it out.
    ScriptedServer server([&](const std::string&) {
        ScriptedServer::Reply reply {{"HTTP/1.1 200 OK\r\nContent-Length: 20\r\nConnection: close\r\n\r\n"}, 200ms};
        for (int i = 0; i < 20; ++i)
            reply.chunks.emplace_back(1, 'x');
        return reply;
    });
    auto r = Request(server.Url());
    r.readTimeoutMs = 1000;
    // Twenty bytes at 200 ms take about 4 s. A 1.5 s deadline cuts the transfer off while 10 s
    // lets it complete, so the deadline bounds the whole transfer.
    r.deadlineMs = 1500;
    EXPECT_EQ(transport.Post(r), std::nullopt);
    r.deadlineMs = 10000;
    EXPECT_EQ(transport.Post(r), std::string(20, 'x'));
}

TEST_F(TransportTest, CancelFromAnotherThreadEndsTheTransferWithinHalfASecond)
{
    ScriptedServer server([](const std::string&) {
        auto reply = ScriptedServer::Plain(200, kJsonOk);
        reply.pause = 20s;
        return reply;
    });
    // The token is shared: Cancel on this thread must stop the Post running on the async thread.
    CancelToken token;
    auto r = Request(server.Url());
    r.cancel = &token;
    auto result = std::async(std::launch::async, [&] { return transport.Post(r); });
    // Cancels only once the server holds the request, so a transfer in progress is stopped rather
    // than one not yet sent.
    ASSERT_TRUE(server.WaitForRequests(1));
    const auto cancelled = SteadyClock::now();
    token.Cancel();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    // The server would pause 20 s, so ending within 500 ms shows the cancel, not the reply, ended
    // it.
    EXPECT_LT(SteadyClock::now() - cancelled, 500ms);
    EXPECT_EQ(result.get(), std::nullopt);

    // A token raised before the request sends nothing.
    EXPECT_EQ(transport.Post(r), std::nullopt);
    // Still one request: the Post with the raised token never reached the server.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(TransportTest, UsesTheSystemProxyUnlessNoProxyListsTheHost)
{
    TGlobal global;
    // The transport gets a proxy source built from TGlobal; the test drives it through the
    // http_proxy and no_proxy variables.
    CurlStoreTransport transport(
        "", [] { return kFixedTime; }, SystemProxySource(global));
    ScriptedServer proxy([](const std::string&) { return ScriptedServer::Plain(200, "via proxy"); });
    ::setenv("http_proxy", ("127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
    // store.invalid cannot resolve, so a reply proves the request went through the proxy, whose
    // request line carries the absolute URL.
    EXPECT_EQ(transport.Post(Request("http://store.invalid/private/nuv/api/released/index.php")), "via proxy");
    const auto seen = proxy.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("POST http://store.invalid/private/nuv/api/released/index.php HTTP/1.1\r\n", 0), 0u);

    ScriptedServer direct([](const std::string&) { return ScriptedServer::Plain(200, "direct"); });
    ::setenv("no_proxy", "localhost,127.0.0.1", 1);
    EXPECT_EQ(transport.Post(Request(direct.Url())), "direct");
    ::unsetenv("http_proxy");
    ::unsetenv("no_proxy");
    // Both variables are removed first, so later tests in this process are not sent to a proxy
    // that is about to close.
    EXPECT_EQ(proxy.Requests().size(), 1u);
}

// An HTTPS server on 127.0.0.1 answering every store request with `body`; stopped and joined
// before it is destroyed.
class HttpsServer {
public:
    // The SSL server is loaded with the server certificate and key from the PEM files.
    HttpsServer(const test::TestCertificates& certs, const std::string& body)
        : server_(certs.certFile.c_str(), certs.keyFile.c_str())
    {
        server_.Post("/private/nuv/api/released/index.php",
                     [body](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/html"); });
        // The socket listens from here on; connections queue until the accept loop runs.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~HttpsServer()
    {
        while (!server_.is_running())
            std::this_thread::yield();  // stop() before the loop started would be lost
        server_.stop();
        // join returns once stop has ended listen_after_bind on the worker thread.
        thread_.join();
    }
    // host lets a test reach the same port by name, e.g. "localhost", to check it against the
    // certificate's alternative names.
    std::string Url(const std::string& host = "127.0.0.1") const
    {
        return "https://" + host + ":" + std::to_string(port_) + "/private/nuv/api/released/index.php";
    }

private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
};

class TlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        certs = test::MakeTestCertificates(test::MakeTempDir("tls"), {"IP:127.0.0.1", "DNS:localhost"});
        otherCa = test::MakeTestCertificates(test::MakeTempDir("other"), {"IP:127.0.0.1"});
    }

    test::TestCertificates certs;
    test::TestCertificates otherCa;
};

TEST_F(TlsTest, HttpsWithTheTrustedCaSucceedsAndAnyOtherPeerFails)
{
    HttpsServer server(certs, kJsonOk);
    // Trusting certs' CA accepts the server both by IP and by the name localhost, since both are
    // alternative names.
    CurlStoreTransport trusting(certs.caFile.string());
    EXPECT_EQ(trusting.Post(Request(server.Url())), kJsonOk);
    EXPECT_EQ(trusting.Post(Request(server.Url("localhost"))), kJsonOk);

    CurlStoreTransport wrongCa(otherCa.caFile.string());
    EXPECT_EQ(wrongCa.Post(Request(server.Url())), std::nullopt);
    // An empty CA path means system trust only, which lacks the throw-away CA.
    CurlStoreTransport systemStore("");
    EXPECT_EQ(systemStore.Post(Request(server.Url())), std::nullopt);
}

TEST_F(TlsTest, CertificateForAnotherHostFails)
{
    const auto elsewhere = test::MakeTestCertificates(test::MakeTempDir("host"), {"DNS:store.example"});
    HttpsServer server(elsewhere, kJsonOk);
    CurlStoreTransport transport(elsewhere.caFile.string());
    EXPECT_EQ(transport.Post(Request(server.Url())), std::nullopt);
}

TEST(StoreLogTest, NoBodyTokenOrPasswordReachesTheLog)
{
    // kDebugOn set QUILLBY_DEBUG before any test ran; without it the log would be empty and the
    // test would prove nothing.
    ASSERT_STREQ(std::getenv("QUILLBY_DEBUG"), "1");
    ScriptedServer server([](const std::string&) {
        return ScriptedServer::Plain(200, R"({"status":{"success":"True"},"data":{"token":"srv-token-77"}})");
    });
    // A second server answers 500 with an HTML page, so the failure path of the log is exercised
    // too.
    ScriptedServer failing([](const std::string&) { return ScriptedServer::Plain(500, "<html>secret-page</html>"); });
    CurlStoreTransport transport("");
    StoreClient client(transport, {server.Url(), server.Url()}, "QuillbyDemo", "2.1.3.187");
    StoreClient failingClient(transport, {failing.Url(), failing.Url()}, "QuillbyDemo", "2.1.3.187");

    // Captures stderr across calls that carry a password, a client token, a server token and a
    // failing HTML page.
    testing::internal::CaptureStderr();
    client.WsUserLoginStartNuvAndKWP("device-5", "host", "", "alice", "hunter2");
    client.WsChangePassword("tok-secret-1", "hunter2", "hunter3");
    client.WsSyncMyBooks("tok-secret-1", "0");
    failingClient.WsGetUserInfo("tok-secret-1");
    client.WsBookDownloadStartNuv("tok-secret-1", "bad id");
    const std::string log = testing::internal::GetCapturedStderr();

    // The log must name the API and method and report the HTTP status, yet contain none of the
    // strings below. "{" is listed so that no JSON body appears at all.
    EXPECT_NE(log.find("store: KWP/userLoginStartNuvAndKWP"), std::string::npos) << log;
    EXPECT_NE(log.find("HTTP 500"), std::string::npos) << log;
    for (const char* secret : {"hunter2", "aHVudGVyMg==", "tok-secret-1", "srv-token-77", "secret-page", "{",
                               "2ab96390c7dbe3439de74d0c9b0b1767" /* md5 hunter2 */})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in:\n" << log;
}

// What the first transfer finds when its library is missing or is not libcurl: a refusal whose
// reason names the file; the real one loads.
TEST(CurlLibraryTest, RefusesAMissingOrForeignLibraryAndSaysWhy)
{
    const std::string missing = (test::MakeTempDir("curl") / "libcurl.so.4").string();
    struct Case {
        std::string file;
        std::string reason;
    };
    // A missing file must be refused with a reason naming its path, and a real library without the
    // needed functions must be refused as lacking one. Only the prefix of each reason is compared.
    for (const Case& c : std::vector<Case> {{missing, "cannot load " + missing + ": "},
                                            {"libc.so.6", "libc.so.6 lacks a function the program uses"}}) {
        std::string reason;
        EXPECT_FALSE(CurlLibrary::Load(c.file, reason)) << c.file;
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
    }
    std::string reason;
    // The real library must load, leaving a non-null handle and no recorded transfer library
    // fault.
    EXPECT_TRUE(CurlLibrary::Load("libcurl.so.4", reason)) << reason;
    EXPECT_NE(CurlLibrary::Get(), nullptr);
    EXPECT_FALSE(RecordedTransferLibraryFault());
}

}  // namespace
}  // namespace quillby
