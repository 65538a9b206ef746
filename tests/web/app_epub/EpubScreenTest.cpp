#include <QAction>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QWindow>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/reading/ReadingPorts.h"
#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/EpubPorts.h"
#include "app/reading/epub/EpubScreen.h"
#include "app/reading/epub/FootnoteDialog.h"
#include "app/seams/UrlOpener.h"
#include "app/tasks/BackgroundWork.h"
#include "app/widgets/Text.h"
#include "core/lang/BookFileTexts.h"
#include "core/state/Global.h"
#include "core/tasks/TaskPool.h"
#include "tests/support/Gate.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/epub/ZipFixtures.h"
#include "tests/widget/app_support/FakeServices.h"
#include "teststore/Catalogue.h"
#include "teststore/EpubWriter.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

class FakeRecords final : public IEpubRecords {
public:
    std::string BookField(const std::string& column, const std::string& bookId) override
    {
        return book[bookId + "." + column];
    }
    void SetBookField(const std::string& column, const std::string& bookId, const std::string& value) override
    {
        book[bookId + "." + column] = value;
        ++writes;
    }
    std::string UserField(const std::string& column) override { return user[column]; }
    void SetUserField(const std::string& column, const std::string& value) override
    {
        user[column] = value;
        ++writes;
    }
    std::map<std::string, std::string> book;
    std::map<std::string, std::string> user;
    int writes = 0;
};

// The store: userOpenBook answers `openReply`, or waits while `stalled` until released.
class FakeStore final : public IEpubStore {
public:
    std::string UserOpenBook(const std::string&, const std::string& bookId, const CancelToken& cancel) override
    {
        std::unique_lock lock(mutex_);
        ++opens;
        released_.wait(lock, [&] { return !stalled || cancel.IsCancelled(); });
        return bookId == "100201" ? openReply : std::string();
    }
    void SetReadingPageEpub(const std::string&, const std::string& position, const std::string& chapter,
                            const std::string& bookId, const CancelToken&) override
    {
        std::lock_guard lock(mutex_);
        reports.push_back(bookId + "|" + chapter + "|" + position);
    }
    void Release()
    {
        {
            std::lock_guard lock(mutex_);
            stalled = false;
        }
        released_.notify_all();
    }
    std::vector<std::string> Reports()
    {
        std::lock_guard lock(mutex_);
        return reports;
    }
    std::string openReply;
    bool stalled = false;
    std::atomic<int> opens {0};

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::vector<std::string> reports;
};

class FakeRequeue final : public IBookRequeue {
public:
    void QueueBookAgain(const std::string& bookId) override { queued.push_back(bookId); }
    std::vector<std::string> queued;
};

class FakeLiteReader final : public ILiteReader {
public:
    bool LiteModeOn() override { return false; }
    void OpenInLiteReader(const std::string&) override { }
    void CloseLiteReader() override { ++closes; }
    void CloseMediaViewer() override { ++closes; }
    void OpenedInBookView() override { }
    int closes = 0;
};

class FakeUrls final : public IUrlOpener {
public:
    bool Open(const QUrl& url) override
    {
        opened.push_back(url.toString().toStdString());
        return true;
    }
    std::vector<std::string> opened;
};

constexpr const char* kBookId = "100201";

// Holds every thread of a pool until opened, so work queued behind it waits where a test sees it.
class PoolGate {
public:
    explicit PoolGate(TaskPool& pool)
    {
        for (std::size_t i = 0; i < pool.ThreadCount(); ++i)
            held_.push_back(pool.Submit([this](const CancelToken&) { gate_.Wait(); }));
    }
    ~PoolGate()
    {
        Open();
        for (const auto& task : held_)
            task->Wait();
    }
    void Open() { gate_.Open(); }

private:
    test::Gate gate_;
    std::vector<std::shared_ptr<TaskHandle>> held_;
};

class EpubScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources_ = test::MakeTempDir("res") / "resource";
        global_.CurrentUser = std::make_unique<TUser>();
        global_.CurrentUser->UserName = "reader";
        global_.CurrentUser->DisplayName = "Reader";
        global_.CurrentUser->Token = "token";
        bookFolder_ = resources_ / "reader" / kBookId;
        book_ = DemoBook(kBookId);
        ASSERT_NO_FATAL_FAILURE(PutOnShelf(book_));
        records_.user["syncLastRead"] = "0";
        records_.user["fontSize"] = "0";

        screen_ = std::make_unique<EpubScreen>(nullptr);
        screen_->resize(1200, 700);
        screen_->Attach({records_, store_, pool_, work_, global_, lite_, requeue_, urls_, &footnotes_,
                         resources_.string() + "/", test::TestEnvironment::ProgramDir(),
                         [this](bool epub) { shown_.push_back(epub); },
                         [this](const QString& caption) {
                             // As the main window does: the caption is the window's title.
                             caption_ = caption;
                             screen_->setWindowTitle(caption);
                         },
                         nullptr, &messages_});
        // As the program may at its start: the browser is made before the window it lies in.
        if (prepareBrowserFirst_)
            screen_->Browser()->Prepare();
        screen_->show();
        screen_->LayOut();
    }

    void TearDown() override
    {
        store_.Release();
        screen_.reset();
        // Reports still running finish before the fakes go.
        EXPECT_TRUE(QTest::qWaitFor([this] { return work_.AllFinished(); }, 5000));
    }

    static teststore::BookInfo DemoBook(const std::string& bookId)
    {
        for (const teststore::BookInfo& info : teststore::DemoShelfBooks()) {
            if (info.bookId == bookId)
                return info;
        }
        ADD_FAILURE() << "no demo book " << bookId;
        return {};
    }

    // Downloads the demo book's container into the reader's folder, as the shelf leaves it.
    void PutOnShelf(const teststore::BookInfo& book)
    {
        ASSERT_EQ(book.fileType, "nvbk");
        const fs::path folder = resources_ / "reader" / book.bookId;
        fs::create_directories(folder);
        teststore::WriteDemoEpub(book, folder / "01.nvbk");
        records_.book[book.bookId + ".book_name"] = book.name;
    }

    // Opens the book and waits for its first chapter to report a position.
    void OpenAndWait(int limitMs = 20000, const std::string& bookId = kBookId)
    {
        QSignalSpy shown(screen_.get(), &EpubScreen::firstChapterShown);
        screen_->OpenEpubBook(bookId);
        ASSERT_TRUE(shown.count() > 0 || shown.wait(limitMs));
    }

    // Presses a key on the page as the reader does and waits for the chapter it loads.
    testing::AssertionResult PressAndWaitForChapter(Qt::Key key)
    {
        QSignalSpy loaded(screen_->Browser(), &ChapterBrowser::loadEnded);
        QTest::keyClick(screen_->Browser()->InputWidget(), key);
        if (loaded.count() > 0 || loaded.wait(20000))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no chapter loaded; spine index " << screen_->SpineIndex() << ", page "
                                           << screen_->Browser()->PagePath();
    }

    // The line of the twice-told demo book that says which spine item the page shows.
    std::string ShownSpineItem()
    {
        return Js(QStringLiteral("(document.getElementById('spine-item') || {}).textContent || ''"))
            .toString()
            .toStdString();
    }

    QVariant Js(const QString& script)
    {
        QVariant result;
        bool done = false;
        screen_->Browser()->View()->page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        return result;
    }

    // Waits until the page has reported `percent` (within a tolerance).
    bool WaitForPercent(double percent, double tolerance = 1.0)
    {
        return QTest::qWaitFor([&] { return std::abs(screen_->ReadPercent() - percent) <= tolerance; }, 10000);
    }

    // Puts a link at a fixed place of the page and clicks it as the reader would.
    void ClickLink(const QString& href, bool realClick = true)
    {
        PlaceLink(href);
        if (!realClick) {
            Js(QStringLiteral("document.getElementById('testlink').click()"));
            return;
        }
        ClickPlacedLink();
    }

    void PlaceLink(const QString& href)
    {
        Js(QStringLiteral("(() => { let a = document.getElementById('testlink');"
                          " if (!a) { a = document.createElement('a'); a.id = 'testlink'; a.textContent = 'LINK';"
                          " a.style = 'position:fixed;left:400px;top:300px;font-size:40px;z-index:9';"
                          " document.body.appendChild(a); }"
                          " a.setAttribute('href', %1); return 1; })()")
               .arg(QStringLiteral("'") + href + QStringLiteral("'")));
    }

    void ClickPlacedLink()
    {
        const double zoom = screen_->Browser()->View()->zoomFactor();
        QWidget* input = screen_->Browser()->InputWidget();
        ASSERT_NE(input, nullptr);
        QTest::mouseClick(input, Qt::LeftButton, {},
                          QPoint(static_cast<int>(420 * zoom), static_cast<int>(320 * zoom)));
    }

    fs::path resources_;
    fs::path bookFolder_;
    teststore::BookInfo book_;
    TGlobal global_;
    FakeRecords records_;
    FakeStore store_;
    FakeRequeue requeue_;
    FakeLiteReader lite_;
    FakeUrls urls_;
    test::FakeMessages messages_;
    TaskPool pool_ {2};
    BackgroundWork work_;
    TFootnoteDialog footnotes_;
    std::unique_ptr<EpubScreen> screen_;
    std::vector<bool> shown_;
    QString caption_;
    bool prepareBrowserFirst_ = true;
};

// The browser made only when the first chapter loads, from inside the screen's opening.
class EpubScreenUnpreparedTest : public EpubScreenTest {
protected:
    EpubScreenUnpreparedTest() { prepareBrowserFirst_ = false; }
};

TEST_F(EpubScreenTest, TheDemoBookOpensWhereItWasLeftAndStoresItsStateOnLeaving)
{
    records_.book[std::string(kBookId) + ".current_chapter"] = "2";
    records_.book[std::string(kBookId) + ".current_page"] = "60";
    records_.user["fontFamily"] = "Cordia";
    records_.user["colorMode"] = "2";
    records_.user["fontSize"] = "1.5";
    OpenAndWait();
    // Only the browser's own window composes through OpenGL, not the window around it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
    EXPECT_EQ(screen_->windowHandle()->surfaceType(), QSurface::RasterSurface);
    EXPECT_EQ(screen_->Browser()->View()->window()->windowHandle()->surfaceType(), QSurface::OpenGLSurface);
    EXPECT_EQ(lite_.closes, 2);
    EXPECT_EQ(shown_, std::vector<bool> {true});
    EXPECT_TRUE(caption_.contains(QString::fromStdString(book_.name)));
    EXPECT_EQ(screen_->SpineSize(), book_.pageCount);
    EXPECT_EQ(screen_->SpineIndex(), 2);
    EXPECT_EQ(screen_->FontWord(), "Cordia");
    EXPECT_EQ(screen_->ColorMode(), 2);
    EXPECT_DOUBLE_EQ(screen_->ZoomLevel(), 1.5);
    EXPECT_TRUE(WaitForPercent(60, 1.5)) << screen_->ReadPercent();

    // The tree is the NCX's nesting: entry k is the k-th node in depth-first order.
    const std::vector<TocEntry>& toc = screen_->Toc();
    ASSERT_FALSE(toc.empty());
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(screen_->Tree()); *it; ++it)
        nodes.push_back(*it);
    ASSERT_EQ(nodes.size(), toc.size());
    for (std::size_t k = 0; k < toc.size(); ++k) {
        EXPECT_EQ(nodes[k]->text(0).toStdString(), toc[k].label);
        QTreeWidgetItem* parent = toc[k].parent < 0 ? nullptr : nodes[static_cast<std::size_t>(toc[k].parent)];
        EXPECT_EQ(nodes[k]->parent(), parent) << k;
    }

    // The reading font came through the book scheme.
    Js(QStringLiteral("document.fonts.load('16px CordiaUPC').then(faces => {"
                      " document.documentElement.dataset.faces = faces.length; }); 1"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !Js(QStringLiteral("document.documentElement.dataset.faces || ''")).toString().isEmpty(); },
        10000));
    EXPECT_EQ(Js(QStringLiteral("[...document.fonts].filter(f => f.family.includes('CordiaUPC') &&"
                                " f.weight === 'normal' && f.style === 'normal' && f.status === 'loaded').length"))
                  .toInt(),
              1);

    const double percent = screen_->ReadPercent();
    screen_->Back();
    EXPECT_EQ(shown_.back(), false);
    EXPECT_EQ(screen_->CurrentBookId(), "");
    EXPECT_EQ(records_.book[std::string(kBookId) + ".current_chapter"], "2");
    EXPECT_EQ(records_.book[std::string(kBookId) + ".current_page"], std::to_string(std::lround(percent)));
    EXPECT_EQ(records_.user["fontFamily"], "Cordia");
    EXPECT_EQ(records_.user["colorMode"], "2");
    EXPECT_EQ(records_.user["fontSize"], "1.5");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store_.Reports().empty(); }, 5000));
    EXPECT_EQ(store_.Reports().front(), std::string(kBookId) + "|2|" + std::to_string(std::lround(percent * 100)));

    // Opened again, it shows the same chapter at the same place.
    OpenAndWait();
    EXPECT_EQ(screen_->SpineIndex(), 2);
    EXPECT_TRUE(WaitForPercent(std::lround(percent), 1.0)) << screen_->ReadPercent();
}

