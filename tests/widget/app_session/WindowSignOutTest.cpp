/*
 * Tests that signing out of a signed-in main window stops its task timers, empties the book list
 * and the search, resets the stored user row, hides and disables the window and clears the
 * provider token. The fixture builds the window, its areas and the services in member order, with
 * a store that answers at once. Each test registers background work with the window's work
 * registry and checks how the wait for that work ends before the window closes.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>
#include <atomic>

#include "app/mainwindow/FormMain.h"
#include "app/session/Logout.h"
#include "app/session/SignOutAreas.h"
#include "app/shelf/ShelfSearchBox.h"
#include "app/startup/MainAreas.h"
#include "app/tasks/UiTasks.h"
#include "core/tasks/TaskPool.h"
#include "core/ws/DeployedStoreClient.h"
#include "tests/support/FakeConnectivity.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

using namespace test;

// Calls the answer callback synchronously with Done, so Logout never has to wait for a reply from
// the store.
class AnsweringStore final : public ILogoutStore {
public:
    void UserLogout(const std::string&, std::function<void(LogoutAnswer)> answered) override
    {
        answered(LogoutAnswer::Done);
    }
};

// Object names of the window's task timers: the fixture starts each one and ExpectSignedOut
// requires each one to be stopped.
const char* const kTaskTimers[] = {"TimerSyncMyBook", "TimerDownloadBook", "TimerGetThumbnail", "TimerGetForeground",
                                   "TimerCheckBookValid"};

// A signed-in main window with its timers running, a book list and a search typed.
class WindowSignOutTest : public ::testing::Test {
protected:
    WindowSignOutTest()
    {
        global.CurrentUser = std::make_unique<TUser>();
        global.CurrentUser->Token = "tok";
        // Values the sign-out must overwrite: ExpectSignedOut expects "No Token", an empty user
        // name and a version of "0".
        users.columns = {{"enc_token", "ENC:tok"}, {"user_name", "dara"}, {"mybooks_version", "9"}};
        for (const char* name : kTaskTimers)
            Timer(name)->start();
        form.State().BookList.resize(3);
        auto* box = form.findChild<ShelfSearchBox*>(QStringLiteral("EditSearchShelf"));
        // Entering the box first takes it out of its placeholder state, so the text set next
        // counts as a typed search.
        box->EditSearchShelfEnter();
        box->setText(QStringLiteral("typed"));
        form.show();
    }

    QTimer* Timer(const char* name) { return form.findChild<QTimer*>(QLatin1String(name)); }

    void ExpectSignedOut()
    {
        for (const char* name : kTaskTimers)
            EXPECT_FALSE(Timer(name)->isActive()) << name;
        EXPECT_TRUE(form.State().BookList.empty());
        EXPECT_EQ(form.findChild<ShelfSearchBox*>(QStringLiteral("EditSearchShelf"))->SearchText(), "");
        EXPECT_EQ(users.Get("enc_token"), "No Token");
        EXPECT_EQ(users.Get("mybooks_version"), "0");
        EXPECT_EQ(users.Get("user_name"), "");
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.isEnabled());
        EXPECT_FALSE(global.QuitRequested);
        EXPECT_EQ(facebookToken, "");
    }

    FakeLanguage language;
    FakeSettings settings;
    FakeUserRow users;
    FakeMessages messages;
    test::FakeConnectivity connectivity {false};
    TGlobal global;
    TaskPool pool {2};
    DeployedStoreClient storeClient {global, DeploymentSettings {}};
    // Members are built in declaration order, so the form is constructed after global and the
    // fakes it references, and mainAreas after the form; reordering these members would hand out
    // references to objects not yet built.
    TFormMain form {TFormMain::Services {language, settings, users, messages, connectivity}, global};
    MainAreas mainAreas {form,
                         {language, settings, users, messages, connectivity, global, pool, storeClient, "unused.db"}};
    ISignOutAreas& areas = mainAreas.SignOutAreas();
    AnsweringStore store;
    std::string facebookToken = "provider";
    bool handedOver = false;
};

// The wait lets hand-overs run, and gives up on work that never ends, closing all the same.
TEST_F(WindowSignOutTest, LogoutWaitsByRunningTheEventLoopWithinItsBound)
{
    // The first callable queues a zero-delay single shot on the form, and the second reports done
    // only once that shot has run, so the wait finishes only if it spins the event loop.
    form.Work().Register({"hand-over", [this] { QTimer::singleShot(0, &form, [this] { handedOver = true; }); },
                          [this] { return handedOver; }});
    Logout logout({store, users, global, areas, messages, facebookToken}, std::chrono::milliseconds(20000));
    QSignalSpy closed(&form, &TFormMain::Closed);
    logout.Run();
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(closed.count(), 1);
    ExpectSignedOut();
}

TEST_F(WindowSignOutTest, StuckWorkEndsTheWaitAtItsBound)
{
    // This work has no start callable and a done check that never turns true, so the wait must
    // return false once its 200 ms bound passes.
    form.Work().Register({"stuck", nullptr, [] { return false; }});
    EXPECT_FALSE(areas.WaitForBackgroundWork(std::chrono::milliseconds(200)));
}

// The synchronisation asks for the sign-out from inside its task's hand-over; the window must not
// wait for that very hand-over until the bound runs out.
TEST_F(WindowSignOutTest, RejectedTokenFromAHandOverClosesWithoutWaitingForItself)
{
    UiTasks tasks(pool, &form);
    // Registers the pool's tasks under "sync", so the window's wait for background work includes
    // them.
    tasks.RegisterWith(form.Work(), "sync");
    Logout logout({store, users, global, areas, messages, facebookToken}, std::chrono::milliseconds(60000));
    QSignalSpy closed(&form, &TFormMain::Closed);
    const auto started = std::chrono::steady_clock::now();
    // The task body returns 0 at once; the completion runs on the form and calls SignOut from
    // inside the very hand-over that the wait would otherwise count as unfinished.
    tasks.Run(
        &form, [](const CancelToken&) { return 0; }, [&logout](int) { logout.SignOut(); });
    ASSERT_TRUE(closed.wait(20000));
    // Closing well inside 20 s, against a 60 s bound, shows that the wait did not include the
    // hand-over that asked for the sign-out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    ExpectSignedOut();
}

}  // namespace
}  // namespace quillby
