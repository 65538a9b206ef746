// The 10,000-book synchronisation as the user waits for it, from the request on the wire to the
// shelf painted: the whole reader signs in to the local store's 10,000-book account in a fresh home
// and synchronises it. The store logs, on the machine's monotonic clock, when it took the
// syncMyBooks request (t0) and when it handed the answer's last byte on (t1); the shelf counts as
// painted (t2) at the first poll of the test hook that finds the cover shelf holding books and the
// X server's picture of the shelf's scroll box showing what the window draws there (the hook's
// "painted" figure, per mille; the cover view itself is as tall as all its rows, far taller than
// the screen, so its own figure never nears a thousand).
// The program's part is (t2 - t0) - (t1 - t0): receiving, reading and writing the reply, and
// building and painting the shelf. Beside it in the same run, round for round: a bare
// parse-and-insert of the same reply bytes (a JSON tree, then one prepared insert per book in one
// transaction over the SQLite C API), once in this process, whose memory is warm from the rounds
// before, and once in a process of its own started for it (this program with --bare), as cold as
// the reader's first synchronisation. Medians of the rounds and the ratios.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_sync_wire [rounds]
#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "bench/shelf/BareSync.h"
#include "bench/shelf/BenchDatabase.h"
#include "tests/e2e/app/ReaderHarness.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TeststoreHttp.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using quillby::e2e::ReaderProcess;
using quillby::e2e::StoreProcess;

constexpr const char* kApiPath = "/private/nuv/api/released/index.php";
constexpr int kPaintedPerMille = 990;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct Round {
    double storeMs = 0;  // t1 - t0
    double shelfMs = 0;  // t2 - t0
    std::size_t polls = 0;  // hook polls while waiting for the shelf
    std::string reply;  // the same request's answer, asked for again
};

// The store's log entry of the syncMyBooks request, once its answer has left.
nlohmann::json SyncEntry(const StoreProcess& store)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        for (const nlohmann::json& entry : nlohmann::json::parse(store.ControlGet("requests")))
            if (entry.value("store_method", "") == "syncMyBooks" && entry.contains("sent_ns"))
                return entry;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the store logged no answered syncMyBooks request");
}

// The answer to the logged request, sent again as it was over plain HTTP.
std::string ReplayReply(const StoreProcess& store, const nlohmann::json& entry)
{
    const QByteArray body = QByteArray::fromBase64(QByteArray::fromStdString(entry.at("body_base64")));
    const std::string type = entry.at("headers").at("Content-Type");
    const quillby::test::HttpResult result = quillby::test::HttpPost(
        store.Http() + kApiPath, std::string(body.constData(), static_cast<std::size_t>(body.size())), type);
    if (result.status != 200 || result.body.empty())
        throw std::runtime_error("the syncMyBooks request sent again was not answered");
    return result.body;
}

Round RunOnce(const StoreProcess& store, int run, bool keepReply)
{
    quillby::test::UseFreshHome("wire" + std::to_string(run));
    ReaderProcess reader(store);
    reader.Start();
    if (!reader.WaitFor("visible FormLogin", "1", std::chrono::seconds(120)))
        throw std::runtime_error("no login form");
    reader.Command("type Edit_User bigshelf");
    reader.Command("type Edit_Password big12345");
    store.ControlSend("DELETE", "requests", "");
    reader.Command("click Button_Login");
    const auto giveUp = Clock::now() + std::chrono::seconds(60);
    std::optional<long long> paintedNs;
    Round round;
    std::string covers, painted;
    while (!paintedNs) {
        if (Clock::now() > giveUp || reader.Ended())
            throw std::runtime_error(
                "the shelf did not show the books within a minute (covers: " + covers.substr(0, 60) +
                ", painted: " + painted + ", state: " + reader.Command("state") + ")");
        ++round.polls;
        covers = reader.Command("covers ImageEnViewShelf");
        if (covers.empty() || covers.rfind("ERR", 0) == 0) {
            // Unpaced polls would take the window's thread and a core from the run measured.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        // The X server's picture is read first as the hook answers: the send is the lower bound.
        const long long sent = NowNs();
        painted = reader.Command("painted ScrollBoxMyShelf");
        if (painted.rfind("ERR", 0) != 0 && std::atoi(painted.c_str()) >= kPaintedPerMille)
            paintedNs = sent;
    }
    const nlohmann::json entry = SyncEntry(store);
    const long long received = entry.at("received_ns");
    const long long answered = entry.at("sent_ns");
    round.storeMs = static_cast<double>(answered - received) / 1e6;
    round.shelfMs = static_cast<double>(*paintedNs - received) / 1e6;
    if (keepReply)
        round.reply = ReplayReply(store, entry);
    reader.Command("close FormMain");
    if (reader.WaitForExit(std::chrono::seconds(60)) != 0)
        std::fprintf(stderr, "run %d: the reader did not end cleanly\n", run);
    return round;
}

}  // namespace

