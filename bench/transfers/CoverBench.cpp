// The cover fetch for 500 books with 200 ms added on every cover GET (the store's own link
// requests unslowed), beside `xargs -P10 curl` making the same link request (the very bytes ours
// sent, from the store's request log) and the same GET for each cover, in the same run.
// Run: build/bin/bench_covers

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>

#include "app/transfers/CoverFetcher.h"
#include "bench/transfers/BenchStore.h"
#include "core/tasks/TaskPool.h"
#include "core/ws/CurlHttpGetter.h"
#include "core/ws/CurlStoreTransport.h"
#include "core/ws/StoreClient.h"
#include "tests/support/FakeConnectivity.h"

namespace {

using namespace quillby;
namespace fs = std::filesystem;

constexpr int kBooks = 500;

class NoRefresh final : public ICoverRefresh {
public:
    void RefreshShelfOverlays() override { }
};

std::size_t CountFiles(const fs::path& folder)
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

}  // namespace

int main(int argc, char** argv)
try {
    QCoreApplication app(argc, argv);
    test::TeststoreProcess store(bench::BenchTempDir("bench-covers-store"));
    nlohmann::json books = nlohmann::json::array();
    std::vector<std::string> ids;
    for (int i = 0; i < kBooks; ++i) {
        ids.push_back(std::to_string(820000 + i));
        books.push_back({{"book_id", ids.back()}, {"book_name", "Cover " + ids.back()}, {"file_type", "nuv"}});
    }
    bench::AddBooks(store, books);
    test::HttpPost(store.Control() + "/faults",
                   nlohmann::json {{"path", "/covers/"}, {"kind", "delay"}, {"delay_ms", 200}}.dump(),
                   "application/json");
    test::HttpDelete(store.Control() + "/requests");

    CurlStoreTransport transport(store.CaFile());
    StoreClient client(transport, StoreEndpoints {store.ApiUrl(), store.Http() + StoreEndpoints::kApiPath},
                       "QuillbyDemo", "2.1.3.187");
    CurlHttpGetter getter(store.CaFile());
    TaskPool pool(TaskPool::kCoverDispatcher + TaskPool::kCoverSlots);
    test::FakeConnectivity online;
    NoRefresh refresh;
    QTimer timer;
    const fs::path ours = bench::BenchTempDir("bench-covers-ours");
    CoverFetcher fetcher(
        {pool, client, getter, online, refresh}, timer, [] { return std::string("demo"); },
        [&ids](const std::string&) { return ids; }, ours.string() + "/");

    QEventLoop loop;
    QObject::connect(&fetcher, &CoverFetcher::DispatchEnded, &loop, &QEventLoop::quit);
    auto start = std::chrono::steady_clock::now();
    fetcher.TimerGetThumbnailTimer();
    loop.exec();
    const double oursMs = bench::MillisecondsSince(start);
    const std::size_t oursCovers = CountFiles(ours / "small");

    // The same link requests, byte for byte, and the same GETs, ten at a time.
    const fs::path baseline = bench::BenchTempDir("bench-covers-curl");
    std::ofstream jobs(baseline / "jobs.txt");
    std::string contentType;
    int index = 0;
    for (const auto& entry : nlohmann::json::parse(test::HttpGet(store.Control() + "/requests").body)) {
        if (entry.value("store_method", "") != "getBookThumbnailLink")
            continue;
        for (const auto& [name, value] : entry.at("headers").items()) {
            if (name == "Content-Type" || name == "content-type")
                contentType = value.get<std::string>();
        }
        const fs::path body = baseline / ("body" + std::to_string(index));
        std::ofstream(body, std::ios::binary)
            << QByteArray::fromBase64(QByteArray::fromStdString(entry.at("body_base64").get<std::string>()))
                   .toStdString();
        jobs << body.string() << ' ' << store.Http() << "/covers/small/" << ids[static_cast<std::size_t>(index)]
             << ".jpg " << (baseline / (std::to_string(index) + ".jpg")).string() << '\n';
        ++index;
    }
    jobs.close();
    const std::string command =
        "xargs -P10 -L1 sh -c 'curl -s -o /dev/null -H \"Expect:\" -H \"Content-Type: " + contentType +
        "\" --data-binary @\"$0\" " + store.Http() + StoreEndpoints::kApiPath + " && curl -s -o \"$2\" \"$1\"' < " +
        (baseline / "jobs.txt").string();
    start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("the curl baseline failed");
    const double curlMs = bench::MillisecondsSince(start);

    std::printf("cover fetch of %d books, 200 ms added to every cover GET:\n", kBooks);
    std::printf("  ours (link request + GET, ten slots)  %8.0f ms  (%zu covers saved)\n", oursMs, oursCovers);
    std::printf("  xargs -P10 curl, same requests        %8.0f ms  (%d link requests replayed)\n", curlMs, index);
    std::printf("  ours / curl: %.2f (aim <= 1.2)\n", oursMs / curlMs);
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "bench_covers: %s\n", error.what());
    return 1;
}
