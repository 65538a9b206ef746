#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/reading/lite/LiteModeHintPanel.h"
#include "app/reading/pdf/PageRendering.h"
#include "app/reading/pdf/PdfScreen.h"
#include "app/reading/pdf/ZoomRules.h"
#include "app/seams/Clock.h"
#include "app/tasks/BackgroundWork.h"
#include "app/widgets/Text.h"
#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "core/state/Global.h"
#include "core/tasks/TaskPool.h"
#include "core/ws/CurlStoreTransport.h"
#include "core/ws/StoreClient.h"
#include "engines/animation/TAnimateThread.h"
#include "engines/bookview/GLBookRenderer.h"
#include "engines/bookview/TextureFactoryAdapter.h"
#include "engines/textures/GlTextureStore.h"
#include "engines/textures/PageCacheFile.h"
#include "tests/gl/bookview/GeneratedBook.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TeststoreHttp.h"
#include "tests/support/TeststoreProcess.h"
#include "tests/unit/db/DbTestSupport.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby::test {
namespace {

constexpr const char* kBook = "4711";
constexpr int kPages = 7;
constexpr int kPackSize = 3;

class RecordingRequeue : public IBookRequeue {
public:
    std::vector<std::string> queued;
    void QueueBookAgain(const std::string& bookId) override { queued.push_back(bookId); }
};

class RecordingLite : public ILiteReader {
public:
    std::vector<std::string> calls;
    bool LiteModeOn() override { return false; }
    void OpenInLiteReader(const std::string& bookId) override { calls.push_back("lite " + bookId); }
    void CloseLiteReader() override { calls.push_back("close lite"); }
    void CloseMediaViewer() override { calls.push_back("close media"); }
    void OpenedInBookView() override { calls.push_back("opened"); }
};

// The screen over the program's texture factory, a database with the book's row, the book's packs
// in a resource folder and the local store, shown on the X display.
class PdfOpen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        store = std::make_unique<TeststoreProcess>(MakeTempDir("teststore"));
        token = DemoToken(*store);
        const nlohmann::json body {{"username", "demo"},
                                   {"upsert",
                                    {{{"book_id", kBook},
                                      {"book_name", "Seven"},
                                      {"file_type", "nuv"},
                                      {"page_count", kPages},
                                      {"pack_size", kPackSize},
                                      {"has_files", true}}}},
                                   {"add", {kBook}}};
        ASSERT_EQ(HttpPost(store->Control() + "/books", body.dump(), "application/json").status, 200);
    }
    static void TearDownTestSuite() { store.reset(); }

    void SetUp() override
    {
        ASSERT_EQ(HttpDelete(store->Control() + "/faults").status, 200);
        ASSERT_EQ(HttpDelete(store->Control() + "/requests").status, 200);
        const auto root = MakeTempDir("reading");
        databasePath = (root / "tomeva.dll").string();
        CopyTemplate(databasePath);
        UpgradeDatabase({databasePath, TemplateDatabasePath().string(), {}});
        SqliteConnection db(databasePath);
        db.Execute(
            "INSERT INTO mybooks (user_name, book_id, book_name, page_count, pack_size, current_page, "
            "last_open_date, has_struct, invert_read_direction) VALUES (?, ?, 'Seven', ?, ?, '0', '0', '0', '0')",
            {"demo", kBook, std::to_string(kPages), std::to_string(kPackSize)});
        resources = (root / "resource").string() + "/";
        WriteGeneratedBook(std::filesystem::path(resources) / "demo" / kBook, kBook, kPages, kPackSize);

        global.CurrentUser = std::make_unique<TUser>();
        global.CurrentUser->UserName = "demo";
        global.CurrentUser->Token = token;
        global.CurrentUser->DisplayName = "Demo";
        users.columns = {{"syncLastRead", "0"}, {"doublePageMode", "0"}, {"colorMode", "0"}};

        screen = std::make_unique<PdfScreen>(&adapter, &animations, nullptr);
        viewPointer = screen->BookView();
        ShowScreen();
        if (HasFatalFailure())
            return;
        screen->Attach({global, users, settings, messages, requeue, lite, pool, client, work, clock, databasePath,
                        resources, &rendering, nullptr});
    }

    // On its own, shown at once.
    virtual void ShowScreen()
    {
        screen->resize(1000, 800);
        screen->LayOut();
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }

    void TearDown() override
    {
        // Reports still on their way finish before the screen and the pool go.
        ASSERT_TRUE(work.StopAndWait(std::chrono::seconds(20), Pump));
        screen.reset();
    }

    static void Pump(std::chrono::milliseconds limit)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(limit.count()));
    }

    std::string Field(const char* column) const
    {
        return LocalDatabase(databasePath).GetBookField("demo", column, kBook);
    }
    void SetField(const char* column, const std::string& value) const
    {
        LocalDatabase(databasePath).SetBookField("demo", column, kBook, DbValue(value));
    }

    GLBookRenderer& View() { return *screen->BookView(); }

    // Opens the book and waits until the view shows its start page.
    void OpenAndWait(int expectedPage)
    {
        screen->OpenPdfBook(kBook);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->StartPageApplied(); }, 15000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return View().GetCurrentPage() == expectedPage; }, 10000))
            << "view page " << View().GetCurrentPage();
    }

    // The store's requests of one method since SetUp, with their data part.
    static std::vector<nlohmann::json> StoreRequests(const std::string& method)
    {
        std::vector<nlohmann::json> out;
        for (const auto& entry : nlohmann::json::parse(HttpGet(store->Control() + "/requests").body)) {
            if (entry.value("store_method", "") != method)
                continue;
            for (const auto& part : entry["parts"])
                if (part.value("name", "") == "data")
                    out.push_back(nlohmann::json::parse(part.value("text", "{}")));
        }
        return out;
    }

    static void AddFault(const nlohmann::json& rule)
    {
        ASSERT_EQ(HttpPost(store->Control() + "/faults", rule.dump(), "application/json").status, 200);
    }

    static inline std::unique_ptr<TeststoreProcess> store;
    static inline std::string token;

    std::string databasePath;
    std::string resources;
    TGlobal global;
    FakeUserRow users;
    FakeSettings settings;
    FakeMessages messages;
    RecordingRequeue requeue;
    RecordingLite lite;
    SystemClock clock;
    TaskPool pool {3};
    CurlStoreTransport transport {store->CaFile()};
    StoreClient client {transport, StoreEndpoints {store->ApiUrl(), store->Http() + StoreEndpoints::kApiPath},
                        "QuillbyDemo", "2.1.3.187"};
    BackgroundWork work;
    TAnimateThread animations;
    QPointer<GLBookRenderer> viewPointer;
    TTextureFactory factory {std::make_unique<GlTextureStore>([this] {
        if (viewPointer)
            viewPointer->MakeContextCurrent();
    })};
    TextureFactoryAdapter adapter {factory};
    FactoryPageRendering rendering {adapter};
    std::unique_ptr<PdfScreen> screen;
};