TEST_F(EpubScreenUnpreparedTest, TheBrowserMadeByTheFirstChapterShowsItAndTakesItsInput)
{
    // Making the browser raises events the screen watches for the page's input: they must find
    // it half made without making it again.
    ASSERT_FALSE(screen_->Browser()->Prepared());
    OpenAndWait();
    EXPECT_EQ(screen_->Browser()->PagePath(), "OEBPS/Text/chapter1.xhtml");
    ASSERT_TRUE(PressAndWaitForChapter(Qt::Key_Right));
    EXPECT_EQ(screen_->SpineIndex(), 1);
}

TEST_F(EpubScreenTest, TheStoresLaterPositionWinsAndAStalledStoreIsNotWaitedFor)
{
    records_.user["syncLastRead"] = "1";
    records_.book[std::string(kBookId) + ".current_chapter"] = "0";
    records_.book[std::string(kBookId) + ".current_page"] = "0";
    records_.book[std::string(kBookId) + ".last_open_date"] = "20261201000000";
    store_.openReply = "{\"data\":{\"current_chapter_epub\":\"2\",\"current_position_epub\":\"5000\","
                       "\"reading_epub_date\":\"2026-12-05 10:00:00\",\"server_datetime\":\"2026-12-06 10:00:00\"}}";
    OpenAndWait();
    EXPECT_EQ(screen_->SpineIndex(), 2);
    EXPECT_TRUE(WaitForPercent(50, 1.5)) << screen_->ReadPercent();
    screen_->Back();

    // With the store stalled the local values show (the ones stored on leaving, set back here).
    records_.book[std::string(kBookId) + ".current_chapter"] = "0";
    store_.stalled = true;
    QElapsedTimer clock;
    clock.start();
    OpenAndWait(7000);
    EXPECT_LT(clock.elapsed(), 7000);
    EXPECT_EQ(screen_->SpineIndex(), 0);
}

TEST_F(EpubScreenTest, LeavingBeforeTheFirstChapterShowsStoresAndSendsNothing)
{
    records_.user["syncLastRead"] = "1";
    store_.stalled = true;
    screen_->OpenEpubBook(kBookId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store_.opens.load() == 1; }, 5000));
    const int writes = records_.writes;
    screen_->Back();
    store_.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return work_.AllFinished(); }, 5000));
    EXPECT_EQ(records_.writes, writes);
    EXPECT_TRUE(store_.Reports().empty());
    EXPECT_FALSE(screen_->FirstChapterShown());
}

TEST_F(EpubScreenTest, DamagedBooksGoBackToTheDownloadQueue)
{
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const fs::path outside = resources_ / "reader" / "outside.opf";
    const std::string outsideText = "<package>a & b<spine><itemref idref=\"x\"/></spine></package>";
    const Case cases[] = {
        {"an OPF outside the book",
         [&] {
             std::ofstream(outside) << outsideText;
             fs::create_directories(bookFolder_ / "temp/META-INF");
             std::ofstream(bookFolder_ / "temp/META-INF/container.xml")
                 << "<container><rootfiles><rootfile full-path=\"../../outside.opf\"/></rootfiles></container>";
         }},
        {"an empty spine",
         [&] {
             fs::create_directories(bookFolder_ / "temp/META-INF");
             std::ofstream(bookFolder_ / "temp/META-INF/container.xml")
                 << "<container><rootfiles><rootfile full-path=\"content.opf\"/></rootfiles></container>";
             std::ofstream(bookFolder_ / "temp/content.opf") << "<package><spine/></package>";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(bookFolder_ / "temp");
        requeue_.queued.clear();
        shown_.clear();
        c.damage();
        screen_->OpenEpubBook(kBookId);
        EXPECT_EQ(requeue_.queued, std::vector<std::string> {kBookId});
        EXPECT_FALSE(screen_->BookOpen());
        EXPECT_FALSE(fs::exists(bookFolder_ / "temp"));
        ASSERT_FALSE(shown_.empty());
        EXPECT_EQ(shown_.back(), false);
        EXPECT_TRUE(caption_.endsWith(QStringLiteral("'s shelf")));
    }
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), outsideText);
    EXPECT_TRUE(store_.Reports().empty());
}

