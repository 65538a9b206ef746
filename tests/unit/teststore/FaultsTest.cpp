/*
 * Drives the test store's fault injection and request log through its control endpoint, and checks
 * what an HTTP client then sees. Each test starts its own TeststoreProcess and registers faults,
 * either with AddFault (a JSON POST to /faults) or with a --fault argument at start. It then calls
 * the store API or fetches files, and compares status, body, headers, curl result code and elapsed
 * time against an unfaulted fetch. Faults with a "times" count are used up request by request, in
 * the order they were added, so the order of calls matters; DELETE /faults drops whatever is left.
 * The log tests read one entry back both from /requests and from requests.jsonl.
 */
#include "tests/support/TeststoreHttp.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace quillby::test {
namespace {

using nlohmann::json;

// Fails the current test when the control endpoint does not answer 200, and prints the reply body.
// ASSERT_EQ inside a void helper returns only from the helper, so the calling test goes on running
// after a refused fault.
void AddFault(const TeststoreProcess& store, const json& fault)
{
    const HttpResult r = HttpPost(store.Control() + "/faults", fault.dump(), "application/json");
    ASSERT_EQ(r.status, 200) << r.body;
}

// Three one-shot faults queued on the same method are taken by the next three calls in the order
// added: a 503 status, then an HTML page sent with status 200, then a raw body that is not JSON.
TEST(TeststoreFaults, AnswersInPlaceOfTheStore)
{
    TeststoreProcess store;
    // "x" is not a valid token, so once the faults are used up the store's own answer carries
    // success "False", which is what the fourth call checks.
    const std::string data = R"({"token":"x"})";
    AddFault(store, {{"method", "getUserInfo"}, {"kind", "status"}, {"status", 503}, {"times", 1}});
    AddFault(store, {{"method", "getUserInfo"}, {"kind", "html"}, {"times", 1}});
    AddFault(store, {{"method", "getUserInfo"}, {"kind", "reply"}, {"body", "not json at all"}, {"times", 1}});
    const HttpResult status = StoreCall(store, "Users", "getUserInfo", data);
    EXPECT_EQ(status.status, 503);
    const HttpResult html = StoreCall(store, "Users", "getUserInfo", data);
    EXPECT_EQ(html.status, 200);
    EXPECT_NE(html.body.find("<html>"), std::string::npos);
    const HttpResult reply = StoreCall(store, "Users", "getUserInfo", data);
    EXPECT_EQ(reply.body, "not json at all");
    // Each fault was for one request: the store answers again.
    EXPECT_EQ(json::parse(StoreCall(store, "Users", "getUserInfo", data).body)["status"]["success"], "False");
    // A path fault hits only its path; "api" narrows a method fault.
    AddFault(store, {{"path", "/download/primary/"}, {"kind", "status"}, {"status", 404}});
    const std::string token = DemoToken(store);
    // The path fault has no "times", so it stays until cleared: the primary path answers 404 while
    // the spare path for the same pack still answers 200.
    EXPECT_EQ(
        HttpGet(store.Https() + "/download/primary/books/100101/0000100101_0.nuv?action=download_file", store.CaFile())
            .status,
        404);
    EXPECT_EQ(
        HttpGet(store.Https() + "/download/spare/books/100101/0000100101_0.nuv?action=download_file", store.CaFile())
            .status,
        200);
    // Clearing every fault brings the primary path back, so the same URL that gave 404 now gives
    // 200.
    EXPECT_EQ(HttpDelete(store.Control() + "/faults").status, 200);
    EXPECT_EQ(
        HttpGet(store.Https() + "/download/primary/books/100101/0000100101_0.nuv?action=download_file", store.CaFile())
            .status,
        200);
}

TEST(TeststoreFaults, DelayStallAndTruncationAreVisibleToTheClient)
{
    TeststoreProcess store;
    // The unfaulted fetch gives the reference body and its length, and each faulted fetch below is
    // compared with them.
    const std::string url = store.Http() + "/covers/small/100103.jpg";
    const HttpResult whole = HttpGet(url);
    // The cover must be longer than the 700- and 1000-byte cut points, or the stall and truncation
    // checks could not tell a cut body from a whole one.
    ASSERT_GT(whole.body.size(), 1500u);
    const std::string length = std::to_string(whole.body.size());

    // A delay changes only timing: the body is unchanged, but at least 600 ms pass.
    AddFault(store, {{"path", "/covers/"}, {"kind", "delay"}, {"delay_ms", 600}, {"times", 1}});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpGet(url).body, whole.body);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));

    // A stall: the first bytes arrive, then nothing; the client's own time-out ends the transfer.
    AddFault(store, {{"path", "/covers/"}, {"kind", "stall"}, {"after_bytes", 700}, {"stall_ms", 30000}, {"times", 1}});
    // The third argument is the client's time-out in milliseconds. The stall holds for 30000 ms,
    // so the client's 1500 ms limit ends the transfer with exactly 700 bytes. Content-Length still
    // names the full size, which shows the headers were sent before the stall.
    const HttpResult stalled = HttpGet(url, {}, 1500);
    EXPECT_EQ(stalled.curlCode, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(stalled.body, whole.body.substr(0, 700));
    EXPECT_EQ(stalled.headers.at("content-length"), length);

    // A stall that resumes: after the pause the rest comes on the same connection.
    AddFault(store,
             {{"path", "/covers/"},
              {"kind", "stall"},
              {"after_bytes", 700},
              {"stall_ms", 600},
              {"resume", true},
              {"times", 1}});
    // With resume set and a 600 ms pause, the transfer finishes normally: CURLE_OK, the whole
    // body, and at least 600 ms elapsed.
    start = std::chrono::steady_clock::now();
    const HttpResult resumed = HttpGet(url);
    EXPECT_EQ(resumed.curlCode, CURLE_OK);
    EXPECT_EQ(resumed.body, whole.body);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));

    // Each mode cuts the body after 1000 bytes. With Content-Length or chunked framing, curl sees
    // bytes missing and reports CURLE_PARTIAL_FILE. With neither header, the closed connection
    // looks like a normal end, so the result is CURLE_OK.
    struct Case {
        const char* mode;
        int curlCode;
        const char* header;
    } cases[] = {
        {"length", CURLE_PARTIAL_FILE, "content-length"},
        {"chunked", CURLE_PARTIAL_FILE, "transfer-encoding"},
        {"none", CURLE_OK, nullptr},  // without a length the client cannot tell
    };
    for (const auto& c : cases) {
        AddFault(store,
                 {{"path", "/covers/"}, {"kind", "truncate"}, {"after_bytes", 1000}, {"mode", c.mode}, {"times", 1}});
        const HttpResult cut = HttpGet(url);
        EXPECT_EQ(cut.curlCode, c.curlCode) << c.mode;
        EXPECT_EQ(cut.body, whole.body.substr(0, 1000)) << c.mode;
        // For the "none" mode, checks that neither framing header was sent.
        if (c.header)
            EXPECT_TRUE(cut.headers.count(c.header)) << c.mode;
        else
            EXPECT_FALSE(cut.headers.count("content-length") || cut.headers.count("transfer-encoding"));
    }
}