TEST_F(PdfOpen, BackStoresTheViewsPageAndReopeningStartsThere)
{
    SetField("current_page", "5");
    QSignalSpy shown(screen.get(), &PdfScreen::ReadingShown);
    QSignalSpy shelf(screen.get(), &PdfScreen::ShelfRequested);
    OpenAndWait(5);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(screen->PageBoxText(), "5");
    EXPECT_EQ(lite.calls, (std::vector<std::string> {"close lite", "close media", "opened"}));

    // The page shows: its marker fills the middle of its row once its texture arrived.
    BookViewModel& m = View().Model();
    auto rowOfPage = [&m](int page) {
        for (std::size_t k = 0; k < m.PageRows().size(); ++k)
            if (m.PageRows()[k] && m.PageRows()[k]->page == page)
                return static_cast<int>(k);
        return -1;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int row = rowOfPage(5);
            const ViewTexture* t = row >= 0 ? m.PageRows()[static_cast<std::size_t>(row)]->left.texture : nullptr;
            return t && adapter.State(t).textureName != 0 && !adapter.State(t).thumbnail;
        },
        10000));
    m.ScrollPosition().JumpToTargets();
    View().PaintNow();
    const QImage image = View().grabFramebuffer();
    const int row = rowOfPage(5);
    const double z = m.Zoom();
    const QPointF centre(
        View().width() / 2.0 +
            z * (m.PageRows()[static_cast<std::size_t>(row)]->geometry.X() + m.ScrollPosition().X() + m.RowWidth() / 2),
        z * (m.RowTop(row) + m.ScrollPosition().Y() + m.RowHeight(row) / 2));
    const GeneratedPage marker = MarkerPage(5);
    const QColor seen = image.pixelColor(centre.toPoint());
    EXPECT_NEAR(seen.red(), marker.r, 4);
    EXPECT_NEAR(seen.green(), marker.g, 4);
    EXPECT_NEAR(seen.blue(), marker.b, 4);

    // The page box follows the view; a page typed without Enter is not what is stored.
    screen->ButtonForwardClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->PageBoxText() == "6"; }, 10000));
    screen->TypeIntoPageBox(QChar('7'));
    EXPECT_EQ(screen->PageBoxText(), "7");
    settings.values.erase("nuv zoom");
    screen->ButtonBackClick();
    EXPECT_EQ(shelf.count(), 1);
    EXPECT_EQ(Field("current_page"), "6");
    EXPECT_EQ(Field("last_open_date").size(), 14u);
    EXPECT_EQ(settings.values["nuv zoom"], std::to_string(screen->ZoomPosition()));
    EXPECT_EQ(screen->ZoomPosition(), static_cast<int>(std::lround(View().Zoom() * 100)));
    EXPECT_TRUE(StoreRequests("userSetCurrentReadingPage").empty()) << "sync is off";

    OpenAndWait(6);
}