TEST_F(EpubScreenTest, ABookStillPackedIsUnpackedOffTheWindowsThreadAndOpensUnderItsCutName)
{
    // A store name of a megabyte, with markup in it, for the book and for the reader.
    std::string longName = "<b>Bold</b> ";
    while (longName.size() < 1'000'000)
        longName += "\xe0\xb8\x99\xe0\xb8\xb4\xe0\xb8\x97\xe0\xb8\xb2\xe0\xb8\x99 <img src=x> ";
    records_.book[std::string(kBookId) + ".book_name"] = longName;
    global_.CurrentUser->DisplayName = longName;
    QPushButton* back = screen_->findChild<QPushButton*>(QStringLiteral("RzBmpButtonEpubBack"));
    ASSERT_NE(back, nullptr);
    const fs::path container = bookFolder_ / "01.nvbk";
    {
        // The reader leaves while the book waits to be unpacked: the opening ends, its container stays.
        PoolGate gate(pool_);
        screen_->OpenEpubBook(kBookId);
        EXPECT_TRUE(screen_->Unpacking());
        EXPECT_EQ(screen_->cursor().shape(), Qt::BusyCursor);
        QTest::mouseClick(back, Qt::LeftButton);
        EXPECT_FALSE(screen_->BookOpen());
        EXPECT_FALSE(screen_->Unpacking());
        EXPECT_EQ(screen_->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(shown_, (std::vector<bool> {true, false}));
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return work_.AllFinished(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen_->BookOpen());
    EXPECT_TRUE(fs::is_regular_file(container));
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_TRUE(requeue_.queued.empty());

    fs::remove_all(bookFolder_ / "temp");
    PoolGate gate(pool_);
    QSignalSpy firstChapter(screen_.get(), &EpubScreen::firstChapterShown);
    screen_->OpenEpubBook(kBookId);
    // The screen is up at once and busy; nothing is unpacked while the pool is held, so the
    // unpacking is not the window's own work.
    EXPECT_EQ(shown_.back(), true);
    EXPECT_TRUE(screen_->Unpacking());
    EXPECT_EQ(screen_->cursor().shape(), Qt::BusyCursor);
    EXPECT_FALSE(fs::exists(bookFolder_ / "temp/META-INF/container.xml"));
    // The caption shows the names as far as any label does, markup as written.
    const QString title = screen_->windowTitle();
    const QString shownName = Shown(longName);
    EXPECT_EQ(title, QStringLiteral("Quillby E-Library - ") + shownName + QStringLiteral("'s ") + shownName);
    EXPECT_LE(shownName.size(), kShownFieldChars);
    EXPECT_TRUE(shownName.startsWith(QStringLiteral("<b>Bold</b> ")));
    EXPECT_TRUE(shownName.endsWith(QChar(0x2026)));

    gate.Open();
    ASSERT_TRUE(firstChapter.wait(20000));
    EXPECT_FALSE(screen_->Unpacking());
    EXPECT_EQ(screen_->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(fs::exists(bookFolder_ / "temp/META-INF/container.xml"));
    EXPECT_EQ(screen_->SpineSize(), book_.pageCount);
    EXPECT_EQ(screen_->Browser()->PagePath(), "OEBPS/Text/chapter1.xhtml");
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(EpubScreenTest, APackedContainerRefusedAtOpeningSaysSoOnceAndLeavesNothing)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> write;
    };
    const Case cases[] = {
        {"not a zip", [](const fs::path& file) { std::ofstream(file) << "not a zip"; }},
        {"an entry far beyond its container's size",
         [](const fs::path& file) {
             test::WriteZipWithDeclaredSizes(
                 file,
                 {{"META-INF/container.xml", "<container/>", 12}, {"OEBPS/big.xhtml", "<p/>", 1'900ULL * 1024 * 1024}});
         }},
        {"an entry out of the book",
         [](const fs::path& file) {
             std::vector<test::ZipFixtureEntry> entries = test::SampleEpub();
             entries.push_back({"../../outside.xhtml", "<p>out</p>"});
             test::WriteZip(file, entries);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(bookFolder_ / "temp");
        c.write(bookFolder_ / "01.nvbk");
        records_.book[std::string(kBookId) + ".download_date"] = "20250101000000";
        messages_.shown.clear();
        QSignalSpy closed(screen_.get(), &EpubScreen::bookClosed);
        screen_->OpenEpubBook(kBookId);
        ASSERT_TRUE(closed.count() > 0 || closed.wait(20000));
        EXPECT_EQ(messages_.shown,
                  std::vector<std::string> {"The file of this book is damaged and cannot be opened. "
                                            "Choose \"Download\" in the book's menu to try again."});
        // Nothing stays, the book counts as not downloaded, and it is not fetched again by itself.
        EXPECT_FALSE(fs::exists(bookFolder_ / "01.nvbk"));
        EXPECT_FALSE(fs::exists(bookFolder_ / "temp"));
        EXPECT_FALSE(fs::exists(resources_ / "outside.xhtml"));
        EXPECT_EQ(records_.book[std::string(kBookId) + ".download_date"], "0");
        EXPECT_TRUE(requeue_.queued.empty());
        EXPECT_FALSE(screen_->BookOpen());
        EXPECT_EQ(shown_.back(), false);
        EXPECT_TRUE(screen_->windowTitle().endsWith(QStringLiteral("'s shelf")));
    }
}

TEST_F(EpubScreenTest, LinksFootnotesAndOutsideAddresses)
{
    OpenAndWait();
    ASSERT_EQ(screen_->SpineIndex(), 0);

    // A footnote opens in the dialog, every time it is clicked.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        footnotes_.hide();
        ClickLink(QStringLiteral("#fn1b"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return footnotes_.isVisible(); }, 5000));
    }
    footnotes_.hide();

    // Outside addresses open only from the reader's own click; paths out of the book load nothing.
    ClickLink(QStringLiteral("http://example.com/page"), false);
    ClickLink(QStringLiteral("../../../../etc/passwd"));
    ClickLink(QStringLiteral("file:///etc/passwd"));
    // The page reports clicks in order: once this footnote shows, the clicks before it were handled.
    ClickLink(QStringLiteral("#fn1a"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return footnotes_.isVisible(); }, 5000));
    footnotes_.hide();
    EXPECT_TRUE(urls_.opened.empty());
    EXPECT_EQ(screen_->Browser()->PagePath(), "OEBPS/Text/chapter1.xhtml");
    EXPECT_FALSE(screen_->Browser()->Loading());
    // One real click opens it, even when the page reports the click late, as on a loaded machine:
    // a script of the page holds it for 1.5 s as the click arrives.
    PlaceLink(QStringLiteral("http://example.com/page"));
    Js(QStringLiteral("setTimeout(() => { const end = Date.now() + 1500; while (Date.now() < end) {} }, 0); 1"));
    ClickPlacedLink();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !urls_.opened.empty(); }, 10000));
    EXPECT_EQ(urls_.opened, std::vector<std::string> {"http://example.com/page"});
    // Each click answers one report: once the reader's clicks are answered, a report the page's
    // script makes up opens nothing, however soon after a click it comes.
    ClickLink(QStringLiteral("#fn1b"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return footnotes_.isVisible(); }, 5000));
    footnotes_.hide();
    const QString forged = QStringLiteral("quillby-link|99|1|http://example.com/forged");
    Js(QStringLiteral("document.title = '%1'; 1").arg(forged));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen_->Browser()->View()->title() == forged; }, 5000));
    EXPECT_EQ(urls_.opened, std::vector<std::string> {"http://example.com/page"});

    // A link to another chapter's section loads it and scrolls there.
    ClickLink(QStringLiteral("chapter3.xhtml#sec2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen_->SpineIndex() == 2 && screen_->ReadPercent() > 0; }, 10000));
    EXPECT_GT(Js(QStringLiteral("window.pageYOffset")).toDouble(), 0);
    EXPECT_NEAR(Js(QStringLiteral("document.getElementById('sec2').getBoundingClientRect().top")).toDouble(), 0, 2);
}

TEST_F(EpubScreenTest, ChapterStepsStayInTheSpineAndTheWheelChangesChapterAtTheEnd)
{
    OpenAndWait();
    screen_->PreviousChapter();
    EXPECT_EQ(screen_->SpineIndex(), 0);
    EXPECT_FALSE(screen_->Browser()->Loading());

    // Thirty touchpad steps at the end of the chapter are not a notch each.
    Js(QStringLiteral("changeYoffsetPercent(100)"));
    ASSERT_TRUE(WaitForPercent(100, 0.5));
    QWidget* input = screen_->Browser()->InputWidget();
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(500, 300), QPointF(500, 300), QPoint(0, 0), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(input, &event);
    };
    for (int i = 0; i < 30; ++i)
        wheel(-2);
    EXPECT_EQ(screen_->SpineIndex(), 0);
    for (int i = 0; i < 11; ++i)
        wheel(-120);
    EXPECT_EQ(screen_->SpineIndex(), 0);
    wheel(-120);
    EXPECT_EQ(screen_->SpineIndex(), 1);

    // At the last chapter, next does nothing.
    for (int i = 0; i < book_.pageCount + 2; ++i)
        screen_->NextChapter();
    EXPECT_EQ(screen_->SpineIndex(), book_.pageCount - 1);
    // Zoom stays within its range.
    for (int i = 0; i < 30; ++i)
        screen_->ZoomIn();
    EXPECT_DOUBLE_EQ(screen_->ZoomLevel(), 6.0);
    for (int i = 0; i < 30; ++i)
        screen_->ZoomOut();
    EXPECT_DOUBLE_EQ(screen_->ZoomLevel(), -4.0);
}

