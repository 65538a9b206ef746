// The cover fetch against the local store: which covers are asked for, how many at once, and
// when the shelf is told.
#include "TransfersFixture.h"

#include "app/transfers/CoverFetcher.h"
#include "core/tasks/TaskPool.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace quillby {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Counts the refreshes and how many covers were on disk at each.
class RecordingRefresh : public ICoverRefresh {
public:
    // The folder is the one whose .jpg files are counted at each refresh; in these tests it is
    // thumbnails/small.
    explicit RecordingRefresh(fs::path folder) : folder_(std::move(folder)) { }
    std::vector<size_t> coversAtRefresh;
    // Counts the .jpg entries present at the moment of the call and appends that count, so the
    // last element shows how many covers were saved before the final refresh.
    void RefreshShelfOverlays() override
    {
        size_t count = 0;
        std::error_code error;
        // The error_code overloads never throw: a missing folder or a failed step ends the loop,
        // so a refresh before the folder exists records 0.
        for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error))
            count += it->path().extension() == ".jpg";
        coversAtRefresh.push_back(count);
    }

private:
    fs::path folder_;
};

// A store holding 25 books, a fresh thumbnails folder for each test, and a fetcher wired to the
// fixture's pool, timer, connectivity and recording refresh.
class CoverFetcherTest : public test::StoreFixture {
protected:
    // The books are added once for the whole suite, with ids 710001 through 710025 and the same
    // three other values each, so every test sees the same 25.
    static void SetUpTestSuite()
    {
        StoreFixture::SetUpTestSuite();
        std::vector<std::tuple<std::string, int, int, std::string>> books;
        for (int i = 1; i <= 25; ++i)
            books.emplace_back(std::to_string(710000 + i), 10, 10, "nuv");
        AddBooks(books);
    }

    void SetUp() override
    {
        StoreFixture::SetUp();
        thumbnails = test::MakeTempDir("thumbnails");
        // ids mirrors the suite's books in the same order, 710001..710025.
        for (int i = 1; i <= 25; ++i)
            ids.push_back(std::to_string(710000 + i));
        refresh = std::make_unique<RecordingRefresh>(thumbnails / "small");
        // The user callback always answers "demo", and the id lister returns the 25 ids only for
        // that name. The thumbnails path is passed with a trailing slash.
        fetcher = std::make_unique<CoverFetcher>(
            CoverFetcher::Services {pool, client, getter, connectivity, *refresh}, timer,
            [] { return std::string("demo"); },
            [this](const std::string& userName) { return userName == "demo" ? ids : std::vector<std::string> {}; },
            thumbnails.string() + "/");
    }

    // The pool is sized by the sum of the two pool constants, so several downloads can run at once
    // beside the dispatching work.
    TaskPool pool {TaskPool::kCoverDispatcher + TaskPool::kCoverSlots};
    // The fetcher drives its dispatch from this timer; the tests read isActive to see whether a
    // dispatch is pending.
    QTimer timer;
    test::FakeConnectivity connectivity;
    fs::path thumbnails;
    std::vector<std::string> ids;
    std::unique_ptr<RecordingRefresh> refresh;
    std::unique_ptr<CoverFetcher> fetcher;
};