TEST_F(PdfOpen, StoredPagesOutsideTheBookOpenAtOne)
{
    for (const char* stored : {"57", "-3", "0", "8", "x"}) {
        SCOPED_TRACE(stored);
        SetField("current_page", stored);
        OpenAndWait(1);
        screen->ButtonBackClick();
    }
}

TEST_F(PdfOpen, TheCaptionShowsTheStoresNamesAsFarAsAnyLabelDoes)
{
    // A megabyte of name, with markup, for the book and for the reader.
    std::string longName = "<i>Seven</i> ";
    while (longName.size() < 1'000'000)
        longName += "pages <b>and</b> more ";
    SetField("book_name", longName);
    global.CurrentUser->DisplayName = longName;
    OpenAndWait(1);
    const QString name = Shown(longName);
    EXPECT_TRUE(name.startsWith(QStringLiteral("<i>Seven</i> ")));
    EXPECT_TRUE(name.endsWith(QChar(0x2026)));
    EXPECT_EQ(screen->window()->windowTitle(),
              QStringLiteral("Quillby E-Library - ") + name + QStringLiteral("'s ") + name);
    screen->ButtonBackClick();
    EXPECT_EQ(screen->window()->windowTitle(),
              QStringLiteral("Quillby E-Library - ") + name + QStringLiteral("'s shelf"));
}

TEST_F(PdfOpen, ALaterStorePositionWinsWhenSynchronised)
{
    users.columns["syncLastRead"] = "1";
    const nlohmann::json report = StoreJson(*store, "MyBook", "userSetCurrentReadingPage",
                                            R"({"token":")" + token +
                                                R"(","current_page_pdf":"6","current_chapter_epub":"",)"
                                                R"("current_position_epub":"","book_id":4711})");
    ASSERT_EQ(report["status"].value("success", ""), "True") << report.dump();
    SetField("current_page", "2");
    SetField("last_open_date", "20200101000000");
    OpenAndWait(6);
    EXPECT_EQ(StoreRequests("userOpenBook").size(), 1u);

    // Read here later than the store: the local page wins.
    screen->ButtonBackClick();
    SetField("current_page", "3");
    SetField("last_open_date", "20991231235959");
    OpenAndWait(3);
}

TEST_F(PdfOpen, AStalledStoreFallsBackToTheLocalPageAndBackMeanwhileStoresNothing)
{
    users.columns["syncLastRead"] = "1";
    AddFault({{"method", "userOpenBook"}, {"kind", "delay"}, {"delay_ms", 20000}});
    SetField("current_page", "4");

    // The book shows the local page while the request hangs; but back meanwhile stores and
    // reports nothing, as the page to resume at is not known yet.
    screen->OpenPdfBook(kBook);
    EXPECT_FALSE(screen->StartPageApplied());
    EXPECT_EQ(View().GetCurrentPage(), 4);
    View().GoToPage(2, false, true);
    screen->ButtonBackClick();
    EXPECT_EQ(Field("current_page"), "4");
    EXPECT_EQ(Field("last_open_date"), "0");

    // Opened again: the local page within the request's time-outs, the window alive meanwhile.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(100);
    const auto started = std::chrono::steady_clock::now();
    screen->OpenPdfBook(kBook);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->StartPageApplied(); }, 7000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(7));
    EXPECT_GT(ticks, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return View().GetCurrentPage() == 4; }, 10000));
    HttpDelete(store->Control() + "/faults");
}