TEST_F(EpubScreenTest, MarginClicksAndTheMenuActOnlyInTheirBands)
{
    OpenAndWait();
    ASSERT_EQ(screen_->SpineIndex(), 0);
    Js(QStringLiteral("changeYoffsetPercent(100)"));
    ASSERT_TRUE(WaitForPercent(100, 0.5));
    QWidget* input = screen_->Browser()->InputWidget();
    ASSERT_NE(input, nullptr);
    const int width = input->width();

    // The top 70 pixels of the page are the page's own: a press in the right margin there steps nothing.
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(width - 50, 30));
    EXPECT_EQ(screen_->SpineIndex(), 0);
    // Below them, the right margin steps one section: at the chapter's end, into the next chapter.
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(width - 50, 300));
    EXPECT_EQ(screen_->SpineIndex(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen_->Browser()->Loading(); }, 10000));
    ASSERT_TRUE(WaitForPercent(0, 0.5));
    // At the top of a chapter the left margin steps back into the previous one.
    input = screen_->Browser()->InputWidget();
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(40, 300));
    EXPECT_EQ(screen_->SpineIndex(), 0);

    // The right button pops the screen's menu up over the page, but not at its right edge.
    auto* menu = screen_->findChild<QMenu*>(QStringLiteral("PopupMenuEpub"));
    ASSERT_NE(menu, nullptr);
    input = screen_->Browser()->InputWidget();
    QTest::mouseClick(input, Qt::RightButton, {}, QPoint(width - 12, 300));
    EXPECT_FALSE(menu->isVisible());
    QTest::mouseClick(input, Qt::RightButton, {}, QPoint(300, 300));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST_F(EpubScreenTest, ChapterPagesContactNoRemoteHost)
{
    QTcpServer remote;
    ASSERT_TRUE(remote.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&remote, &QTcpServer::newConnection, [&] { ++connections; });
    OpenAndWait();
    // The picture's request is blocked before it leaves: its error comes and no connection does.
    Js(QStringLiteral("(() => { const img = new Image(); img.onerror = () => { document.documentElement.dataset.img ="
                      " 'failed'; }; img.src = 'http://127.0.0.1:%1/cover.png'; document.body.appendChild(img);"
                      " fetch('http://127.0.0.1:%1/data').catch(() => {}); return 1; })()")
           .arg(remote.serverPort()));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Js(QStringLiteral("document.documentElement.dataset.img || ''")).toString() == "failed"; },
        10000));
    EXPECT_EQ(connections, 0);
}

TEST_F(EpubScreenTest, EveryReadingFontLoadsThroughTheBookSchemeAndGivesTheThaiLineItsOwnWidth)
{
    // A book unpacked before, with no style sheet of its own: the page's body takes the reading font.
    const fs::path temp = bookFolder_ / "temp";
    fs::remove(bookFolder_ / "01.nvbk");
    fs::create_directories(temp / "META-INF");
    std::ofstream(temp / "META-INF/container.xml")
        << "<container><rootfiles><rootfile full-path=\"book.opf\"/></rootfiles></container>";
    std::ofstream(temp / "book.opf") << "<package><manifest><item id=\"a\" href=\"line.xhtml\"/></manifest>"
                                        "<spine><itemref idref=\"a\"/></spine></package>";
    const std::string line = "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2 "
                             "\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\x99\xE0\xB8\x99\xE0\xB8\xB5\xE0\xB9\x89 "
                             "\xE0\xB8\xAD\xE0\xB8\xB2\xE0\xB8\x81\xE0\xB8\xB2\xE0\xB8\xA8\xE0\xB8\x94\xE0\xB8\xB5";
    std::ofstream(temp / "line.xhtml") << "<html><head><title>line</title></head><body><p><span id=\"line\""
                                          " style=\"white-space:nowrap;font-size:40px\">"
                                       << line << "</span></p></body></html>";
    OpenAndWait();
    auto* fontBox = screen_->findChild<QComboBox*>(QStringLiteral("RzComboBoxEpubFont"));
    ASSERT_NE(fontBox, nullptr);

    // The line's width as laid out once the family's faces settled, the family's loaded regular
    // faces, and the body's font family, read from the page.
    auto measure = [&](const QString& family) {
        Js(QStringLiteral("(() => { const root = document.documentElement; delete root.dataset.measured;"
                          " const line = document.getElementById('line');"
                          " document.fonts.load('40px \"%1\"', line.textContent).then(() => document.fonts.ready)"
                          " .then(() => { root.dataset.measured = JSON.stringify({"
                          "  width: line.getBoundingClientRect().width,"
                          "  loaded: [...document.fonts].filter(f => f.family.replace(/[\"']/g, '') === '%1' &&"
                          "   f.weight === 'normal' && f.style === 'normal' && f.status === 'loaded').length,"
                          "  body: getComputedStyle(document.body).fontFamily }); }); return 1; })()")
               .arg(family));
        QString measured;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                measured = Js(QStringLiteral("document.documentElement.dataset.measured || ''")).toString();
                return !measured.isEmpty();
            },
            10000));
        return QJsonDocument::fromJson(measured.toUtf8()).object();
    };

    std::map<double, QString> familyByWidth;
    for (int index = 0; index < fontBox->count(); ++index) {
        const QString family = fontBox->itemText(index);
        SCOPED_TRACE(family.toStdString());
        QSignalSpy loaded(screen_->Browser(), &ChapterBrowser::loadEnded);
        fontBox->setCurrentIndex(index);
        emit fontBox->activated(index);
        ASSERT_TRUE(loaded.count() > 0 || loaded.wait(20000));
        EXPECT_TRUE(loaded.last().at(0).toBool());
        const QJsonObject page = measure(family);
        EXPECT_TRUE(page.value(QStringLiteral("body")).toString().contains(family))
            << page.value("body").toString().toStdString();
        EXPECT_EQ(page.value(QStringLiteral("loaded")).toInt(), 1);
        const double width = page.value(QStringLiteral("width")).toDouble();
        EXPECT_GT(width, 0);
        familyByWidth.emplace(width, family);
    }
    // Each family shapes the line to a width of its own, and none is the system's fallback face.
    EXPECT_EQ(familyByWidth.size(), 5u);
    Js(QStringLiteral("document.getElementById('line').style.setProperty('font-family', 'NoSuchFamily', 'important');"
                      " 1"));
    const double fallback =
        Js(QStringLiteral("document.getElementById('line').getBoundingClientRect().width")).toDouble();
    EXPECT_EQ(familyByWidth.count(fallback), 0u) << fallback;
}

