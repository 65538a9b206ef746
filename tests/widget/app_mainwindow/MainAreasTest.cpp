#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/collections/FormAddCollection.h"
#include "app/mainwindow/FormMain.h"
#include "app/session/SignOutAreas.h"
#include "app/shelf/ShelfScreen.h"
#include "app/startup/MainAreas.h"
#include "app/sync/SyncPorts.h"
#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "core/state/Global.h"
#include "core/tasks/TaskPool.h"
#include "core/ws/DeployedStoreClient.h"
#include "tests/support/FakeConnectivity.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/db/DbTestSupport.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

using namespace test;

class NoNewCollection : public IAddCollectionDialog {
public:
    std::string AskName(const QString&, const QString&, std::function<bool(const std::string&)>) override { return {}; }
};

class SilentStore final : public ISyncStore {
public:
    std::string SyncMyBooks(const std::string&, const std::string&, const CancelToken*, bool*) override { return ""; }
    std::string IsMyBooksValid(const std::string&, const CancelToken*) override { return ""; }
};

class NoSignOut final : public ISignOut {
public:
    void SignOut() override { }
};

using AttachStep = std::function<void(MainAreas&)>;

// The main window's areas built in the order a case gives, then joined once, for one signed-in
// user with the collections a case gives.
class MainAreasTest : public ::testing::Test {
protected:
    void Build(bool lastToFirst, const std::vector<std::string>& collections)
    {
        CopyTemplate(path);
        UpgradeDatabase({path, TemplateDatabasePath().string(), {}});
        for (const std::string& name : collections)
            LocalDatabase(path).InsertCollection("reader", name);
        global.CurrentUser = std::make_unique<TUser>();
        global.CurrentUser->UserName = "reader";
        form = std::make_unique<TFormMain>(TFormMain::Services {language, settings, users, messages, connectivity},
                                           global);
        areas = std::make_unique<MainAreas>(
            *form, MainAreas::Services {language, settings, users, messages, connectivity, global, pool, store, path});
        std::vector<AttachStep> steps = {
            [](MainAreas& a) { a.AttachTransfers(); },
            [](MainAreas& a) { a.AttachShelf(); },
            [this](MainAreas& a) { a.AttachSync({.store = syncStore, .signOut = signOut}); },
            [this](MainAreas& a) { a.AttachCollections(dialog); },
            [](MainAreas& a) { a.AttachCloud(nullptr); },
            [](MainAreas& a) { a.AttachReading(nullptr); },
            [](MainAreas& a) { a.AttachLiteReader(); },
        };
        if (lastToFirst)
            std::reverse(steps.begin(), steps.end());
        for (const AttachStep& step : steps)
            step(*areas);
        areas->Wire();
        form->SetUpShelf();
        form->findChild<QTimer*>(QStringLiteral("TimerRestoreWindow"))->stop();
        form->resize(1240, 745);
        form->show();
    }
    void TearDown() override
    {
        areas.reset();
        form.reset();
    }

    template <typename T = QWidget>
    T* Control(const char* name)
    {
        T* control = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    FakeLanguage language;
    FakeSettings settings;
    FakeUserRow users;
    FakeMessages messages;
    test::FakeConnectivity connectivity {false};
    NoNewCollection dialog;
    SilentStore syncStore;
    NoSignOut signOut;
    TGlobal global;
    TaskPool pool {2};
    DeployedStoreClient store {global, DeploymentSettings {}};
    std::string path = (MakeTempDir("mainareas") / "tomeva.dll").string();
    std::unique_ptr<TFormMain> form;
    std::unique_ptr<MainAreas> areas;
};

// Whatever the order, the window behaves as one.
class MainAreasOrderTest : public MainAreasTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { Build(GetParam(), {"Novels"}); }
};

TEST_P(MainAreasOrderTest, TheWindowWorksAsOneWhicheverOrderTheAreasWereBuiltIn)
{
    // The shelf's set-up reached the collections: the user's collection has its button.
    auto* novels = Control<QPushButton>("CollectionButton_1");
    ASSERT_NE(novels, nullptr);
    EXPECT_TRUE(novels->text().startsWith(QStringLiteral("Novels"))) << novels->text().toStdString();

    // The shelf's Sync button reaches the synchronisation, which finds the machine offline.
    Control<QPushButton>("ButtonSync")->click();
    ASSERT_EQ(messages.shown.size(), 1U);
    EXPECT_EQ(messages.shown[0].rfind("Internet connection appear to be offline.\r", 0), 0U);

    // The shelf's Delete Book reaches My Cloud, which asks first.
    messages.confirm = false;
    form->Shelf().Controller()->SetCurrentBook("77");
    Control<QAction>("moveToCloudPopUpMenuMyShelfItem")->trigger();
    ASSERT_EQ(messages.shown.size(), 2U);
    EXPECT_EQ(messages.shown[1].rfind("Move to Cloud will delete selected book(s) in this device.", 0), 0U);

    // The shelf's Download reaches the download queue, which the shelf's set-up let run.
    auto* download = Control<QAction>("Download1");
    download->setEnabled(true);
    download->trigger();
    EXPECT_TRUE(Control<QTimer>("TimerDownloadBook")->isActive());

    // The Settings menu's lite mode item belongs to the lite reader, joined to the page-image screen.
    EXPECT_NE(areas->LiteReader(), nullptr);

    // The sign-out reaches the download queue's and the synchronisation's timers.
    form->State().IsOnline = true;
    Control<QPushButton>("ButtonSync")->click();
    EXPECT_TRUE(Control<QTimer>("TimerSyncMyBook")->isActive());
    areas->SignOutAreas().StopSyncTimer();
    EXPECT_FALSE(Control<QTimer>("TimerSyncMyBook")->isActive());
}

INSTANTIATE_TEST_SUITE_P(Orders, MainAreasOrderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& order) {
                             return order.param ? std::string("LastToFirst") : std::string("FirstToLast");
                         });

// The collection list and the bottom strip follow the whole window's height, frame included,
// not the client area under the menu.
TEST_F(MainAreasTest, CollectionListFollowsTheWindowHeight)
{
    Build(false, {"One", "Two", "Three", "Four"});
    auto* list = Control("ButtonGroupCollection");
    auto* group = Control<QGroupBox>("GroupBoxCollection");
    auto* bottomLine = Control("PanelBtLine");
    ASSERT_TRUE(list && group && bottomLine);
    ASSERT_EQ(list->findChildren<QPushButton*>().size(), 5);  // My Shelf and the four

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

}  // namespace
}  // namespace quillby