TEST_F(PdfOpen, TheLocalPageShowsAtOnceAndPagingOnBeforeAnOlderStoreAnswerStays)
{
    users.columns["syncLastRead"] = "1";
    AddFault({{"method", "userOpenBook"}, {"kind", "delay"}, {"delay_ms", 1500}});
    SetField("current_page", "3");
    SetField("last_open_date", "20991231235959");
    screen->OpenPdfBook(kBook);
    EXPECT_EQ(View().GetCurrentPage(), 3);
    View().GoToPage(5, true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->StartPageApplied(); }, 10000));
    EXPECT_EQ(StoreRequests("userOpenBook").size(), 1u);
    EXPECT_EQ(View().GetCurrentPage(), 5);
    HttpDelete(store->Control() + "/faults");
}

TEST_F(PdfOpen, BackReportsThePageAndTheCloseWaitsForTheReport)
{
    users.columns["syncLastRead"] = "1";
    SetField("current_page", "5");
    SetField("last_open_date", "20991231235959");
    OpenAndWait(5);
    AddFault({{"method", "userSetCurrentReadingPage"}, {"kind", "delay"}, {"delay_ms", 1500}});
    screen->ButtonBackClick();
    EXPECT_FALSE(work.AllFinished()) << "the report is on its way";
    ASSERT_TRUE(work.StopAndWait(std::chrono::seconds(20), Pump));
    const auto reports = StoreRequests("userSetCurrentReadingPage");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].value("current_page_pdf", ""), "5");
    const auto account = nlohmann::json::parse(HttpGet(store->Control() + "/account?username=demo").body);
    EXPECT_NE(account.dump().find("\"5\""), std::string::npos) << account.dump();
}

TEST_F(PdfOpen, AColourChangeKeepsThePageWithoutAskingTheStoreAgain)
{
    users.columns["syncLastRead"] = "1";
    SetField("current_page", "2");
    SetField("last_open_date", "20991231235959");
    OpenAndWait(2);
    // The report will arrive late: a fresh userOpenBook could answer an older page.
    AddFault({{"method", "userSetCurrentReadingPage"}, {"kind", "delay"}, {"delay_ms", 3000}});
    screen->ButtonForwardClick();
    screen->ButtonForwardClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return View().GetCurrentPage() == 4; }, 10000));

    screen->ColourModeClick(1);
    EXPECT_EQ(users.columns["colorMode"], "1");
    EXPECT_EQ(factory.ColorMode(), 1);
    EXPECT_EQ(Field("current_page"), "4");
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->StartPageApplied() && View().GetCurrentPage() == 4; }, 10000));
    EXPECT_EQ(StoreRequests("userOpenBook").size(), 1u);

    // The first change's report reaches the store (late); the same mode again does nothing: no
    // reopening, no report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoreRequests("userSetCurrentReadingPage").size() == 1; }, 10000));
    const auto reportsBefore = StoreRequests("userSetCurrentReadingPage").size();
    QSignalSpy shown(screen.get(), &PdfScreen::ReadingShown);
    screen->ColourModeClick(1);
    EXPECT_EQ(shown.count(), 0);
    ASSERT_TRUE(work.StopAndWait(std::chrono::seconds(20), Pump));
    EXPECT_EQ(StoreRequests("userSetCurrentReadingPage").size(), reportsBefore);
}

TEST_F(PdfOpen, ColourSettingsOpenInTheirRendering)
{
    const std::pair<const char*, int> cases[] = {{"sepia", 1}, {"night", 2}, {"1", 1}, {"2", 2}, {"0", 0}, {"x", 0}};
    for (const auto& [stored, mode] : cases) {
        SCOPED_TRACE(stored);
        users.columns["colorMode"] = stored;
        OpenAndWait(1);
        EXPECT_EQ(factory.ColorMode(), mode);
        EXPECT_EQ(global.CurrentUser->ColorMode, mode);
        screen->ButtonBackClick();
    }
}

TEST_F(PdfOpen, RowsThatCannotBeLaidOutGoBackOnTheQueue)
{
    QSignalSpy shown(screen.get(), &PdfScreen::ReadingShown);
    const std::pair<const char*, const char*> rows[] = {{"0", "3"}, {"7", "0"}, {"seven", "3"}, {"7", ""}, {"-7", "3"}};
    for (const auto& [pageCount, packSize] : rows) {
        SetField("page_count", pageCount);
        SetField("pack_size", packSize);
        screen->OpenPdfBook(kBook);
    }
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(requeue.queued, std::vector<std::string>(5, kBook));
    EXPECT_EQ(messages.shown.size(), 5u);
    EXPECT_FALSE(screen->BookOpen());
}

