/*
 * Tests that UiTasks runs work on a pool thread and delivers its result to a receiver on the UI
 * thread only through the event loop, and that cancelled or orphaned results never arrive. The
 * fixture owns a three-thread TaskPool, the UiTasks over it and a receiver. The close tests also
 * register the tasks with a BackgroundWork, so that MainCloseFlow cancels them and waits for them.
 * Gates order the steps between the test thread and the workers, and PumpUntil runs the event loop
 * so that queued hand-overs can run.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/mainwindow/MainCloseFlow.h"
#include "app/tasks/BackgroundWork.h"
#include "app/tasks/UiTasks.h"
#include "tests/support/Gate.h"

namespace quillby {
namespace {

using namespace std::chrono_literals;
using test::Gate;

// The event loop as the main window runs it while it waits: hand-overs run, clicks wait.
void PumpEvents(std::chrono::milliseconds limit)
{
    QEventLoop loop;
    // The single-shot timer ends the nested loop after the limit, so each call pumps for a bounded
    // slice even when no events come.
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Polls the condition between 10 ms pumps and returns false at the deadline, so a broken hand-over
// fails an ASSERT instead of hanging the test; with the default 10 s that is at most about a
// thousand slices.
template <typename Condition>
bool PumpUntil(Condition condition, std::chrono::milliseconds limit = 10s)
{
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        PumpEvents(10ms);
    }
    return true;
}

// A transfer notices its cancel flag within a short time, as curl's progress callback does.
void RunUntilCancelled(const CancelToken& token)
{
    // Polls every millisecond and returns only once the token reports a cancel, so a task built on
    // it ends only through a cancel.
    while (!token.IsCancelled())
        std::this_thread::sleep_for(1ms);
}

class UiTasksTest : public ::testing::Test {
protected:
    // Three threads let the three tasks of the results test block on the same gate at once.
    TaskPool pool {3};
    // Held by pointer so a test can destroy the tasks' owner part-way through and check what that
    // does to running work.
    std::unique_ptr<UiTasks> tasks = std::make_unique<UiTasks>(pool);
    QObject receiver;
};

TEST_F(UiTasksTest, WorkRunsOnThePoolAndItsResultArrivesOnTheUiThreadThroughTheEventLoop)
{
    std::thread::id workThread;
    QThread* deliveredOn = nullptr;
    std::string result;
    auto handle = tasks->Run(
        &receiver,
        [&](const CancelToken&) {
            workThread = std::this_thread::get_id();
            return std::string("reply");
        },
        [&](std::string value) {
            result = std::move(value);
            deliveredOn = QThread::currentThread();
        });

    // Wait returns when the work ends, before its hand-over; no event has run yet, so the result
    // must still be empty here.
    handle->Wait();
    EXPECT_TRUE(result.empty()) << "delivered without the event loop";
    EXPECT_FALSE(tasks->Idle()) << "a task counts as running until its result is handed over";
    // Only pumping the event loop lets the queued hand-over run.
    ASSERT_TRUE(PumpUntil([&] { return !result.empty(); }));
    EXPECT_EQ(result, "reply");
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
    EXPECT_TRUE(tasks->Idle());
}

class CloseWhileTasksRun : public UiTasksTest {
protected:
    TGlobal global;
    MainWindowState state;
    BackgroundWork work;

    // Every hook is stubbed so the close asks no question, chooses Close and touches no book;
    // pumpEvents is real, so queued hand-overs can run while the close waits.
    MainCloseFlow::Hooks Hooks()
    {
        MainCloseFlow::Hooks h;
        h.readerVisible = [] { return false; };
        h.epubVisible = [] { return false; };
        h.askCloseDialog = [] { return CloseChoice::Close; };
        h.closeEpubBook = [] {};
        h.closePdfBook = [] {};
        h.setSetting = [](const std::string&, const std::string&) {};
        h.sortIndex = [] { return 0; };
        h.saveReadingPosition = [] {};
        h.stopDownloads = [] {};
        h.pumpEvents = PumpEvents;
        return h;
    }
};

TEST_F(CloseWhileTasksRun, TheCloseCancelsEveryTaskAndWaitsForItsEndAndItsHandOver)
{
    // Registering puts these tasks under the BackgroundWork that the close flow cancels and waits
    // for.
    tasks->RegisterWith(work, "transfers");
    Gate started;
    std::atomic<bool> transferEnded {false};
    int delivered = 0;
    auto transfer = tasks->Run(
        &receiver,
        [&](const CancelToken& token) {
            started.Open();
            RunUntilCancelled(token);
            transferEnded = true;
            return 1;
        },
        [&](int) { ++delivered; });
    // Its work is over, its hand-over still queued when the close begins.
    auto answered = tasks->Run(
        &receiver, [](const CancelToken&) { return 2; }, [&](int) { ++delivered; });
    // This task's work has ended, but its hand-over stays queued because no event has run since.
    answered->Wait();
    // The close must begin while the transfer is inside its work, not before it starts.
    ASSERT_TRUE(started.WaitFor(10s));
    EXPECT_FALSE(work.AllFinished());

    // Ten seconds bounds the close's wait; the transfer ends well within it once it is cancelled.
    MainCloseFlow flow(global, state, work, Hooks(), 10s);
    EXPECT_TRUE(flow.Run());

    EXPECT_TRUE(transferEnded);
    EXPECT_TRUE(transfer->IsCancelled());
    EXPECT_TRUE(answered->IsCancelled());
    EXPECT_TRUE(tasks->Idle());
    EXPECT_TRUE(work.AllFinished());
    // Both results are dropped: the transfer's because it was cancelled, and answered's, although
    // it was already queued, because the close cancelled it too.
    EXPECT_EQ(delivered, 0) << "a cancelled task's result reached the window";
    EXPECT_TRUE(global.QuitRequested);
}

TEST_F(CloseWhileTasksRun, TheWaitForATaskThatIgnoresItsCancelIsBounded)
{
    tasks->RegisterWith(work, "stuck");
    Gate started;
    Gate release;
    bool delivered = false;
    // The handle is thrown away; the tasks object still tracks the task, so the close waits for
    // it.
    tasks->Run(
        &receiver,
        [&](const CancelToken&) {
            started.Open();
            release.Wait();
            return 0;
        },
        [&](int) { delivered = true; });
    // Cancelled before it starts, a task would not run at all.
    ASSERT_TRUE(started.WaitFor(10s));

    // A 100 ms limit: the stuck task outlives it, yet the flow still returns and requests quit.
    MainCloseFlow flow(global, state, work, Hooks(), 100ms);
    EXPECT_TRUE(flow.Run());
    EXPECT_FALSE(work.AllFinished());
    EXPECT_TRUE(global.QuitRequested);

    // Once released, the task ends after the close; its hand-over must still be dropped, and only
    // then do the tasks become idle.
    release.Open();
    ASSERT_TRUE(PumpUntil([&] { return tasks->Idle(); }));
    EXPECT_FALSE(delivered);
}

TEST_F(UiTasksTest, ResultsOfCancelledTasksAndOfReceiversThatAreGoneAreDropped)
{
    BackgroundWork work;
    tasks->RegisterWith(work, "tasks");
    Gate release;
    int delivered = 0;
    auto waitThenAnswer = [&](const CancelToken&) {
        release.Wait();
        return 1;
    };
    auto count = [&](int) { ++delivered; };

    // One task is cancelled, one loses its receiver and one is kept; all three block on the same
    // gate until release.
    auto cancelled = tasks->Run(&receiver, waitThenAnswer, count);
    auto* shortLived = new QObject;
    tasks->Run(shortLived, waitThenAnswer, count);
    auto kept = tasks->Run(&receiver, waitThenAnswer, count);
    cancelled->Cancel();
    delete shortLived;
    release.Open();
    ASSERT_TRUE(PumpUntil([&] { return tasks->Idle(); }));
    // Only the kept task's result arrives: the cancel drops one and the deleted receiver drops the
    // other.
    EXPECT_EQ(delivered, 1);
    EXPECT_FALSE(kept->IsCancelled());

    // Destroying the tasks' owner cancels what runs and waits for it; nothing arrives later, and
    // the close no longer waits for tasks that cannot end.
    Gate started;
    auto orphan = tasks->Run(
        &receiver,
        [&](const CancelToken& token) {
            started.Open();
            RunUntilCancelled(token);
            return 1;
        },
        count);
    ASSERT_TRUE(started.WaitFor(10s));
    // Destroying UiTasks cancels the orphan and waits for it, so it has already finished when the
    // next line runs.
    tasks.reset();
    EXPECT_TRUE(orphan->Finished());
    EXPECT_TRUE(orphan->IsCancelled());
    // Gives any stray hand-over a chance to run; the count must stay at one.
    PumpEvents(20ms);
    EXPECT_EQ(delivered, 1);
    // Tasks whose owner is gone no longer keep the BackgroundWork from finishing.
    EXPECT_TRUE(work.AllFinished());
}

}  // namespace
}  // namespace quillby