TEST_F(EpubScreenTest, AChapterWithAThaiFileNameOpensAndKeysStepThroughTheBook)
{
    // A book unpacked before: its chapters' names are percent-encoded Thai in the OPF.
    const fs::path temp = bookFolder_ / "temp";
    fs::remove(bookFolder_ / "01.nvbk");
    fs::create_directories(temp / "META-INF");
    fs::create_directories(temp / "OPS");
    std::ofstream(temp / "META-INF/container.xml")
        << "<container><rootfiles><rootfile full-path=\"OPS/book.opf\"/></rootfiles></container>";
    std::ofstream(temp / "OPS/book.opf")
        << "<package><manifest><item id=\"a\" href=\"%E0%B8%9A%E0%B8%97%E0%B8%97%E0%B8%B5%E0%B9%88%201.xhtml\"/>"
           "<item id=\"b\" href=\"two.xhtml\"/></manifest><spine><itemref idref=\"a\"/><itemref idref=\"b\"/>"
           "</spine></package>";
    std::ofstream(temp / "OPS/\xE0\xB8\x9A\xE0\xB8\x97\xE0\xB8\x97\xE0\xB8\xB5\xE0\xB9\x88 1.xhtml")
        << "<html><head><title>one</title></head><body><p>\xE0\xB8\x81<a id=\"p5\"/>after</p></body></html>";
    std::ofstream(temp / "OPS/two.xhtml") << "<html><head></head><body><p>two</p></body></html>";
    OpenAndWait();
    EXPECT_EQ(screen_->SpineIndex(), 0);
    // The self-closing anchor did not swallow the text after it.
    EXPECT_EQ(Js(QStringLiteral("document.body.innerText.trim()")).toString(),
              QString::fromUtf8("\xE0\xB8\x81"
                                "after"));

    QWidget* input = screen_->Browser()->InputWidget();
    QTest::keyClick(input, Qt::Key_Right);
    EXPECT_EQ(screen_->SpineIndex(), 1);
    QTest::keyClick(input, Qt::Key_Right);
    EXPECT_EQ(screen_->SpineIndex(), 1);
    QTest::keyClick(input, Qt::Key_Left);
    EXPECT_EQ(screen_->SpineIndex(), 0);
    QTest::keyClick(input, Qt::Key_N);
    EXPECT_EQ(screen_->ColorMode(), 1);
    QTest::keyClick(input, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(screen_->ZoomLevel(), 0.5);
    QTest::keyClick(input, Qt::Key_T);
    EXPECT_FALSE(screen_->Tree()->isVisible());
}

// The twice-told book lists Text/ch.xhtml as its 2nd and 5th spine items and has Book2/ch.xhtml
// as its 4th: the chapter keys step by spine position, so neither the repeat nor the shared name
// sends the reader back.
const std::string kTwiceToldItems[] = {
    "Spine item 1 of 6", "Spine item 2 of 6, again as item 5", "Spine item 3 of 6",
    "Spine item 4 of 6", "Spine item 2 of 6, again as item 5", "Spine item 6 of 6",
};

TEST_F(EpubScreenTest, ChapterKeysWalkEverySpineItemWhenAFileRepeatsOrSharesItsName)
{
    const teststore::BookInfo book = DemoBook(teststore::kTwiceToldBookId);
    ASSERT_NO_FATAL_FAILURE(PutOnShelf(book));
    ASSERT_NO_FATAL_FAILURE(OpenAndWait(20000, book.bookId));
    const int items = static_cast<int>(std::size(kTwiceToldItems));
    ASSERT_EQ(screen_->SpineSize(), items);
    EXPECT_EQ(ShownSpineItem(), kTwiceToldItems[0]);

    for (int item = 1; item < items; ++item) {
        SCOPED_TRACE(item + 1);
        ASSERT_TRUE(PressAndWaitForChapter(Qt::Key_Right));
        ASSERT_EQ(ShownSpineItem(), kTwiceToldItems[item]);
    }
    // At the last item the key loads nothing: the walk back starts from there.
    QTest::keyClick(screen_->Browser()->InputWidget(), Qt::Key_Right);
    EXPECT_FALSE(screen_->Browser()->Loading());
    EXPECT_EQ(screen_->SpineIndex(), items - 1);

    for (int item = items - 2; item >= 0; --item) {
        SCOPED_TRACE(item + 1);
        ASSERT_TRUE(PressAndWaitForChapter(Qt::Key_Left));
        ASSERT_EQ(ShownSpineItem(), kTwiceToldItems[item]);
    }
    QTest::keyClick(screen_->Browser()->InputWidget(), Qt::Key_Left);
    EXPECT_FALSE(screen_->Browser()->Loading());
    EXPECT_EQ(screen_->SpineIndex(), 0);
}

TEST_F(EpubScreenTest, LinksAndReloadsLeadOnFromTheSpineItemOfTheFileTheyShow)
{
    const teststore::BookInfo book = DemoBook(teststore::kTwiceToldBookId);
    ASSERT_NO_FATAL_FAILURE(PutOnShelf(book));
    ASSERT_NO_FATAL_FAILURE(OpenAndWait(20000, book.bookId));
    auto follow = [&](const QString& href) {
        QSignalSpy loaded(screen_->Browser(), &ChapterBrowser::loadEnded);
        ClickLink(href);
        return loaded.count() > 0 || loaded.wait(20000);
    };

    // A link to Book2/ch.xhtml shows the 4th item; the next key goes on to the 5th, not to the item
    // after the first file of that name.
    ASSERT_TRUE(follow(QStringLiteral("../Book2/ch.xhtml")));
    ASSERT_EQ(ShownSpineItem(), kTwiceToldItems[3]);
    ASSERT_TRUE(PressAndWaitForChapter(Qt::Key_Right));
    ASSERT_EQ(ShownSpineItem(), kTwiceToldItems[4]);

    // Night mode reloads the chapter at its place: the 5th item stays the 5th.
    ASSERT_TRUE(PressAndWaitForChapter(Qt::Key_N));
    ASSERT_EQ(ShownSpineItem(), kTwiceToldItems[4]);
    ASSERT_TRUE(PressAndWaitForChapter(Qt::Key_Right));
    EXPECT_EQ(ShownSpineItem(), kTwiceToldItems[5]);

    // A link to the repeated file from the 4th item shows its first listing and goes on from there.
    ASSERT_TRUE(PressAndWaitForChapter(Qt::Key_Left));
    ASSERT_TRUE(PressAndWaitForChapter(Qt::Key_Left));
    ASSERT_EQ(ShownSpineItem(), kTwiceToldItems[3]);
    ASSERT_TRUE(follow(QStringLiteral("../Text/ch.xhtml")));
    ASSERT_EQ(ShownSpineItem(), kTwiceToldItems[1]);
    ASSERT_TRUE(PressAndWaitForChapter(Qt::Key_Right));
    EXPECT_EQ(ShownSpineItem(), kTwiceToldItems[2]);
}

TEST_F(EpubScreenTest, TheContentsTreeOpensTheFileInItsOwnFolder)
{
    const teststore::BookInfo book = DemoBook(teststore::kTwiceToldBookId);
    ASSERT_NO_FATAL_FAILURE(PutOnShelf(book));
    ASSERT_NO_FATAL_FAILURE(OpenAndWait(20000, book.bookId));
    ASSERT_TRUE(PressAndWaitForChapter(Qt::Key_Right));
    ASSERT_EQ(ShownSpineItem(), kTwiceToldItems[1]);

    // The tree's entry for Book2/ch.xhtml, pressed while Text/ch.xhtml shows, loads it.
    const std::vector<TocEntry>& toc = screen_->Toc();
    QTreeWidgetItem* entry = nullptr;
    std::size_t k = 0;
    for (QTreeWidgetItemIterator it(screen_->Tree()); *it && k < toc.size(); ++it, ++k) {
        if (toc[k].source == "Book2/ch.xhtml")
            entry = *it;
    }
    ASSERT_NE(entry, nullptr);
    screen_->Tree()->scrollToItem(entry);
    QSignalSpy loaded(screen_->Browser(), &ChapterBrowser::loadEnded);
    QTest::mouseClick(screen_->Tree()->viewport(), Qt::LeftButton, {}, screen_->Tree()->visualItemRect(entry).center());
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(20000));
    ASSERT_EQ(ShownSpineItem(), kTwiceToldItems[3]);
    ASSERT_TRUE(PressAndWaitForChapter(Qt::Key_Right));
    EXPECT_EQ(ShownSpineItem(), kTwiceToldItems[4]);
}

