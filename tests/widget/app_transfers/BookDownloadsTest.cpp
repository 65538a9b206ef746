// Book downloads against the local store: what lands in the book folder, what is stamped, what the
// shelf is told, and how every kind of failure and break-off leaves the queue.
#include "TransfersFixture.h"

#include "app/tasks/BackgroundWork.h"
#include "app/transfers/BookDownloads.h"
#include "app/transfers/DownloadPlan.h"
#include "core/tasks/TaskPool.h"

#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace quillby {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// SetStampForTest makes each download stamp this value, so a stamped row can be compared exactly.
const std::string kStamp = "20261213235959";
// 25 pages in packs of 10 (three packs), and a second book of 13 pages in packs of 5.
const std::string kBook = "700001";
const std::string kNext = "700002";
// An EPUB book (one container).
const std::string kEpub = "700003";

// The messages as the user reads them.
const std::string kPackErrorText = "ไม่สามารถโหลดหนังสือได้กรุณาลองใหม่อีกครั้งภายหลัง หรือแจ้งปัญหาทาง Contact us";
const std::string kRefusedFileText =
    "The file of this book is damaged and cannot be opened. Choose \"Download\" in the book's menu to try again.";

// Runs BookDownloads against the fixture's local store, which can be given faults by path prefix
// and logs the paths it serves; each test gets a fresh resources folder, fake services and a
// recording display.
class BookDownloadsTest : public test::StoreFixture {
protected:
    static void SetUpTestSuite()
    {
        StoreFixture::SetUpTestSuite();
        // Each entry gives an id, a page count, a pack size and a file kind; the books are added
        // once for the whole suite.
        AddBooks({{kBook, 25, 10, "nuv"}, {kNext, 13, 5, "nuv"}, {kEpub, 1, 1, "nvbk"}});
    }

    void SetUp() override
    {
        StoreFixture::SetUp();
        resources = test::MakeTempDir("resources");
        timer.setInterval(100);
        // The account callback names the user "demo", so a book's files land under
        // resources/demo/<id>.
        downloads = std::make_unique<BookDownloads>(
            BookDownloads::Services {pool, client, getter, freeSpace, connectivity, messages, display, rows}, timer,
            resources.string(), resources.string() + "/", [] {
                return BookDownloads::Account {token, "demo"};
            });
        downloads->SetStampForTest([] { return kStamp; });
        // A one-second stall limit makes stall faults end quickly; tests that stall on purpose
        // raise it.
        downloads->SetStallLimitForTest(1000);
    }

