// What store replies that no library could be cost the running reader. The reader signs in to the
// local store's demo account; then the store answers its synchronisations with replies made of
// junk (a million entries `0`, a million entries of one book, five million entries `0`) and,
// as the baseline of the same run, with a real 10,000-book list. For each: the reader's peak
// resident memory above what it held when the synchronisation started (the kernel's high-water
// mark, reset just before), and what it still holds above that once the run ended.
// First, the window's answers while the store sends a 50 MB userOpenBook reply for the book being
// opened: the longest wait of a test-hook ping over the opening's first seconds, beside the same
// opening with the store's short reply.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_sync_memory
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/shelf/BenchDatabase.h"
#include "tests/e2e/app/ReaderHarness.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using quillby::e2e::ReaderProcess;
using quillby::e2e::StoreProcess;
using json = nlohmann::json;

constexpr double kMiB = 1024.0 * 1024.0;

// A line of /proc/PID/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(long long pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) * 1024.0;
    throw std::runtime_error("no " + field + " for the reader");
}

// Starts the kernel's high-water mark of resident memory anew from what the process holds now.
void ResetPeak(long long pid)
{
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

std::string Frame(const std::string& books, const std::string& count)
{
    return R"({"status":{"success":"True","message":"OK"},"update":"1","data":{"count":)" + count +
        R"(,"version":"v9","books":[)" + books + "]}}";
}

std::string Repeated(const std::string& entry, std::size_t times)
{
    std::string list;
    list.reserve((entry.size() + 1) * times);
    for (std::size_t i = 0; i < times; ++i) {
        if (i > 0)
            list += ',';
        list += entry;
    }
    return list;
}

struct Cost {
    double peak = 0;  // above the start, MiB
    double kept = 0;  // above the start after the run, MiB
    std::string message;  // what the reader said, if anything
};

// One synchronisation answered with `reply`, run to its end (its message box answered).
Cost Synchronise(const StoreProcess& store, ReaderProcess& reader, const std::string& reply)
{
    const long long pid = reader.Process().processId();
    store.ControlSend("POST", "faults",
                      json {{"method", "syncMyBooks"}, {"kind", "reply"}, {"times", 1}, {"body", reply}}.dump());
    const double start = StatusBytes(pid, "VmRSS");
    ResetPeak(pid);
    if (reader.Command("click ButtonSync") != "OK")
        throw std::runtime_error("the Sync button could not be clicked");
    // The run holds the Sync button disabled from before its request until its end.
    if (!reader.WaitFor("enabled ButtonSync", "0", 10s))
        throw std::runtime_error("the synchronisation did not start");
    const auto asked = Clock::now();
    Cost cost;
    for (;;) {
        if (Clock::now() - asked > 5min)
            throw std::runtime_error("the synchronisation did not end");
        const std::string message = reader.Command("msgbox");
        if (!message.empty() && message.rfind("ERR", 0) != 0) {
            cost.message = message.substr(0, message.find('\\'));
            reader.Command("msgbox-ok");
            continue;
        }
        if (reader.Command("enabled ButtonSync") == "1")
            break;
    }
    cost.peak = (StatusBytes(pid, "VmHWM") - start) / kMiB;
    cost.kept = (StatusBytes(pid, "VmRSS") - start) / kMiB;
    return cost;
}

// The longest wait for an answer to "state" over `span`.
double LongestAnswer(ReaderProcess& reader, Clock::duration span)
{
    double longest = 0;
    const auto from = Clock::now();
    while (Clock::now() - from < span) {
        const auto sent = Clock::now();
        reader.Command("state");
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    return longest;
}

// Opens the demo's page-image book from the shelf (the first click fetches it).
void OpenPageBook(ReaderProcess& reader, const std::string& bookId)
{
    const auto covers = reader.WaitUntil("covers ImageEnViewShelf", [&](const std::string& answer) {
        return answer.find(bookId + ":") != std::string::npos;
    });
    if (!covers)
        throw std::runtime_error("the book is not on the shelf");
    const std::vector<std::string> ids = quillby::e2e::Split(*covers, ',');
    const auto at =
        std::find_if(ids.begin(), ids.end(), [&](const std::string& id) { return id.rfind(bookId + ":", 0) == 0; });
    const std::string click = "emit ImageEnViewShelf coverClicked " + std::to_string(at - ids.begin());
    if (*at == bookId + ":0") {
        reader.Command(click);
        if (!reader.WaitUntil(
                "covers ImageEnViewShelf",
                [&](const std::string& answer) { return answer.find(bookId + ":1") != std::string::npos; }, 60s))
            throw std::runtime_error("the book did not download");
    }
    reader.Command(click);
}

}  // namespace

int main()
{
    ::setenv("QUILLBY_PROGRAM_DIR", QUILLBY_BENCH_PROGRAM_DIR, 0);
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    try {
        quillby::test::TestEnvironment::Install();
        quillby::test::UseFreshHome("memory");
        StoreProcess store;
        ReaderProcess reader(store);
        reader.Start();
        quillby::e2e::SignIn(reader);

        // The store's answer to the opening of a book, 50 MB long, read while the window works.
        quillby::e2e::SetUserField("syncLastRead", "1");
        const std::string padding(50u * 1000u * 1000u, 'x');
        const std::string openBook =
            R"({"status":{"success":"True","message":"OK"},"data":{"current_page_pdf":"1",)"
            R"("reading_pdf_date":"2020-01-01 00:00:00","server_datetime":"2020-01-01 00:00:00"},"pad":")" +
            padding + "\"}";
        // Baseline: the same opening with the store's short answer.
        const auto openAndAnswer = [&] {
            OpenPageBook(reader, "100101");
            const double longest = LongestAnswer(reader, 4s);
            if (reader.Command("click ButtonBack") != "OK" || !reader.WaitFor("visible ImageEnViewShelf", "1"))
                throw std::runtime_error("the shelf did not come back");
            return longest;
        };
        openAndAnswer();  // the first opening fetches the book and makes the book view
        const double plain = openAndAnswer();
        store.ControlSend(
            "POST", "faults",
            json {{"method", "userOpenBook"}, {"kind", "reply"}, {"times", 1}, {"body", openBook}}.dump());
        const double large = openAndAnswer();
        std::printf("longest answer while a book opens with a 50 MB userOpenBook reply: %.0f ms; with the "
                    "store's short reply (baseline): %.0f ms\n",
                    large, plain);
        std::fflush(stdout);

        const std::string book = R"({"book_id":"900001"})";
        const struct {
            const char* name;
            std::string reply;
        } cases[] = {
            {"10,000 books (baseline)", bench::SyncReply()},
            {"1,000,000 entries 0", Frame(Repeated("0", 1000000), "1000000")},
            {"1,000,000 entries of one book", Frame(Repeated(book, 1000000), "1000000")},
            {"5,000,000 entries 0", Frame(Repeated("0", 5000000), "5000000")},
        };
        std::printf("%-32s %10s %12s %14s  %s\n", "reply", "size MB", "peak MB", "after MB", "message");
        for (const auto& c : cases) {
            const Cost cost = Synchronise(store, reader, c.reply);
            std::printf("%-32s %10.1f %12.1f %14.1f  %s\n", c.name, static_cast<double>(c.reply.size()) / 1e6,
                        cost.peak, cost.kept, cost.message.c_str());
            std::fflush(stdout);
        }

        reader.Command("close FormMain");
        reader.WaitForExit(60s);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_sync_memory: %s\n", error.what());
        return 1;
    }
    return 0;
}
