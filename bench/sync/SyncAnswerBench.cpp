// The window's answers during the 10,000-book synchronisation on a loaded machine: the longest a
// test-hook ping of the running reader waits for its answer, from the sign-in's click until the
// shelf runs, while one busy thread per core the process may use spins beside it. The baseline,
// in the same run and under the same load: the same program on its idle shelf, pinged for as long
// as the synchronisation took. Each run starts the reader in a fresh home, so every run
// synchronises the whole account. Median, min and max over the runs, and the ratio of the medians.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_sync_answers [runs]
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/app/ReaderHarness.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Clock = std::chrono::steady_clock;
using quillby::e2e::ReaderProcess;
using quillby::e2e::StoreProcess;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The cores this process may run on (taskset narrows them).
unsigned UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

// One spinning thread per usable core while it exists.
class CpuLoad {
public:
    explicit CpuLoad(unsigned threads)
    {
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back([this] {
                volatile unsigned long long sink = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    sink = sink + 1;
            });
    }
    ~CpuLoad()
    {
        stop_ = true;
        for (std::thread& thread : threads_)
            thread.join();
    }

private:
    std::atomic<bool> stop_ {false};
    std::vector<std::thread> threads_;
};

struct Gaps {
    double sync = 0;  // longest answer from the click until the shelf ran
    double idle = 0;  // longest answer on the idle shelf afterwards
    double syncSeconds = 0;
};

// The longest wait for an answer to "state" while `until` says go on.
template <typename Until>
double LongestAnswer(ReaderProcess& reader, Until until)
{
    double longest = 0;
    std::string state;
    while (until(state)) {
        const auto sent = Clock::now();
        state = reader.Command("state");
        longest = std::max(longest, Milliseconds(Clock::now() - sent));
        if (state.rfind("ERR", 0) == 0)
            throw std::runtime_error("the reader stopped answering: " + state);
    }
    return longest;
}

Gaps RunOnce(const StoreProcess& store, unsigned loadThreads, int run)
{
    quillby::test::UseFreshHome("run" + std::to_string(run));
    ReaderProcess reader(store);
    reader.Start();
    if (!reader.WaitFor("visible FormLogin", "1", std::chrono::seconds(60)))
        throw std::runtime_error("no login form");
    reader.Command("type Edit_User bigshelf");
    reader.Command("type Edit_Password big12345");
    Gaps gaps;
    {
        CpuLoad load(loadThreads);
        const auto clicked = Clock::now();
        reader.Command("click Button_Login");
        gaps.sync = LongestAnswer(reader, [&](const std::string& state) {
            if (Clock::now() - clicked > std::chrono::minutes(5))
                throw std::runtime_error("the synchronisation did not end within 5 minutes");
            return state != "running";
        });
        const auto synced = Clock::now() - clicked;
        gaps.syncSeconds = Milliseconds(synced) / 1000;
        const auto idleFrom = Clock::now();
        gaps.idle = LongestAnswer(reader, [&](const std::string&) { return Clock::now() - idleFrom < synced; });
    }
    reader.Command("close FormMain");
    if (reader.WaitForExit(std::chrono::seconds(60)) != 0)
        std::fprintf(stderr, "run %d: the reader did not end cleanly\n", run);
    return gaps;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    ::setenv("QUILLBY_PROGRAM_DIR", QUILLBY_BENCH_PROGRAM_DIR, 0);
    // The reader's browser engine starts with its sandbox off, which it needs when run as root.
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    try {
        quillby::test::TestEnvironment::Install();
        const unsigned cores = UsableCores();
        StoreProcess store;
        std::vector<double> sync, idle, seconds;
        for (int run = 0; run < runs; ++run) {
            const Gaps gaps = RunOnce(store, cores, run);
            std::printf("run %d: synchronisation %.1f s, longest answer %.0f ms; idle shelf %.0f ms\n", run + 1,
                        gaps.syncSeconds, gaps.sync, gaps.idle);
            std::fflush(stdout);
            sync.push_back(gaps.sync);
            idle.push_back(gaps.idle);
            seconds.push_back(gaps.syncSeconds);
        }
        const auto [syncMin, syncMax] = std::minmax_element(sync.begin(), sync.end());
        const auto [idleMin, idleMax] = std::minmax_element(idle.begin(), idle.end());
        std::printf("%u busy threads on %u cores, %d runs\n", cores, cores, runs);
        std::printf("longest answer, 10,000-book synchronisation: median %.0f ms (min %.0f, max %.0f), "
                    "synchronisation median %.1f s\n",
                    Median(sync), *syncMin, *syncMax, Median(seconds));
        std::printf("longest answer, idle shelf (baseline):       median %.0f ms (min %.0f, max %.0f)\n", Median(idle),
                    *idleMin, *idleMax);
        std::printf("ratio of the medians: %.2f\n", Median(sync) / std::max(1.0, Median(idle)));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_sync_answers: %s\n", error.what());
        return 1;
    }
    return 0;
}