TEST_F(PdfOpen, ADamagedPackStoresThePageAndGoesBackOnTheQueue)
{
    // Pages 4..6 live in the second pack, which is not a PDF.
    std::ofstream(std::filesystem::path(resources) / "demo" / kBook / "0000004711_1.nuv", std::ios::binary)
        << "not a pdf at all";
    SetField("current_page", "2");
    QSignalSpy shelf(screen.get(), &PdfScreen::ShelfRequested);
    OpenAndWait(2);
    screen->ButtonForwardClick();
    screen->ButtonForwardClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requeue.queued.empty(); }, 15000));
    EXPECT_EQ(requeue.queued, std::vector<std::string> {kBook});
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(shelf.count(), 1);
    EXPECT_FALSE(screen->BookOpen());
    const std::string stored = Field("current_page");
    EXPECT_TRUE(stored == "2" || stored == "3" || stored == "4") << stored;
}

TEST_F(PdfOpen, FullScreenShowsTheFloatingButtonsAndTheNoticeHidesOnItsTimer)
{
    SetField("invert_read_direction", "1");
    OpenAndWait(1);
    auto* notice = screen->findChild<QWidget*>(QStringLiteral("RzPanelPDFReverse"));
    auto* timer = screen->findChild<QTimer*>(QStringLiteral("TimerPDFReverseHint"));
    ASSERT_TRUE(notice && timer);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(timer->interval(), 30000);
    EXPECT_TRUE(timer->isActive());
    timer->start(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice->isVisible(); }, 5000));
    EXPECT_FALSE(timer->isActive());

    const char* floating[] = {"PanelFullScreenButton", "RzBitBtnBackwardFullSc", "RzBitBtnForwardFullSc"};
    auto* head = screen->findChild<QWidget*>(QStringLiteral("PanelHeadReader"));
    screen->Fullscreen1Click();
    for (const char* name : floating)
        EXPECT_TRUE(screen->findChild<QWidget*>(QString::fromLatin1(name))->isVisible()) << name;
    EXPECT_FALSE(head->isVisible());
    EXPECT_TRUE(View().Model().FullScreen());
    screen->LeaveFullScreen();
    for (const char* name : floating)
        EXPECT_FALSE(screen->findChild<QWidget*>(QString::fromLatin1(name))->isVisible()) << name;
    EXPECT_TRUE(head->isVisible());
}