// A drip sends the whole reply a few bytes at a time; a hostile file stands in for a book's file.
TEST(TeststoreFaults, DripsAndHostileFiles)
{
    TeststoreProcess store;
    const std::string url = store.Http() + "/covers/small/100103.jpg";
    const HttpResult whole = HttpGet(url);
    // The drip sends 500 bytes and then waits 100 ms, over and over, yet the body must still
    // arrive whole.
    AddFault(store, {{"path", "/covers/"}, {"kind", "drip"}, {"drip_bytes", 500}, {"drip_ms", 100}, {"times", 1}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpGet(url).body, whole.body);
    // The bound is the number of full 500-byte chunks times 100 ms. For a 2400-byte cover, 2400 /
    // 500 is 4, so the fetch must take at least 400 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100 * (whole.body.size() / 500)));

    // The pack URL on the primary path. A "file" fault replaces what it serves.
    const std::string pack = store.Http() + "/download/primary/books/100103/0000100103_0.nuv?action=download_file";
    // Each case gives the fault's file name, the bytes the body must begin with, a string that
    // must appear in it, and an exclusive upper bound on its size: 1 << 20 is 1 MiB and 12 << 20
    // is 12 MiB.
    const struct {
        const char* file;
        std::string head;
        const char* inside;
        std::size_t atMost;
    } files[] = {
        {"locked_pdf", "%PDF-", "/Encrypt", 1 << 20},
        {"zip_bomb", "PK\x03\x04", "META-INF/container.xml", 1 << 20},
        {"bomb_10g", "PK\x03\x04", "OEBPS/Text/zeros9.xhtml", 12 << 20},
        {"lying_size", "PK\x03\x04", "OEBPS/Text/chapter1.xhtml", 12 << 20},
        {"huge_entry", "PK\x03\x04", "OEBPS/huge.bin", 1 << 20},
        {"many_entries", "PK\x03\x04", "OEBPS/99999", 12 << 20},
    };
    // Each file fault is registered for one request and used by the single fetch that follows it.
    for (const auto& f : files) {
        AddFault(store, {{"path", "/download/primary/"}, {"kind", "file"}, {"file", f.file}, {"times", 1}});
        const HttpResult got = HttpGet(pack);
        EXPECT_EQ(got.status, 200) << f.file;
        EXPECT_EQ(got.body.substr(0, f.head.size()), f.head) << f.file;
        EXPECT_NE(got.body.find(f.inside), std::string::npos) << f.file;
        EXPECT_LT(got.body.size(), f.atMost) << f.file;
    }
    // A file name the store does not know is refused with 400 when the fault is registered, not
    // when a request reaches it.
    EXPECT_EQ(
        HttpPost(store.Control() + "/faults", R"({"path":"/","kind":"file","file":"nope"})", "application/json").status,
        400);
}

TEST(TeststoreFaults, FaultsFromTheCommandLine)
{
    // A fault given at start applies like one added over the control endpoint. It has no "times",
    // so it stays for the life of the process.
    TeststoreProcess store({}, {"--fault", R"({"method":"syncMyBooks","kind":"status","status":500})"});
    EXPECT_EQ(StoreCall(store, "MyBook", "syncMyBooks", R"({"token":"x","version":"0"})").status, 500);
    // The fault matches by method name, so another method of the same "MyBook" api still answers
    // 200.
    EXPECT_EQ(StoreCall(store, "MyBook", "isMyBooksValid", R"({"token":"x"})").status, 200);
}

TEST(TeststoreLog, HoldsTheExactMultipartBytes)
{
    TeststoreProcess store;
    // 8-bit text as the reader sends it: a user name in CP874 next to UTF-8 bytes.
    const std::string data = "{\"token\":\"t\",\"username\":\"\xCA\xC1\xAA\xD2\xC2\",\"display_name\":\"สมชาย\"}";
    // A fixed boundary lets the logged "boundary" member and the logged body be compared exactly.
    const std::string boundary = "--------121326191530042";
    const std::string body = MultipartBody(boundary, "Users", "getUserInfo", data);
    // The reply is not checked; only the log entry this POST leaves behind matters.
    HttpPost(store.ApiUrl(), body, "multipart/form-data; boundary=" + boundary, store.CaFile());

    // The same checks run on the control listing and on the log file's line, so both must hold
    // identical content. The first two parts are compared as text, while the data part is compared
    // by its base64 form, so the mixed 8-bit and UTF-8 bytes are checked exactly.
    auto check = [&](const json& entry) {
        EXPECT_EQ(entry["method"], "POST");
        EXPECT_EQ(entry["path"], "/private/nuv/api/released/index.php");
        EXPECT_EQ(entry["scheme"], "https");
        EXPECT_EQ(entry["boundary"], boundary);
        EXPECT_EQ(entry["body_base64"], Base64(body));
        ASSERT_EQ(entry["parts"].size(), 3u);
        EXPECT_EQ(entry["parts"][0]["name"], "api");
        EXPECT_EQ(entry["parts"][0]["text"], "Users");
        EXPECT_EQ(entry["parts"][0]["headers"], "Content-Disposition: form-data; name=\"api\"");
        EXPECT_EQ(entry["parts"][1]["text"], "getUserInfo");
        EXPECT_EQ(entry["parts"][2]["base64"], Base64(data));
        EXPECT_EQ(entry["store_method"], "getUserInfo");
    };
    const json entries = json::parse(HttpGet(store.Control() + "/requests").body);
    ASSERT_EQ(entries.size(), 1u);
    check(entries[0]);

    // The log file holds one JSON object per line, and its first line is this request.
    std::ifstream file(store.DataFolder() / "requests.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(file, line));
    check(json::parse(line));
}

// Asked for, each entry carries when its request came and when its answer left, on the monotonic
// clock this process reads too; unasked, neither.
TEST(TeststoreLog, TimesTheRequestAndItsAnswerOnTheMachinesClockWhenAsked)
{
    const auto nowNs = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    // Runs once without timing and once with --request-times, each on a fresh store, so each log
    // holds just the one cover request.
    for (const bool timed : {false, true}) {
        SCOPED_TRACE(timed ? "--request-times" : "plain");
        TeststoreProcess store({}, timed ? std::vector<std::string> {"--request-times"} : std::vector<std::string> {});
        // Bracketing the request with two clock reads means received_ns must fall between before
        // and after.
        const long long before = nowNs();
        ASSERT_EQ(HttpGet(store.Http() + "/covers/large/100103.jpg").status, 200);
        const long long after = nowNs();
        // The answer's time is written once httplib has handed its last byte on, which may be
        // after the client has read it.
        json entry;
        // Polls up to 200 times, 10 ms apart (about 2 s in all), until sent_ns appears. The
        // untimed run stops after the first read.
        for (int attempt = 0; attempt < 200; ++attempt) {
            const json entries = json::parse(HttpGet(store.Control() + "/requests").body);
            // Reads of /requests do not add entries of their own, so the count stays at one
            // however many polls run.
            ASSERT_EQ(entries.size(), 1u);
            entry = entries[0];
            if (!timed || entry.contains("sent_ns"))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!timed) {
            EXPECT_FALSE(entry.contains("received_ns"));
            EXPECT_FALSE(entry.contains("sent_ns"));
            continue;
        }
        ASSERT_TRUE(entry.contains("received_ns") && entry.contains("sent_ns")) << entry.dump();
        const long long received = entry["received_ns"];
        const long long sent = entry["sent_ns"];
        EXPECT_GE(received, before);
        EXPECT_LE(received, after);
        // sent_ns is checked only against received_ns, not against after, since it may be written
        // after the client has read the reply.
        EXPECT_GE(sent, received);
    }
}

}  // namespace
}  // namespace quillby::test