// The twice-told book's style sheet paints html and body in colours and a font of its own.
TEST_F(EpubScreenTest, TheReadersColoursAndFontWinOverTheBooksOwnStyleSheet)
{
    const teststore::BookInfo book = DemoBook(teststore::kTwiceToldBookId);
    ASSERT_NO_FATAL_FAILURE(PutOnShelf(book));
    ASSERT_NO_FATAL_FAILURE(OpenAndWait(20000, book.bookId));
    const QString computed = QStringLiteral(
        "(() => { const b = getComputedStyle(document.body), h = getComputedStyle(document.documentElement),"
        " p = getComputedStyle(document.querySelector('p:not(.footnote)'));"
        " return [b.backgroundColor, b.color, h.backgroundColor, b.fontFamily, p.fontFamily,"
        " getComputedStyle(document.querySelector('.noteref')).verticalAlign].join('|'); })()");

    struct Mode {
        Qt::Key key;
        const char* background;
        const char* text;
    };
    const Mode modes[] = {
        {Qt::Key_N, "rgb(0, 0, 0)", "rgb(255, 255, 255)"},
        {Qt::Key_S, "rgb(245, 239, 220)", "rgb(0, 0, 0)"},
        {Qt::Key_D, "rgb(255, 255, 255)", "rgb(0, 0, 0)"},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.background);
        ASSERT_TRUE(PressAndWaitForChapter(mode.key));
        const QStringList style = Js(computed).toString().split(QLatin1Char('|'));
        ASSERT_EQ(style.size(), 6) << style.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(style[0], QLatin1String(mode.background));
        EXPECT_EQ(style[1], QLatin1String(mode.text));
        EXPECT_EQ(style[2], QLatin1String(mode.background));
        // The font box's family, on the body and its text; the book's other rules stay.
        EXPECT_TRUE(style[3].contains(QStringLiteral("AngsanaUPC"))) << style[3].toStdString();
        EXPECT_TRUE(style[4].contains(QStringLiteral("AngsanaUPC"))) << style[4].toStdString();
        EXPECT_EQ(style[5], QStringLiteral("super"));
    }

    auto* fontBox = screen_->findChild<QComboBox*>(QStringLiteral("RzComboBoxEpubFont"));
    ASSERT_NE(fontBox, nullptr);
    const int iris = fontBox->findText(QStringLiteral("IrisUPC"));
    ASSERT_GE(iris, 0);
    QSignalSpy loaded(screen_->Browser(), &ChapterBrowser::loadEnded);
    fontBox->setCurrentIndex(iris);
    emit fontBox->activated(iris);
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(20000));
    const QStringList style = Js(computed).toString().split(QLatin1Char('|'));
    ASSERT_EQ(style.size(), 6);
    EXPECT_TRUE(style[3].contains(QStringLiteral("IrisUPC"))) << style[3].toStdString();
    EXPECT_TRUE(style[4].contains(QStringLiteral("IrisUPC"))) << style[4].toStdString();
    EXPECT_EQ(style[0], QStringLiteral("rgb(255, 255, 255)"));
}