TEST_F(PdfOpen, TheBookViewsContextMenuRunsTheToolbarsHandlers)
{
    SetField("current_page", "3");
    OpenAndWait(3);
    auto* menu = screen->findChild<QMenu*>(QStringLiteral("PopupMenuReader"));
    ASSERT_NE(menu, nullptr);

    // A right press on the book view pops the menu up where it was pressed.
    const QPoint at(View().width() / 2, View().height() / 3);
    QTest::mousePress(&View(), Qt::RightButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    EXPECT_TRUE(menu->geometry().contains(View().mapToGlobal(at) + QPoint(2, 2)));
    menu->hide();
    QTest::mouseRelease(&View(), Qt::RightButton, Qt::NoModifier, at);

    struct Before {
        int page;
        double scrollY;
        int zoom;
    };
    struct Item {
        const char* name;
        const char* caption;
        std::function<bool(const Before&)> reached;
    };
    BookViewModel& m = View().Model();
    const auto colour = [this](int mode, const char* stored) {
        return [this, mode, stored](const Before&) {
            // The book opens again in the mode and fits its first page again.
            return global.CurrentUser->ColorMode == mode && users.columns["colorMode"] == stored &&
                screen->StartPageApplied() && !View().Model().FirstPageFitPending();
        };
    };
    const Item items[] = {
        {"Singlepage2", "Single page (S)",
         [&](const Before&) { return m.PagesPerRow() == 1 && users.columns["doublePageMode"] == "0"; }},
        {"wopage1", "Two page (T)",
         [&](const Before&) { return m.PagesPerRow() == 2 && users.columns["doublePageMode"] == "1"; }},
        {"PreviouspageButtonleft1", "Previous page (Key left, Page up)",
         [&](const Before& b) { return View().GetCurrentPage() == b.page - 2; }},
        {"NextpageButtonright1", "Next page (Key right, Page down)",
         [&](const Before& b) { return View().GetCurrentPage() == b.page + 2; }},
        // A section step scrolls within a page taller than the view, or turns the page.
        {"Previoussectionup1", "Previous section (Key up)",
         [&](const Before& b) {
             return View().GetCurrentPage() != b.page || m.ScrollPosition().TargetY() != b.scrollY;
         }},
        {"Nextsectiondown1", "Next section (Key down, Space)",
         [&](const Before& b) {
             return View().GetCurrentPage() != b.page || m.ScrollPosition().TargetY() != b.scrollY;
         }},
        {"DaymodeD3", "Day mode (D)", colour(0, "0")},
        {"NightmodeN3", "Night mode (N)", colour(1, "1")},
        {"SepiamodeS3", "Sepia mode (P)", colour(2, "2")},
        {"Fullscreen1", "Full screen (F11)", [&](const Before&) { return screen->FullScreen() && m.FullScreen(); }},
        {"Zoomin1", "Zoom in (+)",
         [&](const Before& b) { return screen->ZoomPosition() == pdfreading::ZoomIn(b.zoom); }},
        {"Zoomout2", "Zoom out (-)",
         [&](const Before& b) { return screen->ZoomPosition() == pdfreading::ZoomOut(b.zoom); }},
    };
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(items)));
    // Each item is a change from the state before it: two pages a row, night mode, the first
    // page fitted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m.FirstPageFitPending(); }, 10000));
    screen->Twopage1Click();
    global.CurrentUser->ColorMode = 1;
    for (std::size_t k = 0; k < std::size(items); ++k) {
        const Item& item = items[k];
        SCOPED_TRACE(item.name);
        QAction* action = actions[static_cast<qsizetype>(k)];
        EXPECT_EQ(action->objectName().toStdString(), item.name);
        EXPECT_EQ(action->text().toStdString(), item.caption);
        const Before before {View().GetCurrentPage(), m.ScrollPosition().TargetY(), screen->ZoomPosition()};
        action->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return item.reached(before); }, 10000));
    }

    // In full screen the item says how to leave it, and leaves it.
    QAction* fullScreen = menu->findChild<QAction*>(QStringLiteral("Fullscreen1"));
    EXPECT_EQ(fullScreen->text().toStdString(), "Exit full screen (ESC, F11)");
    fullScreen->trigger();
    EXPECT_FALSE(screen->FullScreen());
    EXPECT_EQ(fullScreen->text().toStdString(), "Full screen (F11)");
}

