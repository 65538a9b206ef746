#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <QApplication>
#include <QPushButton>

#include "app/dialogs/FormAbout.h"
#include "app/mainwindow/CloseDlg.h"
#include "app/mainwindow/FormMain.h"
#include "app/shelf/ShelfScreen.h"
#include "app/startup/MainAreas.h"
#include "core/tasks/TaskPool.h"
#include "core/util/Version.h"
#include "core/ws/DeployedStoreClient.h"
#include "tests/support/FakeConnectivity.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

using namespace test;

class FormMainTest : public ::testing::Test {
protected:
    FakeLanguage language;
    FakeSettings settings;
    FakeUserRow users;
    FakeMessages messages;
    test::FakeConnectivity connectivity;
    TGlobal global;
    TaskPool pool {1};
    DeployedStoreClient store {global, DeploymentSettings {}};
    std::unique_ptr<TFormMain> form;
    // The timers the areas share are made with them, as the program makes them.
    std::unique_ptr<MainAreas> areas;

    void SetUp() override
    {
        users.columns["lite_mode"] = "1";
        form = std::make_unique<TFormMain>(TFormMain::Services {language, settings, users, messages, connectivity},
                                           global);
        areas = std::make_unique<MainAreas>(
            *form, MainAreas::Services {language, settings, users, messages, connectivity, global, pool, store, ""});
    }
    QTimer* Timer(const char* name) { return form->findChild<QTimer*>(QString::fromLatin1(name)); }
    template <typename T = QWidget>
    T* Control(const char* name)
    {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    QWidget* FirstRunTip() { return Control("FirstRunTipWindow"); }
};

TEST_F(FormMainTest, CreationStartsOnlyTheConnectivityWatch)
{
    // An idle window wakes for nothing else: the other timers start with the screens, dialogs and
    // downloads that use them.
    QStringList active;
    for (const QTimer* timer : form->findChildren<QTimer*>())
        if (timer->isActive())
            active << timer->objectName();
    EXPECT_EQ(active, QStringList {"TimerCheckInternet"});
    auto* sort = Control<QComboBox>("ComboBoxSortShelf");
    ASSERT_NE(sort, nullptr);
    ASSERT_EQ(sort->count(), 5);
    EXPECT_EQ(sort->itemText(0), "th:SortRecent");
    EXPECT_EQ(sort->itemText(4), "th:SortCat");
    EXPECT_EQ(form->minimumSize(), QSize(1024, 768));
    ASSERT_TRUE(Control<QAction>("liteModeMenuItem") && Control<QAction>("syncLastReadMenuItem"));
    EXPECT_TRUE(Control<QAction>("liteModeMenuItem")->isChecked());
    EXPECT_FALSE(Control<QAction>("syncLastReadMenuItem")->isChecked());
    EXPECT_TRUE(form->Showing(TFormMain::Screen::Shelf));
    EXPECT_TRUE(Control("PanelViewer")->isVisibleTo(form.get()));
    EXPECT_FALSE(Control("PanelReader")->isVisibleTo(form.get()));
}

TEST_F(FormMainTest, MoveToCloudButtonSitsInTheEditBoxDisabled)
{
    auto* button = form->findChild<QPushButton*>(QStringLiteral("moveToCloudGroupBoxBtn"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "th:MoveToCloud");
    EXPECT_EQ(button->font().pointSize(), 10);
    ASSERT_NE(button->parentWidget(), nullptr);
    EXPECT_EQ(button->parentWidget()->objectName(), "GroupBoxEdit");
    EXPECT_FALSE(button->isEnabled());  // edit mode enables it
    // The edit group shows on the shelf; Edit waits for a shelf with books.
    EXPECT_TRUE(button->isVisibleTo(form.get()));
    auto* edit = form->findChild<QPushButton*>(QStringLiteral("ButtonShelfEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisibleTo(form.get()));
    EXPECT_FALSE(edit->isEnabled());
}

TEST_F(FormMainTest, CtrlWheelZoomsOnlyOnTheReader)
{
    auto* zoom = Control<QSlider>("TrackBarZoom");
    ASSERT_NE(zoom, nullptr);
    zoom->setValue(200);
    EXPECT_FALSE(form->FormMouseWheel(120, true));  // shelf: left to the control
    EXPECT_EQ(zoom->value(), 200);
    form->ShowScreen(TFormMain::Screen::Pdf);
    EXPECT_TRUE(form->FormMouseWheel(120, true));
    EXPECT_EQ(zoom->value(), 225);
    EXPECT_TRUE(form->FormMouseWheel(-120, false));  // scrolls; the zoom stays
    EXPECT_EQ(zoom->value(), 225);
}

TEST_F(FormMainTest, FirstRunTipShowsUntilTheStoreSiteWasOpened)
{
    form->show();
    form->ShowFirstRunTip();
    ASSERT_NE(FirstRunTip(), nullptr);
    EXPECT_TRUE(FirstRunTip()->isVisible());
    EXPECT_TRUE(Timer("TimerFirstTime")->isActive());
    form->TimerFirstTimeTimer();
    EXPECT_TRUE(FirstRunTip() == nullptr || !FirstRunTip()->isVisible());
    EXPECT_FALSE(Timer("TimerFirstTime")->isActive());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FirstRunTip(), nullptr);

    settings.values["nuv first time"] = "1";
    form->ShowFirstRunTip();
    EXPECT_EQ(FirstRunTip(), nullptr);
}

// The captions are set at every showing of the window: a language picked on the login since the
// window was created shows at once; the sort box keeps the sort in effect selected.
TEST_F(FormMainTest, CaptionsFollowTheLanguageAtEveryShowing)
{
    language.index = 1;
    form->show();
    auto* about = Control<QAction>("About1");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), "en:About");
    EXPECT_EQ(Control<QPushButton>("ButtonWebsite")->text(), "en:ELibrary");
    EXPECT_EQ(Control<QGroupBox>("GroupBoxCollection")->title(), "en:Collection");
    auto* sort = Control<QComboBox>("ComboBoxSortShelf");
    ASSERT_EQ(sort->count(), 5);
    EXPECT_EQ(sort->itemText(1), "en:SortTitle");
    EXPECT_EQ(sort->currentIndex(), 0);

    form->hide();
    language.index = 0;
    form->show();
    EXPECT_EQ(about->text(), "th:About");
    EXPECT_EQ(Control<QPushButton>("ButtonWebsite")->text(), "th:ELibrary");
}

// The shelf set-up picks the stored sort: missing or 0..4 choose the item, anything else keeps it.
TEST_F(FormMainTest, ShelfSetUpChoosesTheStoredSort)
{
    struct Case {
        const char* stored;
        int item;
        const char* column;
        bool descending;
    };
    const Case cases[] = {
        {"", 0, "last_open_date", true},  {"2", 2, "author", false},        {"4", 4, "category_name", false},
        {"7", 4, "category_name", false}, {"0", 0, "last_open_date", true}, {"-1", 0, "last_open_date", true},
    };
    auto* sort = Control<QComboBox>("ComboBoxSortShelf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.values["nuv sort"] = c.stored;
        form->SetUpShelf();
        EXPECT_EQ(sort->currentIndex(), c.item);
        EXPECT_EQ(SortColumn(form->State().CurrentSort.key), c.column);
        EXPECT_EQ(form->State().CurrentSort.descending, c.descending);
    }
    EXPECT_TRUE(Timer("TimerRestoreWindow")->isActive());
}

// A close that comes right after the sign-in (a logout, a rejected token) keeps the window
// closed: the sign-in's restore of the window must not show it again beside the login.
TEST_F(FormMainTest, AProgramCloseRightAfterSignInStaysClosed)
{
    form->show();
    form->SetUpShelf();
    ASSERT_TRUE(Timer("TimerRestoreWindow")->isActive());
    form->CloseByProgram();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(Timer("TimerRestoreWindow")->isActive());
}

// Tab does not move the focus around the shelf; on the page-image screen it does.
TEST_F(FormMainTest, TabKeepsTheFocusOnTheShelf)
{
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* search = Control<QLineEdit>("EditSearchShelf");
    search->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), search);
    QTest::keyClick(search, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), search);

    form->ShowScreen(TFormMain::Screen::Pdf);
    auto* page = Control<QLineEdit>("EditPageNumber");
    page->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), page);
    QTest::keyClick(page, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), page);
}