    fs::path Folder(const std::string& id) const { return resources / "demo" / id; }
    static std::string PackName(const std::string& id, int pack)
    {
        // For example, id 700001 and pack 2 give "0000700001_2.nuv".
        return "0000" + id + "_" + std::to_string(pack) + ".nuv";
    }
    static std::string PackPath(const std::string& host, const std::string& id, int pack)
    {
        // For example, ("primary", "700001", 1) gives
        // "/download/primary/books/700001/0000700001_1.nuv".
        return "/download/" + host + "/books/" + id + "/" + PackName(id, pack);
    }
    // The pack as the store serves it (from the spare host, which no test breaks alone).
    static std::string Served(const std::string& id, int pack)
    {
        // Fetches the pack straight from the store over its own CA, giving the bytes that a file
        // on disk must equal.
        return test::HttpGet(store->Https() + PackPath("spare", id, pack) + "?action=download_file", store->CaFile())
            .body;
    }
    // Files of a book folder other than the "temp" subfolder.
    std::vector<std::string> Files(const std::string& id) const
    {
        std::vector<std::string> names;
        std::error_code error;
        // Thanks to the error_code form, a missing folder yields an empty list instead of
        // throwing; the temp folder is skipped because it is not a regular file.
        for (fs::directory_iterator it(Folder(id), error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file())
                names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Both parts are needed: between runs the queue can be empty while a run is still closing, or
    // a run can be inactive while books still wait.
    bool Idle() const { return downloads->Queue().Empty() && !downloads->RunActive(); }
    bool WaitIdle()
    {
        return QTest::qWaitFor([this] { return Idle(); }, 20000);
    }

    // Two threads, so a transfer and the test's other work do not wait on each other.
    TaskPool pool {2};
    QTimer timer;
    test::FakeFreeSpace freeSpace;
    test::FakeConnectivity connectivity;
    test::FakeMessages messages;
    test::RecordingDisplay display;
    test::FakeBookRows rows;
    fs::path resources;
    std::unique_ptr<BookDownloads> downloads;
};

TEST_F(BookDownloadsTest, PacksArriveWholeAndOnlyMissingPacksAreFetchedAgain)
{
    downloads->ToggleBookDownload(kBook);
    // Queuing a book starts the tick timer.
    EXPECT_TRUE(timer.isActive());
    ASSERT_TRUE(WaitIdle());

    // 25 pages in packs of 10 give packs 0, 1 and 2, the last holding five pages.
    EXPECT_EQ(Files(kBook), (std::vector<std::string> {PackName(kBook, 0), PackName(kBook, 1), PackName(kBook, 2)}));
    for (int pack = 0; pack < 3; ++pack)
        EXPECT_EQ(test::ReadAll(Folder(kBook) / PackName(kBook, pack)), Served(kBook, pack)) << pack;
    EXPECT_EQ(rows.GetBookField("demo", kBook, "download_date"), kStamp);
    EXPECT_EQ(rows.GetBookField("demo", kBook, "page_count"), "25");
    EXPECT_EQ(rows.GetBookField("demo", kBook, "pack_size"), "10");
    EXPECT_TRUE(downloads->BookFilesPresent(kBook));
    EXPECT_EQ(display.shown,
              (std::vector<std::string> {"queued " + kBook, "started " + kBook, "completed " + kBook + " " + kStamp}));
    ASSERT_FALSE(display.percents.empty());
    EXPECT_EQ(display.percents.back(), 100);
    // Progress never goes backwards and ends at 100.
    EXPECT_TRUE(std::is_sorted(display.percents.begin(), display.percents.end()));
    EXPECT_FALSE(timer.isActive()) << "the timer runs only while the queue has work";
    EXPECT_TRUE(messages.shown.empty());

    // A run after an interrupted one fetches only what is missing.
    fs::remove(Folder(kBook) / PackName(kBook, 1));
    EXPECT_FALSE(downloads->BookFilesPresent(kBook));
    // Clearing the store's request log makes Paths show only the second run's requests.
    ASSERT_EQ(test::HttpDelete(store->Control() + "/requests").status, 200);
    downloads->ToggleBookDownload(kBook);
    ASSERT_TRUE(WaitIdle());
    // Packs 0 and 2 are on disk, so the only request is for pack 1, still on the primary path.
    EXPECT_EQ(Paths("/download/"), std::vector<std::string> {PackPath("primary", kBook, 1)});
    EXPECT_EQ(test::ReadAll(Folder(kBook) / PackName(kBook, 1)), Served(kBook, 1));
}

TEST_F(BookDownloadsTest, QueuedBooksRunBackToBackWithoutWaitingForTheTick)
{
    // A tick that never comes while the test lasts: each run starts when the previous one ends.
    timer.setInterval(std::chrono::hours(1));
    downloads->ToggleBookDownload(kBook);
    downloads->ToggleBookDownload(kNext);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(rows.GetBookField("demo", kBook, "download_date"), kStamp);
    EXPECT_EQ(rows.GetBookField("demo", kNext, "download_date"), kStamp);
    EXPECT_TRUE(downloads->BookFilesPresent(kNext));
    EXPECT_FALSE(timer.isActive());
}

TEST_F(BookDownloadsTest, FirstErrorSwitchesToTheSparePathSilently)
{
    // Every primary request for this book gets a 404.
    AddFault({{"path", "/download/primary/books/" + kBook + "/"}, {"kind", "status"}, {"status", 404}});
    downloads->ToggleBookDownload(kBook);
    ASSERT_TRUE(WaitIdle());

    EXPECT_TRUE(downloads->UseSparePath());
    EXPECT_TRUE(messages.shown.empty());
    // One failed primary request, then every pack, including a retry of pack 0, comes from the
    // spare path.
    EXPECT_EQ(Paths("/download/"),
              (std::vector<std::string> {PackPath("primary", kBook, 0), PackPath("spare", kBook, 0),
                                         PackPath("spare", kBook, 1), PackPath("spare", kBook, 2)}));
    EXPECT_EQ(rows.GetBookField("demo", kBook, "download_date"), kStamp);
    EXPECT_EQ(test::ReadAll(Folder(kBook) / PackName(kBook, 2)), Served(kBook, 2));

    // Setting up the shelf returns to the primary path.
    downloads->ShelfSetUp();
    EXPECT_FALSE(downloads->UseSparePath());
}

// A file that fails on both paths: its message, the book dropped with nothing under a final
// name and nothing stamped, and the next book goes on, straight to the spare path.
struct BrokenFile {
    const char* name;
    json fault;
    // A file that came whole but fails its checks gives kRefusedFileText.
    std::string_view message = kPackErrorText;
    // Per-case limits in milliseconds, passed to SetDeadlineForTest and SetStallLimitForTest.
    int deadlineMs = 10000;
    int stallLimitMs = 1000;
};

class BrokenFileTest : public BookDownloadsTest, public ::testing::WithParamInterface<BrokenFile> { };

TEST_P(BrokenFileTest, DropsTheBookAndTheQueueGoesOn)
{
    downloads->SetDeadlineForTest(GetParam().deadlineMs);
    downloads->SetStallLimitForTest(GetParam().stallLimitMs);
    for (const char* host : {"primary", "spare"}) {
        // The same fault goes on both hosts with the book's path filled in, so the spare path
        // fails too.
        json fault = GetParam().fault;
        fault["path"] = std::string("/download/") + host + "/books/" + kBook + "/";
        AddFault(fault);
    }
    downloads->ToggleBookDownload(kBook);
    downloads->ToggleBookDownload(kNext);
    ASSERT_TRUE(WaitIdle());

    // Exactly one message, although two paths failed.
    EXPECT_EQ(messages.shown, std::vector<std::string> {std::string(GetParam().message)});
    EXPECT_EQ(Files(kBook), std::vector<std::string> {}) << "no final name and no temporary";
    EXPECT_EQ(rows.GetBookField("demo", kBook, "download_date"), "");
    EXPECT_NE(std::find(display.shown.begin(), display.shown.end(), "dropped " + kBook), display.shown.end());

    EXPECT_EQ(rows.GetBookField("demo", kNext, "download_date"), kStamp);
    EXPECT_EQ(Files(kNext).size(), 3u);
    // After the failure every request for the next book goes to the spare path.
    for (const std::string& path : Paths("/download/")) {
        if (path.find(kNext) != std::string::npos) {
            EXPECT_EQ(path.rfind("/download/spare/", 0), 0u) << path;
        }
    }
}

// Each case breaks the pack in one way: a 404, a body cut after 500 bytes (with a length, chunked,
// or with neither), an HTML page with status 200, a four-second stall against the one-second
// limit, or a drip of 100 bytes every 200 ms (500 bytes per second) that cannot finish inside a
// two-second deadline.
INSTANTIATE_TEST_SUITE_P(
    Failures, BrokenFileTest,
    ::testing::Values(
        BrokenFile {"NotFound", {{"kind", "status"}, {"status", 404}}},
        BrokenFile {"TruncatedWithLength", {{"kind", "truncate"}, {"mode", "length"}, {"after_bytes", 500}}},
        BrokenFile {"TruncatedChunked", {{"kind", "truncate"}, {"mode", "chunked"}, {"after_bytes", 500}}},
        // The store closes a body without a length only when its one-second keep-alive ends:
        // a stall limit of one second would race with that close.
        BrokenFile {"ClosedWithoutLength",
                    {{"kind", "truncate"}, {"mode", "none"}, {"after_bytes", 500}},
                    kRefusedFileText,
                    10000,
                    5000},
        BrokenFile {"HtmlWithStatus200", {{"kind", "html"}}, kRefusedFileText},
        BrokenFile {"Stall", {{"kind", "stall"}, {"after_bytes", 500}, {"stall_ms", 4000}}},
        BrokenFile {
            "DripPastTheDeadline", {{"kind", "drip"}, {"drip_bytes", 100}, {"drip_ms", 200}}, kPackErrorText, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookDownloadsTest, AContainerArrivesUnpackedForTheReadingScreen)
{
    downloads->ToggleBookDownload(kEpub);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(rows.GetBookField("demo", kEpub, "download_date"), kStamp);
    // The container is kept whole and also unpacked under temp, where its META-INF must appear.
    EXPECT_TRUE(fs::is_regular_file(Folder(kEpub) / "01.nvbk"));
    EXPECT_TRUE(fs::is_regular_file(Folder(kEpub) / "temp/META-INF/container.xml"));
    EXPECT_TRUE(messages.shown.empty());
}

// A file that arrives whole but cannot be used. It is fetched from both paths, once each, then
// the book leaves the queue with one message and nothing of it on disk, unstamped, until the user
// asks for it again.
struct RefusedFile {
    const char* name;
    const char* file;
    std::string bookId;
};

class RefusedFileTest : public BookDownloadsTest, public ::testing::WithParamInterface<RefusedFile> { };

TEST_P(RefusedFileTest, GivesOneMessageLeavesNothingAndIsNotFetchedAgain)
{
    // The check of a hostile container can take seconds on a loaded machine; only a stalled
    // transfer may end in the connection message here.
    downloads->SetStallLimitForTest(30000);
    // Each case serves one hostile file on both paths for the named book.
    const std::string id = GetParam().bookId;
    for (const char* host : {"primary", "spare"})
        AddFault({{"path", std::string("/download/") + host + "/books/" + id + "/"},
                  {"kind", "file"},
                  {"file", GetParam().file}});
    downloads->ToggleBookDownload(id);
    downloads->ToggleBookDownload(kNext);
    ASSERT_TRUE(WaitIdle());

    EXPECT_EQ(messages.shown, std::vector<std::string> {kRefusedFileText});
    EXPECT_EQ(Files(id), std::vector<std::string> {});
    EXPECT_FALSE(fs::exists(Folder(id) / "temp/META-INF")) << "nothing unpacked stays";
    EXPECT_EQ(rows.GetBookField("demo", id, "download_date"), "");
    EXPECT_FALSE(downloads->BookFilesPresent(id));
    EXPECT_EQ(rows.GetBookField("demo", kNext, "download_date"), kStamp) << "the queue went on";

    // Counts this book's requests on either host.
    const auto fetched = [&id] {
        std::size_t count = 0;
        for (const std::string& path : Paths("/download/"))
            count += path.find("/books/" + id + "/") != std::string::npos;
        return count;
    };
    EXPECT_EQ(fetched(), 2u) << "the primary path, then the spare path";
    // Nothing comes back for it by itself.
    QTest::qWait(500);
    // Half a second later there is no new request and no second message.
    EXPECT_EQ(fetched(), 2u);
    EXPECT_EQ(messages.shown.size(), 1u);
}

// Four oversized or crowded containers for the EPUB book, and a password-locked pack for the paged
// book.
INSTANTIATE_TEST_SUITE_P(Hostile, RefusedFileTest,
                         ::testing::Values(RefusedFile {"ZipBomb", "zip_bomb", kEpub},
                                           RefusedFile {"TenGibBomb", "bomb_10g", kEpub},
                                           RefusedFile {"HugeEntry", "huge_entry", kEpub},
                                           RefusedFile {"HundredThousandEntries", "many_entries", kEpub},
                                           RefusedFile {"PackLockedWithAPassword", "locked_pdf", kBook}),
                         [](const auto& info) { return std::string(info.param.name); });

// The disk refuses a pack: the message says why, the packs already there stay, no temporary is
// left, and the book is not fetched again by itself.
TEST_F(BookDownloadsTest, AFileTheDiskRefusesNamesTheCauseAndLosesNothing)
{
    downloads->ToggleBookDownload(kBook);
    ASSERT_TRUE(WaitIdle());
    // A full download first, so the later checks can show that pack 0 is left untouched.
    const std::string pack0 = test::ReadAll(Folder(kBook) / PackName(kBook, 0));
    fs::remove(Folder(kBook) / PackName(kBook, 1));
    ASSERT_EQ(test::HttpDelete(store->Control() + "/requests").status, 200);

    // Files of this process may not grow past 100 bytes: writes fail as on a full disk.
    rlimit saved {};
    // The previous limit is saved so it can be restored.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes an over-limit write fail with EFBIG instead of killing the test
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    downloads->ToggleBookDownload(kBook);
    // The result is kept and the limit and handler are restored before the assert, so a failure
    // cannot leave the process unable to write.
    const bool idle = WaitIdle();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_TRUE(idle);

    ASSERT_EQ(messages.shown.size(), 1u);
    // The message carries the system's text for EFBIG.
    EXPECT_NE(messages.shown[0].find(std::strerror(EFBIG)), std::string::npos) << messages.shown[0];
    // Packs 0 and 2 stay, and nothing is left for pack 1, not even a temporary.
    EXPECT_EQ(Files(kBook), (std::vector<std::string> {PackName(kBook, 0), PackName(kBook, 2)}));
    EXPECT_EQ(test::ReadAll(Folder(kBook) / PackName(kBook, 0)), pack0);
    EXPECT_EQ(Paths("/download/"), std::vector<std::string> {PackPath("primary", kBook, 1)})
        << "no spare path for a local failure";
    EXPECT_FALSE(downloads->UseSparePath());
}

TEST_F(BookDownloadsTest, CancelDuringTheThirdPackKeepsTheFirstTwoAndStampsNothing)
{
    // The third pack stalls for 8 s under a 30 s stall limit, so it stays in flight until the
    // cancel.
    AddFault({{"path", PackPath("primary", kBook, 2)}, {"kind", "stall"}, {"after_bytes", 500}, {"stall_ms", 8000}});
    downloads->SetStallLimitForTest(30000);
    downloads->ToggleBookDownload(kBook);
    downloads->ToggleBookDownload(kNext);
    // Waits until the third pack has been requested, which means the first two are done.
    ASSERT_TRUE(QTest::qWaitFor([] { return Paths(PackPath("primary", kBook, 2)).size() == 1; }, 20000));

    downloads->CancelDownload1Click(kBook);
    ASSERT_TRUE(WaitIdle());

    EXPECT_EQ(Files(kBook), (std::vector<std::string> {PackName(kBook, 0), PackName(kBook, 1)}));
    EXPECT_EQ(rows.GetBookField("demo", kBook, "download_date"), "");
    // The cancel ends only this book; the queued one still completes.
    EXPECT_EQ(rows.GetBookField("demo", kNext, "download_date"), kStamp);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(downloads->UseSparePath()) << "a cancel is not a failure";
}

TEST_F(BookDownloadsTest, DroppedConnectionLeavesTheBookAtTheHeadUnstamped)
{
    // With times set to 1, only the first request stalls, so the request after reconnecting
    // succeeds.
    AddFault({{"path", PackPath("primary", kBook, 1)},
              {"kind", "stall"},
              {"after_bytes", 500},
              {"stall_ms", 8000},
              {"times", 1}});
    downloads->SetStallLimitForTest(30000);
    downloads->ToggleBookDownload(kBook);
    ASSERT_TRUE(QTest::qWaitFor([] { return Paths(PackPath("primary", kBook, 1)).size() == 1; }, 20000));

    connectivity.connected = false;
    // The run ends but the book keeps its place at the head, with only pack 0 on disk.
    downloads->ConnectionDropped();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !downloads->RunActive(); }, 5000));
    ASSERT_TRUE(downloads->Queue().IsHead(kBook));
    EXPECT_EQ(rows.GetBookField("demo", kBook, "download_date"), "");
    EXPECT_EQ(Files(kBook), std::vector<std::string> {PackName(kBook, 0)});

    // Once connected again the queue resumes by itself, without another toggle.
    connectivity.connected = true;
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(rows.GetBookField("demo", kBook, "download_date"), kStamp);
    EXPECT_TRUE(messages.shown.empty());
    // Pack 0 is requested once in all, so the resumed run skipped it.
    EXPECT_EQ(Paths(PackPath("primary", kBook, 0)).size(), 1u) << "pack 0 was on disk";
}

TEST_F(BookDownloadsTest, LowFreeSpaceHoldsTheQueueUntilTheShelfSetUp)
{
    // One byte below the minimum is enough to hold the queue.
    freeSpace.bytes = kMinimumFreeBytes - 1;
    downloads->ToggleBookDownload(kBook);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.shown.empty(); }, 5000));
    EXPECT_EQ(messages.shown, std::vector<std::string> {"Low free space hard drive."});
    EXPECT_FALSE(timer.isActive());
    // The store receives no request at all.
    EXPECT_TRUE(Paths("/").empty());

    freeSpace.bytes = kMinimumFreeBytes;
    // Only setting up the shelf checks the space again and releases the queue.
    downloads->ShelfSetUp();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(rows.GetBookField("demo", kBook, "download_date"), kStamp);
}