// Text that is not a whole number in the zoom or page box is refused with the general error report
// and changes nothing; a page the book does not have gives the keys back to the book.
TEST_F(PdfOpen, TheBoxesReportTextThatIsNoWholeNumber)
{
    OpenAndWait(1);
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    auto* zoom = screen->findChild<QLineEdit*>(QStringLiteral("EditZoom"));
    auto* page = screen->findChild<QLineEdit*>(QStringLiteral("EditPageNumber"));
    auto* bookPanel = screen->findChild<QWidget*>(QStringLiteral("PanelBookView"));
    ASSERT_TRUE(zoom && page && bookPanel);
    const int position = screen->ZoomPosition();

    // "1.5" as the reader types it (the boxes take the digits and the decimal separator), "abc" as
    // a paste puts it in.
    const QString decimal = QStringLiteral("1") + QLocale().decimalPoint() + QStringLiteral("5");
    const struct {
        QLineEdit* box;
        QString text;
        bool typed;
    } cases[] = {{zoom, decimal, true},
                 {zoom, QStringLiteral("abc"), false},
                 {page, decimal, true},
                 {page, QStringLiteral("abc"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " " + c.text.toStdString());
        messages.shown.clear();
        c.box->setFocus();
        c.box->clear();
        if (c.typed)
            QTest::keyClicks(c.box, c.text);
        else
            c.box->setText(c.text);
        ASSERT_EQ(c.box->text(), c.text);
        QTest::keyClick(c.box, Qt::Key_Return);
        EXPECT_EQ(messages.shown,
                  std::vector<std::string> {"'" + c.text.toStdString() + "' is not a valid integer value"});
        EXPECT_EQ(messages.icons.back(), MessageIcon::Critical);
        EXPECT_EQ(c.box->text(), c.text);
        EXPECT_TRUE(c.box->hasFocus());
        EXPECT_EQ(screen->ZoomPosition(), position);
        EXPECT_EQ(View().GetCurrentPage(), 1);
    }

    // Page 99 of a book of 7: nothing to go to, no report, and the keys go to the book.
    messages.shown.clear();
    page->setFocus();
    page->setText(QStringLiteral("99"));
    QTest::keyClick(page, Qt::Key_Return);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(bookPanel->hasFocus());
    EXPECT_EQ(View().GetCurrentPage(), 1);
}

// The screen as the main window holds it: a hidden page of the window's stack until a book
// opens, laid out by the window when it becomes the page shown.
class PdfOpenInWindow : public PdfOpen {
protected:
    void ShowScreen() override
    {
        stack.addWidget(new QWidget);  // the shelf
        stack.addWidget(screen.get());
        stack.resize(1000, 800);
        stack.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
        QObject::connect(screen.get(), &PdfScreen::ReadingShown, &stack, [this] {
            stack.setCurrentWidget(screen.get());
            screen->LayOut();
        });
    }

    QStackedWidget stack;
};

TEST_F(PdfOpenInWindow, TheZoomShownAfterOpeningIsTheFittedZoomOfTheView)
{
    // Thumbnails cached by an earlier reading tell the page size the moment the book opens,
    // before the screen, shown for the first time, has been laid out.
    const auto cache = std::filesystem::path(resources) / "demo" / kBook / "temp";
    std::filesystem::create_directories(cache);
    for (int page = 1; page <= kPages; ++page)
        ASSERT_TRUE(WritePageCacheFile(Bitmap32(512, 512, 255), (cache / PageCacheFileName(page)).string(), 600, 800));
    SetField("current_page", "2");
    OpenAndWait(2);
    // The reader's first sight of the book.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !View().Model().FirstPageFitPending() && View().PaintCount() > 0; }, 10000));
    auto* panel = screen->findChild<QWidget*>(QStringLiteral("PanelBookView"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->size(), screen->size() - QSize(17, 50));
    // The rows are as wide as the panel the reader sees, and the first page fits its height.
    EXPECT_EQ(View().Model().RowWidth(), panel->width() - 10);
    // Its pages are 600 x 800: the fitted zoom is (view height - 5) / (row width x 4 / 3).
    const double expected = (panel->height() - 5) * 75.0 / (panel->width() - 10);
    const int fitted = static_cast<int>(std::lround(View().Zoom() * 100));
    EXPECT_NEAR(fitted, expected, 1.0);
    EXPECT_EQ(screen->ZoomPosition(), fitted);
    EXPECT_EQ(screen->findChild<QLineEdit*>(QStringLiteral("EditZoom"))->text().toStdString(), std::to_string(fitted));
}

// The screen in a window with a menu bar, as the main window holds it.
class PdfOpenInMainWindow : public PdfOpen {
protected:
    void ShowScreen() override
    {
        main.menuBar()->addMenu(QStringLiteral("View"));
        main.setCentralWidget(screen.get());
        main.resize(1024, 768);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    }

    // Every shown tip window, whole on the screen, as wide as its text and clear of the panels over
    // the book (the lite-mode hint, the right-to-left notice).
    static std::vector<QWidget*> ShownTips()
    {
        std::vector<QWidget*> tips;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("TipWindow") && widget->isVisible())
                tips.push_back(widget);
        return tips;
    }

    void ExpectTipsWholeAndClear(const std::vector<QRect>& panels)
    {
        // The tips follow the page's first sharp frame.
        ASSERT_TRUE(QTest::qWaitFor([] { return ShownTips().size() == 2; }, 10000));
        const QRect onScreen = main.screen()->geometry();
        int tips = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() != QLatin1String("TipWindow") || !widget->isVisible())
                continue;
            ++tips;
            const QRect tip = widget->geometry();
            EXPECT_TRUE(onScreen.contains(tip))
                << tip.x() << "," << tip.y() << " " << tip.width() << "x" << tip.height();
            EXPECT_GE(tip.width(), widget->sizeHint().width());
            for (const QRect& panel : panels)
                EXPECT_FALSE(tip.intersects(panel))
                    << tip.x() << "," << tip.y() << " over " << panel.x() << "," << panel.y();
        }
        EXPECT_EQ(tips, 2);
    }

    // The floating buttons lie whole inside the screen and the book's panel, and the book view's
    // window leaves their places out.
    void ExpectFloatingButtonsWhole()
    {
        auto* panel = screen->findChild<QWidget*>(QStringLiteral("PanelBookView"));
        const QRect panelOnScreen(panel->mapToGlobal(QPoint(0, 0)), panel->size());
        QWidget* container = View().Container();
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->geometry(), panel->rect());
        for (const char* name : {"PanelFullScreenButton", "RzBitBtnBackwardFullSc", "RzBitBtnForwardFullSc"}) {
            SCOPED_TRACE(name);
            auto* button = screen->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_TRUE(button && button->isVisible());
            const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(main.screen()->geometry().contains(at));
            EXPECT_TRUE(panelOnScreen.contains(at));
            EXPECT_FALSE(container->mask().intersects(QRect(container->mapFromGlobal(at.topLeft()), at.size())));
        }
    }

    QMainWindow main;
};

