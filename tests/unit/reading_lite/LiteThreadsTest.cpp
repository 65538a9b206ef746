/*
 * Exercises the lite reader's two threaded helpers. LiteBackground runs posted writes in post
 * order and keeps posted reports off their path. A report that outlasts its bound is cancelled
 * through its CancelToken, and the object's destruction lets queued writes finish.
 * LiteSpreadRenderer renders requested spreads on another thread and hands each one, with its
 * request serial, to a callback. Journal records what jobs did under a mutex, so entries written
 * from any thread can be compared in order.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "readers/lite/LiteBackground.h"
#include "readers/lite/LiteSpreadRenderer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/render/PackFixture.h"

namespace quillby::lite {
namespace {

using namespace std::chrono_literals;

// What the jobs did, in order, from whichever thread they ran on.
class Journal {
public:
    void Add(std::string entry)
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    // Returns a copy taken under the lock, so the test can compare it while jobs may still be
    // adding.
    std::vector<std::string> Entries()
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> entries_;
};

// Each write sleeps 5 ms, long enough for overlapping writes to finish out of order. The journal
// must still show post order once AwaitIdle reports idle within 20 s.
TEST(LiteBackground, WritesRunInOrderAndTheCloseWaitsForThem)
{
    Journal journal;
    LiteBackground background;
    for (const char* entry : {"page", "lite_mode", "mode_switching"})
        background.PostWrite([&journal, entry](const CancelToken&) {
            std::this_thread::sleep_for(5ms);  // a write that takes a moment, as a busy database's does
            journal.Add(entry);
        });
    EXPECT_TRUE(background.AwaitIdle(20s));
    EXPECT_EQ(journal.Entries(), (std::vector<std::string> {"page", "lite_mode", "mode_switching"}));
}

// The report spins until it sees cancellation.
TEST(LiteBackground, AReportThatOutlastsTheBoundIsCancelledWhileWritesGoOn)
{
    Journal journal;
    std::atomic<bool> reportCancelled {false};
    LiteBackground background;
    background.PostReport([&](const CancelToken& cancel) {
        while (!cancel.IsCancelled())
            std::this_thread::sleep_for(1ms);
        reportCancelled = true;
    });
    background.PostWrite([&journal](const CancelToken&) { journal.Add("page"); });
    // AwaitIdle gives up after 200 ms because the report still runs. The write posted after the
    // report has nevertheless finished, so writes do not queue behind reports.
    EXPECT_FALSE(background.AwaitIdle(200ms));
    EXPECT_EQ(journal.Entries(), std::vector<std::string> {"page"}) << "a hanging report holds no write back";
    // Polls for up to 20000 ms while Qt processes events, waiting for the background's own bound
    // to cancel the report.
    EXPECT_TRUE(QTest::qWaitFor([&] { return background.Idle(); }, 20000));
    EXPECT_TRUE(reportCancelled);
}

// There is no AwaitIdle here. The destructor at the end of the inner block must run both queued
// writes before it returns, and the journal is read only after that.
TEST(LiteBackground, ItsEndLetsQueuedWritesFinish)
{
    Journal journal;
    {
        LiteBackground background;
        for (const char* entry : {"page", "mode_switching"})
            background.PostWrite([&journal, entry](const CancelToken&) {
                std::this_thread::sleep_for(5ms);
                journal.Add(entry);
            });
    }
    EXPECT_EQ(journal.Entries(), (std::vector<std::string> {"page", "mode_switching"}));
}

// Spreads of a generated 6-page book in packs of 3.
class LiteSpreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Six pages in packs of 3 give two pack files, so spreads can come from either pack.
        book.bookId = "77";
        book.pageCount = 6;
        book.packSize = 3;
        book.bookFolder = test::MakeTempDir("book").string() + "/";
        test::WriteFixtureBook(book);
    }

    // The colour at the middle of a page's marker square in a spread of that one page.
    static QColor MarkerColour(const QImage& spread, int page)
    {
        const test::PageMarker marker = test::MarkerOf(page);
        // The spread scales the fixture page to its own height and centres it across the width.
        // The left offset is half of the spread width minus the scaled page width. The sample
        // point lies 20 page units inside the marker's top-left corner, scaled the same way.
        const double scale = static_cast<double>(spread.height()) / test::kFixturePageHeight;
        const int left = (spread.width() - static_cast<int>(test::kFixturePageWidth * scale)) / 2;
        return spread.pixelColor(left + static_cast<int>((marker.left + 20) * scale),
                                 static_cast<int>((marker.top + 20) * scale));
    }

    BookGeometry book;
};

// Five requests with serials 1 to 5 are posted at once, each for a single page at 300 x 400.
// Earlier ones may be overtaken, but the last delivery must carry serial 5. The callback clears
// offThisThread if any delivery runs on the test's own thread.
TEST_F(LiteSpreads, TheNewestRequestArrivesLastRenderedOffTheCallingThread)
{
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, QImage>> delivered;
    std::atomic<bool> offThisThread {true};
    const QThread* caller = QThread::currentThread();
    {
        LiteSpreadRenderer renderer({book.bookId, book.bookFolder, book.pageCount, book.packSize, false},
                                    [&](std::uint64_t serial, QImage spread) {
                                        if (QThread::currentThread() == caller)
                                            offThisThread = false;
                                        std::lock_guard lock(mutex);
                                        delivered.emplace_back(serial, std::move(spread));
                                    });
        for (int page = 1; page <= 5; ++page)
            renderer.Request({static_cast<std::uint64_t>(page), {page}, QSize(300, 400), 0});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                std::lock_guard lock(mutex);
                return !delivered.empty() && delivered.back().first == 5;
            },
            20000));
    }
    // Checked after the renderer's scope has ended.
    EXPECT_TRUE(offThisThread);
    ASSERT_FALSE(delivered.empty());
    const auto& [serial, spread] = delivered.back();
    EXPECT_EQ(spread.size(), QSize(300, 400));
    const auto rgb = test::MarkerOf(5).rgb;
    const QColor shown = MarkerColour(spread, 5);
    // A tolerance of 3 per channel allows for smoothing when the marker is scaled.
    EXPECT_NEAR(shown.red(), rgb[0], 3);
    EXPECT_NEAR(shown.green(), rgb[1], 3);
    EXPECT_NEAR(shown.blue(), rgb[2], 3);
}

}  // namespace
}  // namespace quillby::lite
