/*
 * Tests LiteReaderChannel, which starts books in a lite reader and a media viewer reached through
 * shared libraries, with recording doubles taken from variant folders under LITE_DOUBLES_DIR.
 * Fakes keep the user and book rows in maps, the page-image screen records its calls, and a gated
 * store query lets a test choose when userOpenBook answers. Recording loads the same library the
 * channel loads, so it can read back the calls made and set the status those calls return. The
 * tests cover the start arguments, the fixed error message, the timer's handling of the reader's
 * report, the settings item, the hint panel and syncing the page with the store.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QWidget>
#include <cstdlib>
#include <map>
#include <sstream>

#include "app/reading/lite/LiteModeHintPicture.h"
#include "app/reading/lite/LiteReaderChannel.h"
#include "app/reading/lite/LiteReaderSeams.h"
#include "app/seams/ActiveWindowSeam.h"
#include "core/state/Global.h"
#include "core/tasks/TaskPool.h"
#include "core/util/OutsideLibrary.h"
#include "readers/ReaderEntryPoints.h"
#include "tests/support/Gate.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

// Through map operator[], reading an unknown book or column returns "" and creates the entry.
class FakeBookRow : public ILiteBookRow {
public:
    std::map<std::string, std::map<std::string, std::string>> rows;
    std::string Get(const std::string& bookId, const std::string& column) override { return rows[bookId][column]; }
    void Set(const std::string& bookId, const std::string& column, const std::string& value) override
    {
        rows[bookId][column] = value;
    }
};

class FakeActiveWindow : public IActiveWindow {
public:
    // Set by the timer test to choose which window counts as in front.
    ForegroundWatch::Front front = ForegroundWatch::Front::MainWindow;
    ForegroundWatch::Front Front() override { return front; }
};

// The page-image screen: records what the channel asks of it, in order.
class FakePdfReading : public IPdfReading {
public:
    // Calls in order, for example "OpenPdfBook 4711".
    std::vector<std::string> calls;
    std::string bookId = "4711";
    // The page number that the multimedia list is opened for.
    std::string pageBox = "5";
    void OpenPdfBook(const std::string& id) override { calls.push_back("OpenPdfBook " + id); }
    void BackToShelf() override { calls.push_back("BackToShelf"); }
    std::string CurrentBookId() const override { return bookId; }
    std::string PageBoxText() const override { return pageBox; }
};

// The store's userOpenBook, answering once the test lets it.
class GatedOpenBook : public IOpenBookQuery {
public:
    std::string reply;
    // Blocks the worker that runs the query until the test calls Open, then returns the same reply
    // for any book.
    std::string UserOpenBook(const std::string&, const std::string&, const CancelToken&) override
    {
        gate_.Wait();
        return reply;
    }
    void Open() { gate_.Open(); }

private:
    test::Gate gate_;
};

std::string DoublesFolder(const char* variant)
{
    // The variable must name the folder that holds the variant folders.
    return std::string(std::getenv("LITE_DOUBLES_DIR")) + "/" + variant;
}

// The recording stand-in as the channel loaded it (the same absolute path gives the same copy).
class Recording {
public:
    // When the variant lacks the library ("none"), both pointers stay null: Answer does nothing
    // and Calls returns nothing.
    Recording(const char* variant, const char* library) : library_(DoublesFolder(variant), library)
    {
        if (library_.Load()) {
            calls_ = reinterpret_cast<const char* (*)()>(library_.Find("recorded_calls"));
            reset_ = reinterpret_cast<void (*)(std::int32_t)>(library_.Find("reset_recording"));
            // Resets the log with status 0, the status under which no message is shown.
            Answer(0);
        }
    }
    void Answer(std::int32_t status)
    {
        if (reset_)
            reset_(status);
    }
    // Splits the newline-separated log into one entry per call.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> lines;
        std::istringstream text(calls_ ? calls_() : "");
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

private:
    OutsideLibrary library_;
    const char* (*calls_)() = nullptr;
    void (*reset_)(std::int32_t) = nullptr;
};

class LiteReaderChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        global.CurrentUser = std::make_unique<TUser>();
        global.CurrentUser->UserName = "ann";
        global.CurrentUser->DisplayName = "Ann";
        // The token holds +, & and =, so its percent-encoding in URLs becomes visible.
        global.CurrentUser->Token = "a+b&c=d";
        users.columns = {{"lite_mode", "1"},    {"mode_switching", "0"}, {"lite_mode_hint_count", "0"},
                         {"syncLastRead", "0"}, {"colorMode", "2"},      {"doublePageMode", "1"}};
        // Book 4711 has 7 pages but a stored current page of 57.
        books.rows["4711"] = {{"book_name", "Tales"},
                              {"book_id_offset", ""},
                              {"page_count", "7"},
                              {"pack_size", "3"},
                              {"invert_read_direction", "1"},
                              {"has_struct", "1"},
                              {"current_page", "57"},
                              {"last_open_date", "20200101120000"}};
        // The reader's report is polled by this timer; the tests only check whether it runs.
        timer.setInterval(2500);
    }

    std::unique_ptr<LiteReaderChannel> Make(const char* variant, TaskPool* pool = nullptr,
                                            IOpenBookQuery* store = nullptr)
    {
        // Tests that pass no pool and no store leave both null; only the sync test supplies them.
        LiteReaderChannel::Services services {users,  books, global, messages, pdf,
                                              active, pool,  store,  nullptr,  nullptr};
        return std::make_unique<LiteReaderChannel>(
            services,
            LiteReaderChannel::Places {DoublesFolder(variant), "/res/", "/data/tomeva.dll", "store.test:8443"}, timer,
            item);
    }

    std::string ExpectedStart(int page) const
    {
        // Sixteen |-separated fields follow the command. The token appears raw as one field and
        // percent-encoded in the URL (a+b&c=d becomes a%2Bb%26c%3Dd), and the page appears twice.
        // syncLastRead is read when this is called, so the sync test expects "1".
        return "start_read_book|/res/ann/4711/|ann|Quillby E-Library - Ann's Tales|4711|0|/data/tomeva.dll|7|3|" +
            std::to_string(page) + "|1|1|2|a+b&c=d|" + users.columns.at("syncLastRead") + "|1|" +
            "https://store.test:8443/mediaplayer/listmedia_desktop.php?token=a%2Bb%26c%3Dd&book_id=4711&page_no=" +
            std::to_string(page);
    }

    TGlobal global;
    test::FakeUserRow users;
    FakeBookRow books;
    test::FakeMessages messages;
    FakePdfReading pdf;
    FakeActiveWindow active;
    QTimer timer;
    // The settings menu item; the channel keeps its checked state in step with lite_mode.
    QAction item {QStringLiteral("Lite Mode")};
};

TEST_F(LiteReaderChannelTest, OpeningStartsTheReaderWithItsSixteenArguments)
{
    Recording lite("full", readers::kLiteReaderLibrary);
    auto channel = Make("full");
    ASSERT_TRUE(channel->LiteModeOn());
    EXPECT_TRUE(item.isChecked());
    // 2 here shows that opening resets it to 0.
    users.columns["mode_switching"] = "2";

    channel->OpenInLiteReader("4711");

    // The stored page 57 of a 7-page book is handed on unchanged: the reader clamps it.
    EXPECT_EQ(lite.Calls(), std::vector<std::string> {ExpectedStart(57)});
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_NE(books.rows["4711"]["last_open_date"], "20200101120000");
    // The new last-open stamp keeps the 14-character form of the old one.
    EXPECT_EQ(books.rows["4711"]["last_open_date"].size(), 14u);
    EXPECT_EQ(users.columns["mode_switching"], "0");
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(pdf.calls.empty()) << "the shelf stays: the page-image screen is not opened";
}

TEST_F(LiteReaderChannelTest, LibraryFailuresShowTheFixedMessageOnlyWhenStarting)
{
    const std::string fixed = LiteReaderChannel::FixedMessage().toStdString();
    // One \r and no \n: the message is a single \r-separated line break.
    ASSERT_EQ(std::count(fixed.begin(), fixed.end(), '\r'), 1);
    ASSERT_EQ(fixed.find('\n'), std::string::npos);
    struct Case {
        const char* variant;
        std::int32_t status;
        // Messages after: open in lite reader, multimedia, close reader, close viewer.
        std::vector<int> messagesAfter;
    };
    const Case cases[] = {
        {"none", 0, {1, 2, 2, 2}},  // missing libraries: nothing when closing
        {"full", 1, {1, 2, 3, 3}},  // failing calls: closing the viewer stays quiet
        {"full", 0, {0, 0, 0, 0}},
        {"bare", 1, {1, 2, 2, 2}},  // missing close exports are skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + " status " + std::to_string(c.status));
        Recording lite(c.variant, readers::kLiteReaderLibrary);
        Recording media(c.variant, readers::kMediaViewerLibrary);
        lite.Answer(c.status);
        media.Answer(c.status);
        messages.shown.clear();
        auto channel = Make(c.variant);
        // Counts are cumulative after each of the four calls. For example, "none" gives 1 after
        // the failed start, 2 after multimedia, then stays at 2.
        std::vector<int> after;
        channel->OpenInLiteReader("4711");
        after.push_back(static_cast<int>(messages.shown.size()));
        channel->RzBmpButtonOpenStructClick();
        after.push_back(static_cast<int>(messages.shown.size()));
        channel->CloseLiteReader();
        after.push_back(static_cast<int>(messages.shown.size()));
        channel->CloseMediaViewer();
        after.push_back(static_cast<int>(messages.shown.size()));
        EXPECT_EQ(after, c.messagesAfter);
        for (const std::string& shown : messages.shown)
            EXPECT_EQ(shown, fixed);
        // Whatever the library did, the channel waits for the reader's report.
        EXPECT_TRUE(timer.isActive());
        // Stopped so that the next case starts with the timer off.
        timer.stop();
    }
}

TEST_F(LiteReaderChannelTest, MultimediaOpensTheListOfTheShownPage)
{
    Recording media("full", readers::kMediaViewerLibrary);
    auto channel = Make("full");
    pdf.pageBox = "5";
    channel->RzBmpButtonOpenStructClick();
    ASSERT_EQ(media.Calls().size(), 1u);
    const std::string line = media.Calls()[0];
    ASSERT_EQ(line.rfind("start_media_viewer|", 0), 0u);
    const QUrl url(QString::fromStdString(line.substr(line.find('|') + 1)));
    const QUrlQuery query(url);
    // Fully decoding the query gives back the raw token, proving it was encoded.
    EXPECT_EQ(query.queryItemValue("token", QUrl::FullyDecoded).toStdString(), "a+b&c=d");
    EXPECT_EQ(query.queryItemValue("book_id").toStdString(), "4711");
    EXPECT_EQ(query.queryItemValue("page_no").toStdString(), "5");

    channel->CloseMediaViewer();
    EXPECT_EQ(media.Calls().back(), "close_media_viewer");
}

TEST_F(LiteReaderChannelTest, TimerActsOnTheReadersReportOnlyWhileTheWindowIsActive)
{
    struct Case {
        ForegroundWatch::Front front;
        const char* liteMode;
        const char* modeSwitching;
        bool reopens;
        const char* modeSwitchingAfter;
        bool timerRunsAfter;
    };
    using F = ForegroundWatch::Front;
    // Reading the rows: only with the main window in front is the report acted on. lite_mode 0
    // with mode_switching 1 reopens the page-image screen, resets switching to 0, stops the timer
    // and unchecks the item; switching 2 resets and stops without reopening. Other fronts leave
    // everything as it was.
    const Case cases[] = {
        {F::MainWindow, "0", "1", true, "0", false},  {F::MainWindow, "1", "1", false, "1", true},
        {F::MainWindow, "1", "2", false, "0", false}, {F::MainWindow, "0", "0", false, "0", true},
        {F::Other, "0", "1", false, "1", true},       {F::OwnDialog, "0", "2", false, "2", true},
    };
    auto channel = Make("full");
    // The channel must have an open book for a reopen to name 4711.
    channel->OpenInLiteReader("4711");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("lite_mode=") + c.liteMode + " mode_switching=" + c.modeSwitching);
        pdf.calls.clear();
        item.setChecked(true);
        timer.start();
        active.front = c.front;
        users.columns["lite_mode"] = c.liteMode;
        users.columns["mode_switching"] = c.modeSwitching;
        // Emits timeout directly, so the handler runs now instead of after 2.5 s.
        QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
        EXPECT_EQ(pdf.calls, c.reopens ? std::vector<std::string> {"OpenPdfBook 4711"} : std::vector<std::string> {});
        EXPECT_EQ(users.columns["mode_switching"], c.modeSwitchingAfter);
        EXPECT_EQ(timer.isActive(), c.timerRunsAfter);
        EXPECT_EQ(item.isChecked(), !c.reopens);
    }
}

TEST_F(LiteReaderChannelTest, SettingsItemChangesTheSettingAndLeavesTheOpenBook)
{
    auto channel = Make("full");
    users.columns["lite_mode"] = "0";
    item.setChecked(false);
    // Each trigger flips lite_mode; the page-image screen is not asked to do anything.
    item.trigger();
    EXPECT_EQ(users.columns["lite_mode"], "1");
    item.trigger();
    EXPECT_EQ(users.columns["lite_mode"], "0");
    EXPECT_TRUE(pdf.calls.empty());
}

TEST_F(LiteReaderChannelTest, SwitchButtonLeavesTheBookViewFirstThenStartsTheReader)
{
    Recording lite("full", readers::kLiteReaderLibrary);
    users.columns["lite_mode"] = "0";
    books.rows["4711"]["current_page"] = "2";
    auto channel = Make("full");
    channel->SwitchToLiteModeBtnClick();
    // The book view is left first, then lite mode is set and the reader starts at the stored page
    // 2.
    EXPECT_EQ(pdf.calls, std::vector<std::string> {"BackToShelf"});
    EXPECT_EQ(users.columns["lite_mode"], "1");
    EXPECT_TRUE(item.isChecked());
    EXPECT_EQ(lite.Calls(), std::vector<std::string> {ExpectedStart(2)});
}

TEST_F(LiteReaderChannelTest, HintShowsOnThreeOpeningsAndAClickSwitchesToTheLiteReader)
{
    Recording lite("full", readers::kLiteReaderLibrary);
    QWidget readerPanel;
    readerPanel.resize(1000, 600);
    QWidget bookView(&readerPanel);
    bookView.setGeometry(0, 0, 1000, 600);
    readerPanel.show();
    // The hint is enabled here with lite mode off, the state in which it is shown.
    global.LiteModeHintEnabled = true;
    users.columns["lite_mode"] = "0";
    auto channel = Make("full");
    channel->SetReaderPanel(&readerPanel);
    auto* hint = readerPanel.findChild<QWidget*>(QStringLiteral("PanelLiteModeHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->size(), QSize(404, 141));
    EXPECT_EQ(hint->palette().color(QPalette::Window), QColor(0x33, 0x33, 0x33));

    for (const char* count : {"1", "2", "3"}) {
        channel->OpenedInBookView();
        EXPECT_TRUE(channel->HintShowing());
        EXPECT_EQ(users.columns["lite_mode_hint_count"], count);
        // The hint sits at the panel's bottom-left, one pixel up: y = 600 − 141 − 1 = 458, mapped
        // to global.
        EXPECT_EQ(hint->geometry(), QRect(readerPanel.mapToGlobal(QPoint(0, 600 - 141 - 1)), QSize(404, 141)));
        // The first time its close button, then a click anywhere on the view.
        if (std::string(count) == "1") {
            // On the screen, its drawn invitation and close sign.
            const QImage shown = hint->findChild<QLabel*>(QStringLiteral("liteModeHintImg"))->pixmap().toImage();
            EXPECT_EQ(shown, LiteModeHintPicture(hint->size(), hint->devicePixelRatioF()).toImage());
            auto* close = hint->findChild<QToolButton*>(QStringLiteral("liteModeHintImgCloseBtn"));
            EXPECT_FALSE(close->icon().isNull());
            close->click();
        } else
            QTest::mouseClick(&bookView, Qt::LeftButton, Qt::NoModifier, QPoint(700, 100));
        EXPECT_FALSE(channel->HintShowing());
    }
    // A fourth opening with the count at 3 shows no hint.
    channel->OpenedInBookView();
    EXPECT_FALSE(channel->HintShowing());
    EXPECT_EQ(users.columns["lite_mode_hint_count"], "3");

    // Lowering the count to 2 makes the hint eligible once more.
    users.columns["lite_mode_hint_count"] = "2";
    channel->OpenedInBookView();
    ASSERT_TRUE(channel->HintShowing());
    auto* picture = hint->findChild<QLabel*>(QStringLiteral("liteModeHintImg"));
    ASSERT_NE(picture, nullptr);
    const QPointF centre = QRectF(picture->rect()).center();
    // The press and release go straight to the picture label, in its own coordinates, so the click
    // does not depend on where the window sits.
    QMouseEvent press(QEvent::MouseButtonPress, centre, picture->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, picture->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &press);
    QCoreApplication::sendEvent(picture, &release);

    // Showing makes the count 3, and the click raises it to 4.
    EXPECT_EQ(users.columns["lite_mode_hint_count"], "4");
    EXPECT_EQ(users.columns["lite_mode"], "1");
    EXPECT_TRUE(item.isChecked());
    EXPECT_FALSE(global.LiteModeHintEnabled);
    EXPECT_FALSE(channel->HintShowing());
    EXPECT_EQ(pdf.calls, std::vector<std::string> {"BackToShelf"});
    ASSERT_EQ(lite.Calls().size(), 1u);
    EXPECT_EQ(lite.Calls()[0].rfind("start_read_book|/res/ann/4711/", 0), 0u);
}

TEST_F(LiteReaderChannelTest, WithSyncTheStoresLaterPageWinsAndAStaleReplyIsDropped)
{
    Recording lite("full", readers::kLiteReaderLibrary);
    users.columns["syncLastRead"] = "1";
    books.rows["4711"]["current_page"] = "2";
    // One worker: the two replies are handed over in the order the openings asked.
    TaskPool pool(1);
    GatedOpenBook store;
    store.reply = R"({"status":{"success":"True"},"data":{"reading_pdf_date":"2030-01-01 00:00:00",)"
                  R"("current_page_pdf":"6","server_datetime":"2030-01-01 00:00:05"}})";
    auto channel = Make("full", &pool, &store);
    QSignalSpy done(channel.get(), &LiteReaderChannel::LiteReaderOpeningDone);

    channel->OpenInLiteReader("4711");
    // Opening in the book view between the two requests makes the first reply stale.
    channel->OpenedInBookView();  // the user opened the book normally meanwhile
    channel->OpenInLiteReader("4711");
    store.Open();
    ASSERT_TRUE(done.wait(10000));
    // Delivers any second LiteReaderOpeningDone before counting, so a stale reply would show up as
    // a count of 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(lite.Calls(), std::vector<std::string> {ExpectedStart(6)});
}

}  // namespace
}  // namespace quillby