// The tip is placed after the window's final layout (the window is maximised after start-up),
// under the store button.
TEST_F(FormMainTest, FirstRunTipStaysUnderTheStoreButton)
{
    form->show();
    form->ShowFirstRunTip();
    auto* button = Control("ButtonWebsite");
    for (int width : {1600, 1100}) {
        SCOPED_TRACE(width);
        form->resize(width, form->height());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->width() == width; }));
        QWidget* tip = FirstRunTip();
        ASSERT_NE(tip, nullptr);
        const QRect at = button->geometry().translated(button->parentWidget()->mapTo(tip->parentWidget(), QPoint()));
        EXPECT_EQ(tip->x(), at.left());
        EXPECT_GE(tip->y(), at.bottom());
        EXPECT_LT(tip->y(), at.bottom() + 40);
    }
}

// The left column's boxes lie one under the other.
TEST_F(FormMainTest, LeftColumnBoxesDoNotOverlap)
{
    const char* const names[] = {"GroupBoxEdit", "GroupBoxView", "GroupBox1", "GroupBoxCollection"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        for (std::size_t j = i + 1; j < std::size(names); ++j) {
            SCOPED_TRACE(std::string(names[i]) + " / " + names[j]);
            EXPECT_FALSE(Control(names[i])->geometry().intersects(Control(names[j])->geometry()));
        }
    }
}

