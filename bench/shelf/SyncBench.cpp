// A 10,000-book syncMyBooks reply applied to a fresh database, reply text to COMMIT: once by the
// reader's synchronisation, once by the same parse and a bare prepared insert loop over the SQLite
// C API. The two alternate their order each round; the spread and the ratio of the medians print.

#include <cstdio>
#include <stdexcept>

#include "app/sync/LibrarySync.h"
#include "bench/shelf/BareSync.h"
#include "bench/shelf/BenchDatabase.h"
#include "core/db/LocalDatabase.h"

namespace {

constexpr int kRounds = 7;

}  // namespace

int main()
{
    const std::string reply = bench::SyncReply();
    std::vector<double> ours, bare;
    for (int round = 0; round < kRounds; ++round) {
        const auto runOurs = [&] {
            const std::string path = bench::FreshDatabase("ours.db");
            const quillby::LocalDatabase database(path);
            quillby::TBookList books;
            ours.push_back(bench::TimeMs([&] {
                if (quillby::LibrarySync(database, "bench").ApplyReply(reply, books).inserted != bench::kBooks)
                    throw std::runtime_error("the synchronisation did not insert every book");
            }));
        };
        const auto runBare = [&] {
            const std::string path = bench::FreshDatabase("bare.db");
            bare.push_back(bench::TimeMs([&] { bench::BareSync(reply, path); }));
        };
        if (round % 2) {
            runBare();
            runOurs();
        } else {
            runOurs();
            runBare();
        }
    }
    const bench::Spread o = bench::SpreadOf(ours);
    const bench::Spread b = bench::SpreadOf(bare);
    std::printf("sync of %d books, reply to COMMIT (ms, min/median/max of %d):\n", bench::kBooks, kRounds);
    std::printf("  reader's synchronisation   %7.1f %7.1f %7.1f\n", o.min, o.median, o.max);
    std::printf("  parse + bare insert loop   %7.1f %7.1f %7.1f\n", b.min, b.median, b.max);
    std::printf("  ratio of medians           %7.2f (aim <= 1.2)\n", o.median / b.median);
    return 0;
}
