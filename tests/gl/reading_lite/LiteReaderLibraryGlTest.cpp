/*
 * Loads the lite reader library from the program's lib folder and drives it only through its start
 * and close entry points, against a generated book whose pages each paint a distinct marker
 * colour. SetUp builds the book and its database row, sets the user fields the tests later read
 * back, and resolves both entry points. TearDown calls close again so a test that stops early
 * still shuts the reader. Each test opens a window with Open, waits for the render thread through
 * OnScreenOnce before counting marker pixels, and checks the database only after close_ has
 * returned, because the reader writes its rows away from the window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "core/db/LocalDatabase.h"
#include "core/util/OutsideLibrary.h"
#include "readers/ReaderEntryPoints.h"
#include "tests/gl/reading_lite/LiteBook.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TeststoreHttp.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

// A 7-page book in packs of 3 and a database with its row, in a fresh folder.
class LiteReaderLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The book row starts with this fixed last_open_date, so the continue test can tell that
        // the reader rewrote it.
        const test::LiteBook book = test::MakeLiteBook("lite", "last_open_date", "20200101000000");
        folder_ = book.folder;
        databasePath_ = book.databasePath;
        const LocalDatabase database(databasePath_);
        // These are the starting values the tests compare against: continuing sets them to 0 and
        // 1, while a plain or lock-delayed close leaves lite_mode at 1 and sets mode_switching to
        // 2.
        database.SetUserField("lite_mode", "1");
        database.SetUserField("mode_switching", "0");
        // ASSERT inside SetUp stops the test before any entry point is looked up when the library
        // cannot be loaded.
        ASSERT_TRUE(library_.Load()) << library_.LoadError();
        // Find returns an untyped address, cast here to the entry point's function type; a missing
        // symbol gives nullptr, which the next asserts catch.
        start_ = reinterpret_cast<StartReadBookFn>(library_.Find(readers::kStartReadBook));
        close_ = reinterpret_cast<ClosePdfReaderFn>(library_.Find(readers::kClosePdfReader));
        ASSERT_NE(start_, nullptr);
        ASSERT_NE(close_, nullptr);
    }

    void TearDown() override
    {
        if (close_)
            close_();
    }

    // The defaults give colour mode 0, a placeholder token and no store sync. Returns the first
    // visible top-level widget named LiteReaderWindow, or nullptr if the start call showed none.
    QWidget* Open(int page, int colourMode = 0, const std::string& token = "tok", int sync = 0)
    {
        const std::int32_t status = start_(folder_.c_str(), test::kLiteUser, "Quillby E-Library - Ann's Tales",
                                           test::kLiteBook, "0", databasePath_.c_str(), test::kLitePages, 3, page, 0, 0,
                                           colourMode, token.c_str(), sync, 0, "https://store.test/");
        EXPECT_EQ(status, 0);
        // The search matches on object name and visibility, so a hidden top-level widget is never
        // returned.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("LiteReaderWindow") && widget->isVisible())
                return widget;
        return nullptr;
    }

    // The window as it paints itself (a grab of the X server's copy can lag behind on a busy machine).
    static QImage OnScreen(QWidget* window)
    {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The window once `shows` holds for what it paints: its pages come from a render thread.
    template <typename Shows>
    static QImage OnScreenOnce(QWidget* window, Shows shows)
    {
        QImage image;
        // The grab is stored inside the predicate, so the returned image is the one that satisfied
        // it; if 20 seconds pass first, the last grab is returned and the EXPECT records the
        // failure.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shows(image = OnScreen(window)); }, 20000));
        return image;
    }
    static QImage OnScreenWithPage(QWidget* window, int page)
    {
        // Only every second pixel in each direction is sampled, so more than 1000 hits means more
        // than about 4000 screen pixels of the page's colour.
        return OnScreenOnce(window, [page](const QImage& image) { return MarkerPixels(image, page) > 1000; });
    }

    // Pixels of a page's marker colour on screen (the markers of neighbouring pages differ).
    static int MarkerPixels(const QImage& image, int page)
    {
        const test::GeneratedPage marker = test::MarkerPage(page);
        int count = 0;
        // A tolerance of 2 per channel absorbs rounding from scaling and format conversion while
        // keeping neighbouring markers apart.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - marker.r) <= 2 && std::abs(c.green() - marker.g) <= 2 &&
                    std::abs(c.blue() - marker.b) <= 2)
                    ++count;
            }
        return count;
    }

    // Each call opens its own LocalDatabase on the path, so it reads whatever the library has
    // committed by then.
    std::string UserColumn(const char* column) const { return LocalDatabase(databasePath_).GetUserField(column); }
    std::string BookColumn(const char* column) const
    {
        return LocalDatabase(databasePath_).GetBookField(test::kLiteUser, column, test::kLiteBook);
    }

    std::string folder_;
    std::string databasePath_;
    // Built by a member initialiser before SetUp runs, but nothing is loaded until SetUp calls
    // Load.
    OutsideLibrary library_ {test::TestEnvironment::ProgramDir().string() + "/lib", readers::kLiteReaderLibrary};
    StartReadBookFn start_ = nullptr;
    ClosePdfReaderFn close_ = nullptr;
};

TEST_F(LiteReaderLibraryTest, OpensAtTheGivenPageAndTurnsWithinTheBook)
{
    // QPointer turns null once the library deletes the window, which later tests rely on to see
    // that it has closed.
    QPointer<QWidget> window = Open(3);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Quillby E-Library - Ann's Tales");
    QImage shown = OnScreenWithPage(window, 3);
    EXPECT_GT(MarkerPixels(shown, 3), 1000);
    // Zero pixels of the neighbouring markers shows that only page 3 is drawn.
    EXPECT_EQ(MarkerPixels(shown, 2), 0);
    EXPECT_EQ(MarkerPixels(shown, 4), 0);

    // Six turns from page 3 would reach page 9 in a 7-page book, so the last two presses go past
    // the end.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(window, Qt::Key_Right);
    shown = OnScreenWithPage(window, test::kLitePages);
    EXPECT_GT(MarkerPixels(shown, test::kLitePages), 1000) << "turning past the end stays on the last page";

    // A page beyond the book opens at its last page.
    window = Open(57);
    ASSERT_NE(window, nullptr);
    EXPECT_GT(MarkerPixels(OnScreenWithPage(window, test::kLitePages), test::kLitePages), 1000);
}

TEST_F(LiteReaderLibraryTest, NightModeShowsThePageInverted)
{
    QPointer<QWidget> window = Open(3, 1);
    ASSERT_NE(window, nullptr);
    const test::GeneratedPage marker = test::MarkerPage(3);
    // Each channel is expected at 255 minus the marker's; for example, a channel of 40 should show
    // as 215.
    const auto invertedPixels = [&marker](const QImage& shown) {
        int inverted = 0;
        for (int y = 0; y < shown.height(); y += 2)
            for (int x = 0; x < shown.width(); x += 2) {
                const QColor c = shown.pixelColor(x, y);
                if (std::abs(c.red() - (255 - marker.r)) <= 2 && std::abs(c.green() - (255 - marker.g)) <= 2 &&
                    std::abs(c.blue() - (255 - marker.b)) <= 2)
                    ++inverted;
            }
        return inverted;
    };
    const QImage shown = OnScreenOnce(window, [&](const QImage& image) { return invertedPixels(image) > 1000; });
    EXPECT_GT(invertedPixels(shown), 1000);
    // None of the marker's original colour may remain, so the whole page is inverted.
    EXPECT_EQ(MarkerPixels(shown, 3), 0);
}

TEST_F(LiteReaderLibraryTest, ContinueHandsTheBookBackAndTheCloseDoesNotUndoIt)
{
    QPointer<QWidget> window = Open(3);
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, Qt::Key_Right);
    auto* button = window->findChild<QPushButton*>(QStringLiteral("continueInNormalReader"));
    ASSERT_NE(button, nullptr);
    button->click();
    // The window goes away after the click returns, so QTRY polls until the QPointer clears.
    QTRY_VERIFY(window.isNull());
    // The rows are written away from the window; the program's close of the reader waits for them.
    EXPECT_EQ(close_(), 0);
    // Opened at 3 and turned once gives 4.
    EXPECT_EQ(BookColumn("current_page"), "4");
    EXPECT_NE(BookColumn("last_open_date"), "20200101000000");
    EXPECT_EQ(UserColumn("lite_mode"), "0");
    EXPECT_EQ(UserColumn("mode_switching"), "1");
    // A second close after continuing must leave mode_switching as the continue set it.
    close_();
    EXPECT_EQ(UserColumn("mode_switching"), "1");
}

TEST_F(LiteReaderLibraryTest, ALockedDatabaseHoldsNeitherTheWindowNorThePageItStores)
{
    QPointer<QWidget> window = Open(5);
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, Qt::Key_Right);
    // Another connection holds the write lock, as the program does while it writes.
    SqliteConnection other = LocalDatabase(databasePath_).Open();
    // BEGIN IMMEDIATE takes SQLite's write lock, so the reader's write of the page cannot land
    // while it is held.
    other.Execute("BEGIN IMMEDIATE");
    window->close();
    QTRY_VERIFY(window.isNull());
    // The window has already gone while the row still holds its earlier page.
    EXPECT_EQ(BookColumn("current_page"), "1");
    other.Execute("ROLLBACK");
    // After the rollback frees the lock, close waits for the pending write: page 5 turned once
    // gives 6.
    EXPECT_EQ(close_(), 0);
    EXPECT_EQ(BookColumn("current_page"), "6");
    EXPECT_EQ(UserColumn("mode_switching"), "2");
}

TEST_F(LiteReaderLibraryTest, ClosingStoresThePageAndReportsTheClose)
{
    QPointer<QWidget> window = Open(5);
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, Qt::Key_Left);
    // Unlike the continue path, close here removes the window before it returns, so the check
    // needs no waiting.
    EXPECT_EQ(close_(), 0);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(BookColumn("current_page"), "4");
    EXPECT_EQ(UserColumn("mode_switching"), "2");
    EXPECT_EQ(UserColumn("lite_mode"), "1");
}

TEST_F(LiteReaderLibraryTest, WithSyncTheClosedPageIsReportedToTheStore)
{
    test::TeststoreProcess store;
    // The library's store client reads the deployment the program would find beside itself.
    const fs::path deployment = store.DataFolder() / "deployment.conf";
    // The file is written and the variable set before Open, so the library's store client can find
    // the test store.
    std::ofstream(deployment) << "store_api_host = " << store.HttpsHost()
                              << "\nstore_api_http_host = " << store.HttpHost() << "\nca_bundle = " << store.CaFile()
                              << "\n";
    ::setenv("QUILLBY_DEPLOYMENT", deployment.c_str(), 1);
    const std::string token = test::DemoToken(store);

    // Sync is set to 1 and the store-issued token is passed, so closing should send the page to
    // the store.
    QPointer<QWidget> window = Open(5, 0, token, 1);
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_EQ(close_(), 0);
    EXPECT_EQ(BookColumn("current_page"), "6");

    // Scans the store's request log for the first userSetCurrentReadingPage call and parses its
    // "data" part; it returns null JSON until such a request appears.
    const auto reported = [&store] {
        const auto log = nlohmann::json::parse(test::HttpGet(store.Control() + "/requests").body);
        for (const auto& request : log)
            if (request.value("store_method", "") == "userSetCurrentReadingPage")
                for (const auto& part : request["parts"])
                    if (part.value("name", "") == "data")
                        return nlohmann::json::parse(part.value("text", "{}"));
        return nlohmann::json();
    };
    nlohmann::json data;
    // The report arrives asynchronously after close, so the request log is polled for up to 20
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!(data = reported()).is_null(), 20000);
    EXPECT_EQ(data.value("current_page_pdf", ""), "6");
    // dump() gives 4711 for a JSON number but "4711" with quotes for a string, so this checks that
    // the id was sent as a number.
    EXPECT_EQ(data["book_id"].dump(), "4711");
}

}  // namespace
}  // namespace quillby