// A language switch is not a sort command: the shelf keeps its order, the sort box keeps the
// order's item, and closing stores the user's sort rather than "-1".
TEST_F(FormMainTest, LanguageSwitchKeepsTheSortAndItsItem)
{
    settings.values["nuv sort"] = "1";
    form->SetUpShelf();
    form->show();
    Control<QAction>("EnglishLanguage")->trigger();
    EXPECT_EQ(settings.values["selectedLanguage"], "1");
    EXPECT_EQ(language.index, 1);
    EXPECT_TRUE(Control<QAction>("EnglishLanguage")->isChecked());
    EXPECT_FALSE(Control<QAction>("ThaiLanguage")->isChecked());
    EXPECT_EQ(Control<QAction>("About1")->text(), "en:About");
    auto* sort = Control<QComboBox>("ComboBoxSortShelf");
    EXPECT_EQ(sort->itemText(1), "en:SortTitle");
    EXPECT_EQ(sort->currentIndex(), 1);
    EXPECT_EQ(form->State().CurrentSort, SortFor(ShelfSortKey::Title));

    Control<QAction>("ThaiLanguage")->trigger();
    EXPECT_EQ(settings.values["selectedLanguage"], "0");
    EXPECT_EQ(sort->itemText(1), "th:SortTitle");
    EXPECT_EQ(sort->currentIndex(), 1);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(settings.values["nuv sort"], "1");
}

// The watch runs on the window's own timer: offline greys Account and Help, online brings them
// back; the View menus show only with their reading screen.
TEST_F(FormMainTest, MenusFollowConnectivityAndTheScreen)
{
    auto enabled = [this](const char* menu) { return Control<QMenu>(menu)->menuAction()->isEnabled(); };
    Timer("TimerCheckInternet")->setInterval(1);
    connectivity.connected = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !enabled("Setting1") && !enabled("Help1"); }, 5000));
    EXPECT_FALSE(form->State().IsOnline);
    connectivity.connected = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return enabled("Setting1") && enabled("Help1"); }, 5000));
    EXPECT_TRUE(form->State().IsOnline);
    EXPECT_TRUE(Control<QMenu>("Settings1")->menuAction()->isEnabled()) << "Settings never needs the store";

    auto shown = [this](const char* menu) { return Control<QMenu>(menu)->menuAction()->isVisible(); };
    EXPECT_FALSE(shown("View1") || shown("EpubView"));
    EXPECT_TRUE(shown("Book1"));
    form->ShowScreen(TFormMain::Screen::Pdf);
    EXPECT_TRUE(shown("View1") && !shown("EpubView") && !shown("Book1"));
    form->ShowScreen(TFormMain::Screen::Epub);
    EXPECT_TRUE(!shown("View1") && shown("EpubView") && !shown("Book1"));
    form->ShowScreen(TFormMain::Screen::Shelf);
    EXPECT_TRUE(!shown("View1") && !shown("EpubView") && shown("Book1"));
    EXPECT_FALSE(Control<QAction>("MyPrivilage1")->isVisible());
}