TEST_F(CoverFetcherTest, FetchesOnlyMissingCoversTenAtATimeAndRefreshesAtTheEnd)
{
    // Three covers are seeded with text content, so the byte check below can tell the kept files
    // from downloaded ones.
    fs::create_directories(thumbnails / "small");
    const std::vector<std::string> onDisk {"710001", "710013", "710025"};
    for (const std::string& id : onDisk)
        std::ofstream(thumbnails / "small" / (id + ".jpg")) << "on disk";
    // Slow covers, so that the slots really overlap.
    AddFault({{"path", "/covers/small/"}, {"kind", "delay"}, {"delay_ms", 150}});

    // The spy is created before the call so that an early DispatchEnded is not missed.
    QSignalSpy ended(fetcher.get(), &CoverFetcher::DispatchEnded);
    // SynchronisationDone only arms the timer; ended.wait runs the event loop, which lets the
    // timer fire and the dispatch run.
    fetcher->SynchronisationDone();
    EXPECT_TRUE(timer.isActive());
    ASSERT_TRUE(ended.wait(30000));

    int links = 0, covers = 0, mostInFlight = 0;
    for (const auto& entry : json::parse(test::HttpGet(store->Control() + "/requests").body)) {
        links += entry.value("store_method", "") == "getBookThumbnailLink";
        // rfind with position 0 matches only at the start, so this is a starts-with test.
        covers += entry.value("path", "").rfind("/covers/small/", 0) == 0;
        mostInFlight = std::max(mostInFlight, entry.value("in_flight", 0));
    }
    // 25 books minus 3 already on disk gives 22 link lookups and 22 downloads, so a cover on disk
    // costs no request.
    EXPECT_EQ(links, 22);
    EXPECT_EQ(covers, 22);
    EXPECT_LE(mostInFlight, CoverFetcher::kSlots);
    // Every cover is delayed 150 ms, so concurrent slots show up as an in_flight above 1 but never
    // above kSlots.
    EXPECT_GT(mostInFlight, 1) << "the slots run side by side";

    for (const std::string& id : ids) {
        const std::string bytes = test::ReadAll(thumbnails / "small" / (id + ".jpg"));
        const bool kept = std::find(onDisk.begin(), onDisk.end(), id) != onDisk.end();
        // A kept file still begins with the first three bytes of "on disk"; every other file must
        // begin with the bytes the store serves for a cover.
        EXPECT_EQ(bytes.substr(0, 3), kept ? "on " : "\xFF\xD8\xFF") << id;
    }
    ASSERT_FALSE(refresh->coversAtRefresh.empty());
    // 3 kept plus 22 saved makes 25, so the final refresh came after the last save.
    EXPECT_EQ(refresh->coversAtRefresh.back(), 25u) << "the last refresh follows the last cover";
    EXPECT_FALSE(timer.isActive()) << "one dispatch per synchronisation";
}

TEST_F(CoverFetcherTest, ErrorRepliesSaveNothingAndTheNextDispatchAsksAgain)
{
    // With "times" 1 only the first request for 710002 fails, so the second dispatch can fetch it.
    AddFault({{"path", "/covers/small/710002.jpg"}, {"kind", "status"}, {"status", 404}, {"times", 1}});
    QSignalSpy ended(fetcher.get(), &CoverFetcher::DispatchEnded);
    // This starts a dispatch at once, without waiting for the timer.
    fetcher->TimerGetThumbnailTimer();
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_FALSE(fs::exists(thumbnails / "small" / "710002.jpg"));
    // 24 entries means 25 minus the failed cover: the 404 reply left no file of any name in the
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(thumbnails / "small"), fs::directory_iterator()), 24);

    // Clearing the log makes Paths below see only the second dispatch.
    ASSERT_EQ(test::HttpDelete(store->Control() + "/requests").status, 200);
    fetcher->TimerGetThumbnailTimer();
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_TRUE(fs::exists(thumbnails / "small" / "710002.jpg"));
    // The second dispatch asks only for the cover that is still missing.
    EXPECT_EQ(Paths("/covers/"), std::vector<std::string> {"/covers/small/710002.jpg"});
}

TEST_F(CoverFetcherTest, StopEndsTheDispatchWithoutAFinalRefresh)
{
    // Each cover stalls for 8 s after 100 bytes, so the first kSlots downloads hang mid-body.
    AddFault({{"path", "/covers/small/"}, {"kind", "stall"}, {"after_bytes", 100}, {"stall_ms", 8000}});
    QSignalSpy ended(fetcher.get(), &CoverFetcher::DispatchEnded);
    fetcher->TimerGetThumbnailTimer();
    ASSERT_TRUE(QTest::qWaitFor([] { return Paths("/covers/").size() == CoverFetcher::kSlots; }, 20000));
    // A second synchronisation while the first dispatch runs starts nothing.
    fetcher->TimerGetThumbnailTimer();

    fetcher->Stop();
    // The 5 s limit is below the 8 s stall, so Stop must end the dispatch without waiting for the
    // stalled downloads to finish.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !fetcher->Dispatching(); }, 5000));
    // Delivers any queued DispatchEnded before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(refresh->coversAtRefresh.empty());
    // No cover beyond the first kSlots was requested after Stop.
    EXPECT_EQ(Paths("/covers/").size(), size_t(CoverFetcher::kSlots));
}

TEST_F(CoverFetcherTest, OfflineStartsNoDispatch)
{
    // Offline, no dispatch starts and not a single request reaches the store.
    connectivity.connected = false;
    fetcher->TimerGetThumbnailTimer();
    EXPECT_FALSE(fetcher->Dispatching());
    EXPECT_TRUE(Paths("/").empty());
}

}  // namespace
}  // namespace quillby
