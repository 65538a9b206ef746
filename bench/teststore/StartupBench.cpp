// Time from launching the local store to its "ready" line: a first start into an empty data
// folder (it generates the demo catalogue) beside a second start on the catalogue already there.
// The tests start the store many times, so the second start should be ready in under 2 s.
#include "tests/support/TestEnvironment.h"
#include "tests/support/TeststoreProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

using quillby::test::MakeTempDir;
using quillby::test::TeststoreProcess;

constexpr double kSecondStartLimitMs = 2000;

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Start-up time of a store on `dataFolder`, stopped again once ready.
double StartOnce(const std::filesystem::path& dataFolder)
{
    TeststoreProcess store(dataFolder);
    const double ms = Milliseconds(store.StartTime());
    if (store.Stop() != 0)
        std::fprintf(stderr, "the store did not stop cleanly\n");
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    try {
        quillby::test::TestEnvironment::Install();
        std::vector<double> first, second;
        for (int run = 0; run < runs; ++run) {
            const auto data = MakeTempDir("bench") / "data";
            first.push_back(StartOnce(data));
            second.push_back(StartOnce(data));
        }
        const double firstMs = Median(first), secondMs = Median(second);
        std::printf("teststore start-up to \"ready\", median of %d runs\n", runs);
        std::printf("%-40s %9.1f ms\n", "first start (generates the catalogue)", firstMs);
        std::printf("%-40s %9.1f ms   (requirement: under %.0f ms: %s)\n", "second start (catalogue already there)",
                    secondMs, kSecondStartLimitMs, secondMs < kSecondStartLimitMs ? "met" : "NOT met");
        std::printf("%-40s %9.2f\n", "ratio first / second", firstMs / secondMs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_teststore: %s\n", e.what());
        return 1;
    }
    return 0;
}