// The bare parse-and-insert of the reply in `replyFile` into a fresh database, in a process of its
// own; its time in ms.
double ColdBare(const fs::path& replyFile, int run)
{
    const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --bare '" + replyFile.string() +
        "' cold" + std::to_string(run) + ".db";
    FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr)
        throw std::runtime_error("the bare run's process did not start");
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, child) != nullptr;
    if (::pclose(child) != 0 || !read)
        throw std::runtime_error("the bare run's process failed");
    return std::atof(line);
}

// --bare FILE NAME: the child's side of ColdBare.
int BareProcess(const char* replyFile, const char* name)
{
    std::ifstream in(replyFile, std::ios::binary);
    const std::string reply((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = bench::FreshDatabase(name);
    std::printf("%.3f\n", bench::TimeMs([&] { bench::BareSync(reply, path, "bigshelf"); }));
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--bare")
        return BareProcess(argv[2], argv[3]);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    ::setenv("QUILLBY_PROGRAM_DIR", QUILLBY_BENCH_PROGRAM_DIR, 0);
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    try {
        quillby::test::TestEnvironment::Install();
        StoreProcess store({"--request-times"});
        std::string reply;
        const fs::path replyFile = quillby::test::MakeTempDir("reply") / "reply.json";
        std::vector<double> storeMs, shelfMs, programMs, bareMs, coldMs;
        for (int run = 0; run < runs; ++run) {
            Round round = RunOnce(store, run, reply.empty());
            if (reply.empty()) {
                reply = std::move(round.reply);
                std::ofstream(replyFile, std::ios::binary) << reply;
            }
            const std::string path = bench::FreshDatabase("bare" + std::to_string(run) + ".db");
            const double bare = bench::TimeMs([&] { bench::BareSync(reply, path, "bigshelf"); });
            const double cold = ColdBare(replyFile, run);
            const double program = round.shelfMs - round.storeMs;
            std::printf("run %d: t1-t0 %.0f ms, t2-t0 %.0f ms, program's part %.0f ms (%zu polls); bare %.0f ms, "
                        "in a process of its own %.0f ms\n",
                        run + 1, round.storeMs, round.shelfMs, program, round.polls, bare, cold);
            std::fflush(stdout);
            storeMs.push_back(round.storeMs);
            shelfMs.push_back(round.shelfMs);
            programMs.push_back(program);
            bareMs.push_back(bare);
            coldMs.push_back(cold);
        }
        std::printf("10,000-book synchronisation, request on the wire to the shelf painted (%zu-byte reply), "
                    "medians of %d runs:\n",
                    reply.size(), runs);
        std::printf("  t1-t0 the store, request taken to answer sent:   %7.1f ms\n", Median(storeMs));
        std::printf("  t2-t0 request taken to the shelf painted:        %7.1f ms\n", Median(shelfMs));
        std::printf("  the program's part, (t2-t0)-(t1-t0):             %7.1f ms\n", Median(programMs));
        std::printf("  bare parse-and-insert of the same reply bytes:   %7.1f ms (in a process of its own %.1f ms)\n",
                    Median(bareMs), Median(coldMs));
        std::printf("  ratio program's part / bare:                     %7.2f (aim <= 1.2; to the bare run in a "
                    "process of its own %.2f)\n",
                    Median(programMs) / Median(bareMs), Median(programMs) / Median(coldMs));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_sync_wire: %s\n", error.what());
        return 1;
    }
    return 0;
}
