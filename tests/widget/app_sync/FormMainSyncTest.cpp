/*
 * Builds a real TFormMain over fake services, then wires MainAreas to a store that returns empty
 * replies and a sign-out that does nothing. The tests find the window's children by object name
 * and check that the Sync button, the "Sync1" menu action and SetUpShelf act through the named
 * single-shot timers rather than doing the work at once.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTimer>

#include "app/mainwindow/FormMain.h"
#include "app/startup/MainAreas.h"
#include "app/sync/SyncArea.h"
#include "core/tasks/TaskPool.h"
#include "core/ws/DeployedStoreClient.h"
#include "tests/support/FakeConnectivity.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

using namespace test;

class SilentStore final : public ISyncStore {
public:
    std::string SyncMyBooks(const std::string&, const std::string&, const CancelToken*, bool*) override { return ""; }
    std::string IsMyBooksValid(const std::string&, const CancelToken*) override { return ""; }
};

class NoSignOut final : public ISignOut {
public:
    void SignOut() override { }
};

// The window hands its timers and the shelf's Sync button to the area.
class FormMainSyncTest : public ::testing::Test {
protected:
    // The sync services are attached before Wire, so they are already in place when the area is
    // hooked to the window's controls.
    FormMainSyncTest()
    {
        areas.AttachSync({.store = store, .signOut = signOut});
        areas.Wire();
    }
    // Looks the child up by object name; the result is null when no child of that type has the
    // name.
    template <typename T = QWidget>
    T* Child(const char* name)
    {
        return form.findChild<T*>(QString::fromLatin1(name));
    }

    FakeLanguage language;
    FakeSettings settings;
    FakeUserRow users;
    FakeMessages messages;
    test::FakeConnectivity connectivity {false};
    TGlobal global;
    SilentStore store;
    TaskPool pool {1};
    NoSignOut signOut;
    DeployedStoreClient storeClient {global, DeploymentSettings {}};
    // Declared after the fakes it borrows and before areas, which is built over this window.
    TFormMain form {TFormMain::Services {language, settings, users, messages, connectivity}, global};
    MainAreas areas {form, {language, settings, users, messages, connectivity, global, pool, storeClient, "unused.db"}};
};

// While offline, the click shows one message starting with the offline text and leaves the sync
// timer idle. Once IsOnline is set, the click starts that timer as a single shot.
TEST_F(FormMainSyncTest, SyncButtonGoesThroughTheTimerOnlyWhileOnline)
{
    auto* button = Child<QPushButton>("ButtonSync");
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(messages.shown.size(), 1U);
    // rfind with position 0 equals 0 only when the text starts with the given prefix.
    EXPECT_EQ(messages.shown[0].rfind("Internet connection appear to be offline.\r", 0), 0U);
    EXPECT_FALSE(Child<QTimer>("TimerSyncMyBook")->isActive());

    form.State().IsOnline = true;
    button->click();
    EXPECT_TRUE(Child<QTimer>("TimerSyncMyBook")->isActive());
    EXPECT_TRUE(Child<QTimer>("TimerSyncMyBook")->isSingleShot());
}

TEST_F(FormMainSyncTest, MyBooksSyncItemArmsTheSyncTimer)
{
    auto* item = Child<QAction>("Sync1");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(Child<QTimer>("TimerSyncMyBook")->isActive());
    item->trigger();
    EXPECT_TRUE(Child<QTimer>("TimerSyncMyBook")->isActive());
}

// SetUpShelf starts the foreground watch timer as a single shot; before that it is idle.
TEST_F(FormMainSyncTest, ShelfSetUpStartsTheForegroundWatch)
{
    EXPECT_FALSE(Child<QTimer>("TimerGetForeground")->isActive());
    form.SetUpShelf();
    EXPECT_TRUE(Child<QTimer>("TimerGetForeground")->isActive());
    EXPECT_TRUE(Child<QTimer>("TimerGetForeground")->isSingleShot());
}

}  // namespace
}  // namespace quillby