TEST_F(BookDownloadsTest, CloseBreaksTheRunOffAndEmptiesTheQueue)
{
    // The first pack stalls long under a 30 s stall limit, so the run is still inside it when the
    // close comes.
    AddFault({{"path", PackPath("primary", kBook, 0)}, {"kind", "stall"}, {"after_bytes", 500}, {"stall_ms", 8000}});
    downloads->SetStallLimitForTest(30000);
    BackgroundWork work;
    // Registering puts the download run under the BackgroundWork that the close waits for.
    downloads->RegisterWith(work);
    downloads->ToggleBookDownload(kBook);
    downloads->ToggleBookDownload(kNext);
    ASSERT_TRUE(QTest::qWaitFor([] { return Paths(PackPath("primary", kBook, 0)).size() == 1; }, 20000));

    downloads->StopForClose();
    // The stop waits up to five seconds while the lambda pumps events for each slice the wait asks
    // for.
    EXPECT_TRUE(work.StopAndWait(std::chrono::seconds(5), [](std::chrono::milliseconds limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(limit.count()));
    }));
    EXPECT_TRUE(downloads->Queue().Empty());
    EXPECT_FALSE(timer.isActive());
    // The half-fetched first pack leaves no file, and the book stays unstamped.
    EXPECT_EQ(Files(kBook), std::vector<std::string> {});
    EXPECT_EQ(rows.GetBookField("demo", kBook, "download_date"), "");
}

}  // namespace
}  // namespace quillby