// The Settings items keep what the user chose: the stored values show in a new window, and the
// lite mode is read again whenever the menu opens (the lite reader may have changed it).
TEST_F(FormMainTest, SettingsItemsPersistAndLiteModeIsReadAgain)
{
    auto* syncLastRead = Control<QAction>("syncLastReadMenuItem");
    syncLastRead->trigger();
    EXPECT_TRUE(syncLastRead->isChecked());
    EXPECT_EQ(users.columns["syncLastRead"], "1");

    users.columns["lite_mode"] = "0";
    emit Control<QMenu>("Settings1")->aboutToShow();
    EXPECT_FALSE(Control<QAction>("liteModeMenuItem")->isChecked());

    form = std::make_unique<TFormMain>(TFormMain::Services {language, settings, users, messages, connectivity}, global);
    EXPECT_TRUE(Control<QAction>("syncLastReadMenuItem")->isChecked());
    EXPECT_FALSE(Control<QAction>("liteModeMenuItem")->isChecked());
    Control<QAction>("syncLastReadMenuItem")->trigger();
    EXPECT_EQ(users.columns["syncLastRead"], "0");
}

TEST_F(FormMainTest, ClosingOnTheShelfWritesSettingsAndQuits)
{
    form->show();
    Control<QComboBox>("ComboBoxSortShelf")->setCurrentIndex(2);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(settings.values["nuv show tips"], "0");
    EXPECT_EQ(settings.values["nuv sort"], "2");
    EXPECT_TRUE(global.QuitRequested);
    EXPECT_FALSE(Timer("TimerDownloadBook")->isActive());
}

}  // namespace
}  // namespace quillby

namespace quillby {
namespace {

// Answers the next modal dialog by clicking the named button once it shows.
void AnswerModal(const char* buttonName)
{
    QTimer::singleShot(0, [buttonName] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        auto* button = modal->findChild<QPushButton*>(QString::fromLatin1(buttonName));
        ASSERT_NE(button, nullptr);
        button->click();
    });
}

class FormMainCloseTest : public FormMainTest {
protected:
    std::unique_ptr<TCloseDlg> closeDlg;
    void SetUp() override
    {
        FormMainTest::SetUp();
        closeDlg = std::make_unique<TCloseDlg>(form.get());
        form->SetDialogs(closeDlg.get(), nullptr);
        form->show();
        form->ShowScreen(TFormMain::Screen::Pdf);
    }
};

TEST_F(FormMainCloseTest, CancelKeepsTheBookAndBackToShelfLeavesIt)
{
    AnswerModal("Button2");
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Control("PanelReader")->isVisible());
    EXPECT_TRUE(settings.values.empty());
    EXPECT_FALSE(global.QuitRequested);
    EXPECT_TRUE(form->isEnabled());

    AnswerModal("Button3");
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Control("PanelViewer")->isVisible());
    EXPECT_FALSE(global.QuitRequested);
}

TEST_F(FormMainCloseTest, CloseSavesTheZoomAndWaitsForBackgroundWork)
{
    bool finished = false;
    bool brokenOff = false;
    bool enabledWhileWaiting = true;
    form->Work().Register({"download",
                           [&] {
                               brokenOff = true;
                               QTimer::singleShot(200, [&] {
                                   enabledWhileWaiting = form->isEnabled();
                                   finished = true;
                               });
                           },
                           [&] { return finished; }});
    Control<QSlider>("TrackBarZoom")->setValue(150);
    AnswerModal("Button1");
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(brokenOff);
    EXPECT_TRUE(finished);  // close returned only after the task's hand-over ran
    EXPECT_FALSE(enabledWhileWaiting);
    EXPECT_EQ(settings.values["nuv zoom"], "150");
    EXPECT_TRUE(form->State().StopBackgroundWork);
    EXPECT_TRUE(global.QuitRequested);
    EXPECT_FALSE(form->isVisible());
}

TEST(FormAboutShown, ShowsTheProgramVersion)
{
    TFormAbout about;
    about.show();
    auto* label = about.findChild<QLabel*>(QStringLiteral("Label5"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), TFormAbout::VersionLine(QString::fromStdString(GetFileVersion())));
    EXPECT_EQ(about.windowTitle(), "About Quillby E-Library");
}

}  // namespace
}  // namespace quillby
