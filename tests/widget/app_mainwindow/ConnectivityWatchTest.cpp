/*
 * Each test calls the watch's check slot directly against a fake probe whose connected flag it
 * flips. It then reads MainWindowState, whether the two menus are enabled, the foreground timer
 * and the signals the watch emits. In SetUp, connectionMissing clears the pretend download flag,
 * changed bumps a redraw count and checked appends each result to a log. The redraw count
 * therefore marks online changes, while the log records every check.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "app/mainwindow/ConnectivityWatch.h"
#include "app/state/MainWindowState.h"
#include "tests/support/FakeConnectivity.h"

namespace quillby {
namespace {

// The watch over a menu bar with the two menus that need the store, and a stand-in for the
// running book download that the watch's signal ends.
class ConnectivityWatchTest : public ::testing::Test {
protected:
    test::FakeConnectivity probe;
    MainWindowState state;
    QMenuBar bar;
    QMenu* account = bar.addMenu(QStringLiteral("Account"));
    QMenu* help = bar.addMenu(QStringLiteral("Help"));
    QTimer checkTimer;
    QTimer foreground;
    // Members are built in declaration order, so the watch must stay below the probe, state,
    // timers and menus it takes.
    ConnectivityWatch watch {probe, state, {checkTimer, &foreground, account, help}, nullptr};
    bool downloadRunning = false;
    int coverRedraws = 0;
    std::vector<bool> checks;

    void SetUp() override
    {
        checkTimer.setInterval(2000);
        foreground.setInterval(1000);
        QObject::connect(&watch, &ConnectivityWatch::connectionMissing, [this] { downloadRunning = false; });
        QObject::connect(&watch, &ConnectivityWatch::changed, [this] { ++coverRedraws; });
        QObject::connect(&watch, &ConnectivityWatch::checked, [this](bool online) { checks.push_back(online); });
    }
    bool MenusEnabled() const
    {
        // Both menus must agree, so one return value can stand for the pair.
        EXPECT_EQ(account->menuAction()->isEnabled(), help->menuAction()->isEnabled());
        return account->menuAction()->isEnabled();
    }
};

TEST_F(ConnectivityWatchTest, FirstCheckReportsAChangeEvenOnline)
{
    // Both flags start false, so the first online check draws the cover states once.
    watch.TimerCheckInternetTimer();
    EXPECT_TRUE(state.IsOnline);
    EXPECT_EQ(coverRedraws, 1);
    watch.TimerCheckInternetTimer();
    EXPECT_EQ(coverRedraws, 1);
    EXPECT_TRUE(MenusEnabled());
    EXPECT_TRUE(foreground.isActive());
    EXPECT_TRUE(checkTimer.isActive()) << "the timer is on again after the check";
    EXPECT_EQ(checks, (std::vector<bool> {true, true}));
}

TEST_F(ConnectivityWatchTest, GoingOfflineEndsTheDownloadAndComingBackRestoresTheMenus)
{
    watch.TimerCheckInternetTimer();
    downloadRunning = true;
    // Three ticks with another program in front make AwayTicks non-zero, so the offline check can
    // be seen resetting it.
    for (int tick = 0; tick < 3; ++tick)
        state.Foreground.Tick(ForegroundWatch::Front::Other);
    ASSERT_GT(state.Foreground.AwayTicks(), 0);

    probe.connected = false;
    watch.TimerCheckInternetTimer();
    EXPECT_FALSE(downloadRunning);
    EXPECT_FALSE(state.IsOnline);
    EXPECT_FALSE(MenusEnabled());
    EXPECT_FALSE(foreground.isActive());
    EXPECT_EQ(state.Foreground.AwayTicks(), 0);
    // The first online check gave one redraw and going offline gives the second; the repeated
    // offline check below adds none.
    EXPECT_EQ(coverRedraws, 2);
    watch.TimerCheckInternetTimer();
    EXPECT_EQ(coverRedraws, 2) << "one redraw per change";
    EXPECT_TRUE(checkTimer.isActive());

    probe.connected = true;
    watch.TimerCheckInternetTimer();
    EXPECT_TRUE(MenusEnabled());
    EXPECT_TRUE(foreground.isActive());
    EXPECT_TRUE(state.IsOnline);
    EXPECT_EQ(coverRedraws, 3);
    // Every check is logged, changed or not: online, offline twice, then online again.
    EXPECT_EQ(checks, (std::vector<bool> {true, false, false, true}));
}

// The probe is asked with the timer off: a check that runs long cannot be overtaken by the next.
TEST_F(ConnectivityWatchTest, TimerIsOffWhileTheProbeAnswers)
{
    class ObservingProbe : public IConnectivity {
    public:
        QTimer* timer = nullptr;
        // Starts true, so the expectation below also fails if the probe is never asked.
        bool timerWasActive = true;
        bool IsConnected() override
        {
            timerWasActive = timer->isActive();
            return false;
        }
    } observing;
    observing.timer = &checkTimer;
    // With null for the foreground timer and both menus, the check timer is the only thing the
    // watch can stop and restart.
    ConnectivityWatch watched {observing, state, {checkTimer, nullptr, nullptr, nullptr}, nullptr};
    checkTimer.start();
    watched.TimerCheckInternetTimer();
    EXPECT_FALSE(observing.timerWasActive);
    EXPECT_TRUE(checkTimer.isActive());
}

}  // namespace
}  // namespace quillby