// The twice-told book's last two contents entries name files the container does not hold.
TEST_F(EpubScreenTest, AContentsEntryWithoutItsFileIsReportedAndThePageStays)
{
    const teststore::BookInfo book = DemoBook(teststore::kTwiceToldBookId);
    ASSERT_NO_FATAL_FAILURE(PutOnShelf(book));
    ASSERT_NO_FATAL_FAILURE(OpenAndWait(20000, book.bookId));
    ASSERT_TRUE(PressAndWaitForChapter(Qt::Key_Right));
    ASSERT_EQ(ShownSpineItem(), kTwiceToldItems[1]);
    QTreeWidgetItem* shownEntry = screen_->Tree()->currentItem();
    ASSERT_NE(shownEntry, nullptr);

    const std::vector<TocEntry>& toc = screen_->Toc();
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(screen_->Tree()); *it; ++it)
        nodes.push_back(*it);
    ASSERT_EQ(nodes.size(), toc.size());
    const std::pair<const char*, const char*> missing[] = {
        {"Text/appendix.xhtml", "Cannot open file \"OEBPS/Text/appendix.xhtml\". No such file or directory"},
        {"Misc/index.xhtml#places", "Cannot open file \"OEBPS/Misc/index.xhtml\". No such file or directory"},
    };
    for (const auto& [source, report] : missing) {
        SCOPED_TRACE(source);
        QTreeWidgetItem* entry = nullptr;
        for (std::size_t k = 0; k < toc.size(); ++k)
            if (toc[k].source == source)
                entry = nodes[k];
        ASSERT_NE(entry, nullptr);
        messages_.shown.clear();
        screen_->Tree()->scrollToItem(entry);
        QTest::mouseClick(screen_->Tree()->viewport(), Qt::LeftButton, {},
                          screen_->Tree()->visualItemRect(entry).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages_.shown.empty(); }, 5000));
        EXPECT_EQ(messages_.shown, std::vector<std::string> {report});
        EXPECT_EQ(messages_.icons.back(), MessageIcon::Critical);
        EXPECT_FALSE(screen_->Browser()->Loading());
        EXPECT_EQ(ShownSpineItem(), kTwiceToldItems[1]);
        EXPECT_EQ(screen_->Browser()->PagePath(), "OEBPS/Text/ch.xhtml");
        EXPECT_EQ(screen_->Tree()->currentItem(), shownEntry);
    }
    // The chapter keys go on from the chapter shown.
    ASSERT_TRUE(PressAndWaitForChapter(Qt::Key_Right));
    EXPECT_EQ(ShownSpineItem(), kTwiceToldItems[2]);
}

TEST_F(EpubScreenTest, DraggingMovesThePageByThePointersDistanceAtAnyTextSize)
{
    OpenAndWait();
    for (int i = 0; i < 3; ++i)
        screen_->ZoomIn();
    const double factor = screen_->Browser()->View()->zoomFactor();
    ASSERT_GT(factor, 1.2);
    Js(QStringLiteral("changeYoffsetPercent(50)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Js(QStringLiteral("window.pageYOffset")).toDouble() > 200; }, 10000));
    const double before = Js(QStringLiteral("window.pageYOffset")).toDouble();

    // A press in the text area and a move of 120 pixels up: the text follows the pointer.
    QWidget* input = screen_->Browser()->InputWidget();
    const QPoint start = input->rect().center();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, input->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(input, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, start - QPoint(0, 30 * step), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start - QPoint(0, 120), Qt::NoButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Js(QStringLiteral("window.pageYOffset")).toDouble() - before >= 120 / factor - 2; }, 10000));
    const double moved = (Js(QStringLiteral("window.pageYOffset")).toDouble() - before) * factor;
    EXPECT_NEAR(moved, 120, 3);
}

TEST_F(EpubScreenTest, FullScreenNamesTheWayOutAndItsFloatingButtonsShowOnEveryPage)
{
    OpenAndWait();
    auto* popupItem = screen_->findChild<QAction*>(QStringLiteral("EpubFullScreen"));
    ASSERT_NE(popupItem, nullptr);
    EXPECT_EQ(popupItem->text(), QStringLiteral("Full screen (F11)"));
    QTest::keyClick(screen_->Browser()->InputWidget(), Qt::Key_F11);
    ASSERT_TRUE(screen_->FullScreen());
    EXPECT_EQ(popupItem->text(), QStringLiteral("Exit full screen (ESC, F11)"));
    // The tests run from a folder without the program's pictures: each floating button gets the
    // one the installed program loads (the contents button's is drawn dark, for the tool bars).
    std::vector<QPushButton*> buttons;
    for (const auto& [name, file] : {std::pair {"RzBmpButtonExitFullEpub", "system/ui-28.dat"},
                                     std::pair {"RzBmpButtonContentTable", "system/ui-27.dat"}}) {
        auto* button = screen_->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        const QPixmap picture((test::TestEnvironment::ProgramDir() / file).string().c_str(), "PNG");
        ASSERT_FALSE(picture.isNull()) << file;
        button->setIcon(QIcon(picture));
        buttons.push_back(button);
    }

    // Each button as it paints itself, laid over the page's own background colour (read from the
    // page) in every mode: a dark disc, seen on the day and the sepia page, with the picture in
    // light on it, seen on the night page.
    for (Qt::Key mode : {Qt::Key_D, Qt::Key_S, Qt::Key_N}) {
        ASSERT_TRUE(PressAndWaitForChapter(mode));
        const QStringList rgb = Js(QStringLiteral("getComputedStyle(document.body).backgroundColor"))
                                    .toString()
                                    .remove(QRegularExpression(QStringLiteral("[^0-9,]")))
                                    .split(QLatin1Char(','));
        ASSERT_EQ(rgb.size(), 3);
        for (QPushButton* button : buttons) {
            SCOPED_TRACE(button->objectName().toStdString() + " in mode " + std::to_string(mode));
            QImage shown(button->size(), QImage::Format_ARGB32_Premultiplied);
            shown.fill(QColor(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt()));
            QPainter(&shown).drawPixmap(0, 0, button->grab());
            // Counted within the button's round face, so the page around it counts for neither.
            const QPoint centre = shown.rect().center();
            const int radius = shown.width() / 2 - 1;
            int face = 0, dark = 0, light = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    if ((x - centre.x()) * (x - centre.x()) + (y - centre.y()) * (y - centre.y()) > radius * radius)
                        continue;
                    const int grey = qGray(shown.pixel(x, y));
                    ++face;
                    dark += grey < 140 ? 1 : 0;
                    light += grey > 200 ? 1 : 0;
                }
            EXPECT_GT(dark * 2, face) << dark << " dark of " << face;
            EXPECT_GT(light, 20);
        }
    }
    QTest::keyClick(screen_->Browser()->InputWidget(), Qt::Key_F11);
    EXPECT_EQ(popupItem->text(), QStringLiteral("Full screen (F11)"));
}

}  // namespace
}  // namespace quillby
