// One book download of a 50 MiB pack from the local store, beside `curl -o` fetching the same file
// followed by the same fsync, in the same run; and the peak resident size after a 5 MiB and after
// a 50 MiB download, which should stay flat (the file streams to disk).
// Run: build/bin/bench_download [runs]

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "app/transfers/DownloadRun.h"
#include "bench/transfers/BenchStore.h"
#include "core/ws/CancelToken.h"
#include "core/ws/CurlHttpGetter.h"
#include "core/ws/CurlStoreTransport.h"
#include "core/ws/StoreClient.h"

namespace {

using namespace quillby;
namespace fs = std::filesystem;

class BookRows final : public IBookRows {
public:
    std::string GetBookField(const std::string&, const std::string& bookId, const std::string& column) override
    {
        std::lock_guard lock(mutex_);
        return rows_[bookId][column];
    }
    void SetBookField(const std::string&, const std::string& bookId, const std::string& column,
                      const std::string& value) override
    {
        std::lock_guard lock(mutex_);
        rows_[bookId][column] = value;
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::map<std::string, std::string>> rows_;
};

// The getter the run uses, timing its GETs (the transfer, the fsync and the rename of the
// getter's own temporary), so the report splits our time into the store request, the GET and
// what follows it.
class TimedGetter final : public IHttpGetter {
public:
    explicit TimedGetter(IHttpGetter& inner) : inner_(inner) { }
    GetResult GetToFile(const GetRequest& request, const std::filesystem::path& target) override
    {
        const auto start = std::chrono::steady_clock::now();
        GetResult result = inner_.GetToFile(request, target);
        lastMs = bench::MillisecondsSince(start);
        return result;
    }
    GetResult GetToMemory(const GetRequest& request) override { return inner_.GetToMemory(request); }
    double lastMs = 0;

private:
    IHttpGetter& inner_;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
try {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    test::TeststoreProcess store(bench::BenchTempDir("bench-download-store"));
    const std::string token = test::DemoToken(store);
    const std::string small = "810005", large = "810050";
    bench::AddBooks(store,
                    nlohmann::json::array({
                        {{"book_id", small},
                         {"book_name", "Five"},
                         {"file_type", "nuv"},
                         {"page_count", 1},
                         {"pack_size", 1},
                         {"has_files", true},
                         {"bench_padding_mb", 5}},
                        {{"book_id", large},
                         {"book_name", "Fifty"},
                         {"file_type", "nuv"},
                         {"page_count", 1},
                         {"pack_size", 1},
                         {"has_files", true},
                         {"bench_padding_mb", 50}},
                    }));

    CurlStoreTransport transport(store.CaFile());
    StoreClient client(transport, StoreEndpoints {store.ApiUrl(), store.Http() + StoreEndpoints::kApiPath},
                       "QuillbyDemo", "2.1.3.187");
    CurlHttpGetter curlGetter(store.CaFile());
    TimedGetter getter(curlGetter);
    BookRows rows;
    const fs::path work = bench::BenchTempDir("bench-download");
    const CancelToken cancel;

    std::vector<double> requestMs, getMs;  // of our runs: until the GET starts, the GET itself
    std::vector<double> curlSyncMs;
    auto ours = [&](const std::string& bookId) {
        const fs::path folder = work / bookId;
        fs::remove_all(folder);
        const auto start = std::chrono::steady_clock::now();
        DownloadRunHooks hooks;
        hooks.transferStarted = [&] { requestMs.push_back(bench::MillisecondsSince(start)); };
        const DownloadRunOutcome outcome = RunBookDownload({bookId, token, "demo", folder.string(), false, 30000},
                                                           client, getter, rows, cancel, hooks);
        const double ms = bench::MillisecondsSince(start);
        getMs.push_back(getter.lastMs);
        if (outcome.kind != DownloadRunOutcome::Kind::Completed)
            throw std::runtime_error("the download did not complete: " + outcome.message);
        return ms;
    };
    auto curl = [&](const std::string& bookId) {
        const fs::path out = work / "curl.nuv";
        fs::remove(out);
        const std::string url =
            store.Https() + "/download/primary/books/" + bookId + "/0000" + bookId + "_0.nuv?action=download_file";
        const std::string command =
            "curl -s -f --cacert '" + store.CaFile() + "' -o '" + out.string() + "' '" + url + "'";
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("curl failed");
        const auto synced = std::chrono::steady_clock::now();
        const int fd = ::open(out.c_str(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
        curlSyncMs.push_back(bench::MillisecondsSince(synced));
        return bench::MillisecondsSince(start);
    };

    ours(small);  // warm the store's generated pack and the connection set-up
    const long peakBefore = bench::PeakResidentKb();
    ours(small);
    const long peakSmall = bench::PeakResidentKb();
    std::vector<double> oursMs, curlMs;
    requestMs.clear();
    getMs.clear();
    curlSyncMs.clear();
    for (int i = 0; i < runs; ++i) {
        curlMs.push_back(curl(large));
        oursMs.push_back(ours(large));
    }
    const long peakLarge = bench::PeakResidentKb();
    const double size = static_cast<double>(fs::file_size(work / large / ("0000" + large + "_0.nuv"))) / (1 << 20);
    const double oursRate = size / (Median(oursMs) / 1000), curlRate = size / (Median(curlMs) / 1000);
    std::printf("download of a %.1f MiB pack from the local store (median of %d):\n", size, runs);
    std::printf("  ours (store request + pack + fsync + rename) %8.1f ms  %7.1f MiB/s\n", Median(oursMs), oursRate);
    std::printf("  curl -o + fsync                            %8.1f ms  %7.1f MiB/s\n", Median(curlMs), curlRate);
    std::printf("    of which: store request %.1f ms, GET with fsync %.1f ms, check and rename %.1f ms\n",
                Median(requestMs), Median(getMs), Median(oursMs) - Median(requestMs) - Median(getMs));
    std::printf("    curl's fsync %.1f ms\n", Median(curlSyncMs));
    std::printf("  throughput ours / curl: %.2f (aim >= 0.9)\n", oursRate / curlRate);
    std::vector<double> pairs;
    for (int i = 0; i < runs; ++i)
        pairs.push_back(curlMs[static_cast<std::size_t>(i)] / oursMs[static_cast<std::size_t>(i)]);
    for (int i = 0; i < runs; ++i)
        std::printf("    pairing %2d: curl %7.1f ms, ours %7.1f ms (request %.1f, GET %.1f), ratio %.2f\n", i + 1,
                    curlMs[static_cast<std::size_t>(i)], oursMs[static_cast<std::size_t>(i)],
                    requestMs[static_cast<std::size_t>(i)], getMs[static_cast<std::size_t>(i)],
                    pairs[static_cast<std::size_t>(i)]);
    std::printf("  throughput ours / curl in each pairing: worst %.2f, best %.2f (aim: every one >= 0.9)\n",
                *std::min_element(pairs.begin(), pairs.end()), *std::max_element(pairs.begin(), pairs.end()));
    std::printf("peak resident size: %ld KiB before, %ld KiB after 5 MiB, %ld KiB after 50 MiB (flat: +%ld KiB)\n",
                peakBefore, peakSmall, peakLarge, peakLarge - peakSmall);
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "bench_download: %s\n", error.what());
    return 1;
}
