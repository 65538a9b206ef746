#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <QApplication>
#include <QPushButton>

#include "app/dialogs/FormAbout.h"
#include "app/mainwindow/CloseDlg.h"
#include "app/mainwindow/FormMain.h"
#include "app/seams/Connectivity.h"
#include "core/util/Version.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

using namespace test;

class FakeConnectivity : public IConnectivity {
public:
    bool IsConnected() override { return true; }
};

class FormMainTest : public ::testing::Test {
protected:
    FakeLanguage language;
    FakeSettings settings;
    FakeUserRow users;
    FakeMessages messages;
    FakeConnectivity connectivity;
    TGlobal global;
    std::unique_ptr<TFormMain> form;

    void SetUp() override
    {
        users.columns["lite_mode"] = "1";
        form = std::make_unique<TFormMain>(TFormMain::Services {language, settings, users, messages, connectivity},
                                           global);
    }
    QTimer* Timer(const char* name) { return form->findChild<QTimer*>(QString::fromLatin1(name)); }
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
    auto* sort = form->ComboBoxSortShelf();
    ASSERT_EQ(sort->count(), 5);
    EXPECT_EQ(sort->itemText(0), "th:SortRecent");
    EXPECT_EQ(sort->itemText(4), "th:SortCat");
    EXPECT_EQ(form->minimumSize(), QSize(1024, 768));
    EXPECT_TRUE(form->State().LiteModeOn);
    EXPECT_FALSE(form->State().SyncLastReadOn);
    EXPECT_TRUE(form->PanelViewer()->isVisibleTo(form.get()));
    EXPECT_FALSE(form->PanelReader()->isVisibleTo(form.get()));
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
    EXPECT_TRUE(button->isVisibleTo(button->parentWidget()));
}

// The collection list and the bottom strip follow the whole window's height, frame included,
// not the client area under the menu.
TEST_F(FormMainTest, CollectionListFollowsTheWindowHeight)
{
    auto* list = form->findChild<QWidget*>(QStringLiteral("ButtonGroupCollection"));
    auto* group = form->findChild<QGroupBox*>(QStringLiteral("GroupBoxCollection"));
    auto* bottomLine = form->findChild<QWidget*>(QStringLiteral("PanelBtLine"));
    ASSERT_TRUE(list && group && bottomLine);
    auto* items = qobject_cast<QVBoxLayout*>(list->layout());
    ASSERT_NE(items, nullptr);
    for (int i = 0; i < 4; ++i)
        items->insertWidget(items->count() - 1, new QPushButton(QStringLiteral("Collection"), list));
    ASSERT_EQ(form->CollectionCount(), 5);

    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const int frameHeight = form->frameGeometry().height() - form->height();
    EXPECT_EQ(form->minimumHeight() + frameHeight, 768);  // the smallest window, frame included
    struct Case {
        int windowHeight;
        int listHeight;
    };
    // 768: 39 x trunc(138 / 39) = 117; 800: 39 x 4; 900 leaves more than 630, so all five rows.
    for (const Case& c : {Case {768, 117}, Case {800, 156}, Case {900, 195}}) {
        SCOPED_TRACE(c.windowHeight);
        form->resize(1240, c.windowHeight - frameHeight);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->WindowHeight() == c.windowHeight; }));
        EXPECT_EQ(list->height(), c.listHeight);
        EXPECT_EQ(group->height(), c.listHeight + 55);
        EXPECT_EQ(bottomLine->y(), c.windowHeight - 58);
    }
}

TEST_F(FormMainTest, CtrlWheelZoomsOnlyOnTheReader)
{
    double zoom = 0;
    form->bookViewSetZoom = [&](double z) { zoom = z; };
    form->TrackBarZoom()->setValue(200);
    EXPECT_FALSE(form->FormMouseWheel(120, true));  // shelf: left to the control
    form->ShowScreen(form->PanelReader());
    EXPECT_TRUE(form->FormMouseWheel(120, true));
    EXPECT_EQ(form->TrackBarZoom()->value(), 225);
    EXPECT_DOUBLE_EQ(zoom, 2.25);
}

TEST_F(FormMainTest, FirstRunTipShowsUntilTheStoreSiteWasOpened)
{
    form->show();
    form->ShowFirstRunTip();
    ASSERT_NE(form->FirstRunTip(), nullptr);
    EXPECT_TRUE(form->FirstRunTip()->isVisible());
    EXPECT_TRUE(Timer("TimerFirstTime")->isActive());
    form->TimerFirstTimeTimer();
    EXPECT_EQ(form->FirstRunTip(), nullptr);
    EXPECT_FALSE(Timer("TimerFirstTime")->isActive());

    settings.values["nuv first time"] = "1";
    form->ShowFirstRunTip();
    EXPECT_EQ(form->FirstRunTip(), nullptr);
}

TEST_F(FormMainTest, ClosingOnTheShelfWritesSettingsAndQuits)
{
    form->show();
    form->ComboBoxSortShelf()->setCurrentIndex(2);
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
        form->ShowScreen(form->PanelReader());
    }
};

TEST_F(FormMainCloseTest, CancelKeepsTheBookAndBackToShelfLeavesIt)
{
    AnswerModal("Button2");
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->PanelReader()->isVisible());
    EXPECT_TRUE(settings.values.empty());
    EXPECT_FALSE(global.QuitRequested);
    EXPECT_TRUE(form->isEnabled());

    AnswerModal("Button3");
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->PanelViewer()->isVisible());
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
    form->TrackBarZoom()->setValue(150);
    bool saved = false;
    form->saveReadingPosition = [&] { saved = true; };
    AnswerModal("Button1");
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(brokenOff);
    EXPECT_TRUE(finished);  // close returned only after the task's hand-over ran
    EXPECT_FALSE(enabledWhileWaiting);
    EXPECT_TRUE(saved);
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
