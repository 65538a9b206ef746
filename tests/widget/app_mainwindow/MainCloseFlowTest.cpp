/*
 * Checks MainCloseFlow against hooks that the fixture fakes: each hook records its call in
 * `events`, the fake dialog returns `answer`, and settings land in a map. Run's result says
 * whether the window may close. The tests cover cancelling, going back to the shelf, a full close
 * that writes settings, waits for registered background work and then raises the quit flag, a
 * close after logout, and a wait that is cut off when a task never ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "app/mainwindow/MainCloseFlow.h"

namespace quillby {
namespace {

// Each test gets fresh members, so the flags and records start empty and untouched by other tests.
class MainCloseFlowTest : public ::testing::Test {
protected:
    TGlobal global;
    MainWindowState state;
    BackgroundWork work;
    bool reader = false;
    bool epub = false;
    CloseChoice answer = CloseChoice::Close;
    std::vector<std::string> events;
    std::map<std::string, std::string> settings;
    int pumps = 0;
    bool windowEnabled = true;

    // The lambdas capture `this` and read the fields when called, so a test may change reader,
    // epub or answer after the hooks are built.
    MainCloseFlow::Hooks Hooks()
    {
        MainCloseFlow::Hooks h;
        h.readerVisible = [this] { return reader; };
        h.epubVisible = [this] { return epub; };
        h.askCloseDialog = [this] {
            events.push_back("ask");
            return answer;
        };
        h.closeEpubBook = [this] {
            epub = false;
            events.push_back("close-epub");
        };
        h.closePdfBook = [this] {
            reader = false;
            events.push_back("close-pdf");
        };
        h.setSetting = [this](const std::string& n, const std::string& v) { settings[n] = v; };
        // The fixed 3 shows up as the stored "nuv sort" value in the full-close test.
        h.sortIndex = [] { return 3; };
        h.saveReadingPosition = [this] { events.push_back("save-position"); };
        h.stopDownloads = [this] { events.push_back("stop-downloads"); };
        // The asserts here pin the order: the window is disabled before any waiting starts, and
        // QuitRequested is raised only after the wait ends.
        h.pumpEvents = [this](std::chrono::milliseconds) {
            ++pumps;
            // The quit flag must not be up while we still wait, and the window takes no input.
            EXPECT_FALSE(global.QuitRequested);
            EXPECT_FALSE(windowEnabled);
        };
        // Records the last state so tests can check whether the window ends enabled or disabled.
        h.setWindowEnabled = [this](bool enabled) { windowEnabled = enabled; };
        return h;
    }
};

TEST_F(MainCloseFlowTest, CancelAndBackToShelfKeepTheWindow)
{
    reader = true;
    // Cancel and None both leave the reader open and keep the window.
    for (CloseChoice choice : {CloseChoice::Cancel, CloseChoice::None}) {
        answer = choice;
        MainCloseFlow flow(global, state, work, Hooks());
        EXPECT_FALSE(flow.Run());
        EXPECT_TRUE(reader);
    }
    // BackToShelf closes the open PDF book, but Run still returns false. It writes no settings,
    // raises no quit, does not stop background work, and leaves the window enabled.
    answer = CloseChoice::BackToShelf;
    MainCloseFlow flow(global, state, work, Hooks());
    EXPECT_FALSE(flow.Run());
    EXPECT_FALSE(reader);
    EXPECT_TRUE(settings.empty());
    EXPECT_FALSE(global.QuitRequested);
    EXPECT_FALSE(state.StopBackgroundWork);
    EXPECT_TRUE(windowEnabled);
}

TEST_F(MainCloseFlowTest, CloseWritesSettingsWaitsForWorkThenRaisesQuit)
{
    reader = true;
    std::atomic<bool> broken {false};
    std::atomic<bool> done {false};
    std::thread task;
    // Judging by the asserts, the flow calls the second function to stop the task and polls the
    // third until it reports done.
    work.Register({"download",
                   [&] {
                       broken = true;
                       // `done` is set on another thread, so Run can only return after polling
                       // sees it. The thread is joined after Run because it is created inside the
                       // stop callback.
                       task = std::thread([&] { done = true; });
                   },
                   [&] { return done.load(); }});
    MainCloseFlow flow(global, state, work, Hooks());
    EXPECT_TRUE(flow.Run());
    task.join();
    EXPECT_TRUE(broken);
    EXPECT_TRUE(done);
    // No "close-pdf" appears even though the reader was open; a full close saves the position
    // instead.
    EXPECT_EQ(events, (std::vector<std::string> {"ask", "save-position", "stop-downloads"}));
    EXPECT_EQ(settings["nuv show tips"], "0");
    EXPECT_EQ(settings["nuv sort"], "3");
    EXPECT_TRUE(state.StopBackgroundWork);
    EXPECT_TRUE(global.QuitRequested);
}

// With ReloginNeeded set, no dialog is asked. The EPUB is closed and marked, and both flags are
// cleared, so the program does not quit.
TEST_F(MainCloseFlowTest, AfterLogoutNoDialogAndNoQuit)
{
    epub = true;
    global.ReloginNeeded = true;
    global.QuitRequested = true;
    MainCloseFlow flow(global, state, work, Hooks());
    EXPECT_TRUE(flow.Run());
    EXPECT_EQ(events, (std::vector<std::string> {"close-epub", "stop-downloads"}));
    EXPECT_TRUE(state.EpubClosedOnExit);
    EXPECT_FALSE(global.ReloginNeeded);
    EXPECT_FALSE(global.QuitRequested);
}

TEST_F(MainCloseFlowTest, WaitIsBoundedForATaskThatNeverEnds)
{
    // This task has no stop function and never reports done.
    work.Register({"stuck", nullptr, [] { return false; }});
    // The last argument bounds the wait at 50 ms. Run then gives up, still returns true, and
    // raises quit with the window left disabled.
    MainCloseFlow flow(global, state, work, Hooks(), std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(flow.Run());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_GT(pumps, 0);
    EXPECT_FALSE(windowEnabled);
    EXPECT_TRUE(global.QuitRequested);
}

}  // namespace
}  // namespace quillby