// The tip windows do not hold the page back: they show once its first sharp frame has painted.
// The wait for a page that cannot render is made longer than the test, so only that frame can
// show them.
TEST_F(PdfOpenInMainWindow, TheTipsFollowThePagesFirstSharpFrame)
{
    screen->SetTipsWaitForPage(std::chrono::hours(1));
    // The view's after-paint callback stays its owner's while the screen watches for the page.
    int ownersPaints = 0;
    View().SetOnAfterPaint([&](GLBookRenderer&) { ++ownersPaints; });
    screen->OpenPdfBook(kBook);
    EXPECT_TRUE(ShownTips().empty());
    bool sharpWhenShown = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sharpWhenShown = View().Model().CurrentRowSharp();
            return ShownTips().size() == 2;
        },
        30000));
    EXPECT_TRUE(sharpWhenShown);
    EXPECT_GT(ownersPaints, 0);
    View().SetOnAfterPaint(nullptr);
    screen->ButtonBackClick();
    EXPECT_TRUE(ShownTips().empty());
}

// A page that cannot render (its pack is missing) keeps the tips away a second, no longer.
TEST_F(PdfOpenInMainWindow, TheTipsShowASecondAfterOpeningWithoutThePage)
{
    constexpr qint64 kWaitMs = 1000;
    // A timer may fire a little early; a tip shown this long before it is not the timer's.
    constexpr qint64 kTimerSlackMs = 50;
    const std::string id(kBook);
    std::filesystem::remove(std::filesystem::path(resources) / "demo" / kBook /
                            (std::string(10 - id.size(), '0') + id + "_0.nuv"));
    QElapsedTimer sinceOpening;
    sinceOpening.start();
    screen->OpenPdfBook(kBook);
    EXPECT_TRUE(ShownTips().empty());
    bool sharpWhenShown = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sharpWhenShown = View().Model().CurrentRowSharp();
            return ShownTips().size() == 2;
        },
        10000));
    EXPECT_GE(sinceOpening.elapsed(), kWaitMs - kTimerSlackMs);
    EXPECT_FALSE(sharpWhenShown);
    screen->ButtonBackClick();
    EXPECT_TRUE(ShownTips().empty());
}

TEST_F(PdfOpenInMainWindow, FloatingButtonsAndTipsLieWholeOnTheScreenInASmallWindowAndInFullScreen)
{
    SetField("invert_read_direction", "1");
    OpenAndWait(1);
    // The lite-mode hint shows last when a book opens, over the view's bottom-left corner.
    auto* hint = new LiteModeHintPanel(screen.get());
    hint->ShowAtBottomLeft();
    auto* notice = screen->findChild<QWidget*>(QStringLiteral("RzPanelPDFReverse"));
    ASSERT_TRUE(notice && notice->isVisible());
    auto panels = [&] {
        return std::vector<QRect> {hint->frameGeometry(), QRect(notice->mapToGlobal(QPoint(0, 0)), notice->size())};
    };
    {
        SCOPED_TRACE("1024 x 768");
        ExpectTipsWholeAndClear(panels());
    }

    screen->Fullscreen1Click();
    // The test display runs no window manager: the window takes the whole screen as one would give it.
    const QRect whole = main.screen()->geometry();
    main.setGeometry(whole);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.geometry() == whole; }, 10000))
        << main.width() << "x" << main.height();
    auto* panel = screen->findChild<QWidget*>(QStringLiteral("PanelBookView"));
    // No strip where the menu bar and the toolbar were: the book's panel reaches the screen's edges.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->height() == whole.height(); }, 10000)) << panel->height();
    EXPECT_EQ(QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()),
              QRect(whole.topLeft(), whole.size() - QSize(17, 0)));
    {
        SCOPED_TRACE("full screen");
        ExpectFloatingButtonsWhole();
        ExpectTipsWholeAndClear(panels());
    }
    screen->LeaveFullScreen();
}

}  // namespace
}  // namespace quillby::test
