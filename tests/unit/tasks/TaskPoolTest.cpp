/*
 * Tests TaskPool: threads start only when work arrives, each task has its own CancelToken, tasks
 * beyond the thread count run in order, a throwing task leaves its worker running, and destroying
 * the pool cancels running tasks, drops queued ones and joins. Arrivals lets the test thread wait,
 * with a time limit, until a number of tasks have started, and Gate holds tasks inside the pool so
 * that several occupy threads at once. RunUntilCancelled behaves like a transfer that ends only
 * when its token is cancelled.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/tasks/TaskPool.h"
#include "tests/support/Gate.h"

namespace quillby {
namespace {

using namespace std::chrono_literals;
using test::Gate;

// Counts arrivals; the test waits for a number of them (bounded, so a fault fails instead of hanging).
class Arrivals {
public:
    // The count changes under the lock, and waiters are notified after the lock is released.
    void Arrive()
    {
        {
            std::lock_guard lock(mutex_);
            ++count_;
        }
        changed_.notify_all();
    }
    // True once count_ reaches count, false if limit passes first; the predicate also covers
    // spurious wakeups.
    bool WaitFor(int count, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return count_ >= count; });
    }
    int Count()
    {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// What a transfer does: it notices its cancel flag within a short time, as curl's progress
// callback does.
void RunUntilCancelled(const CancelToken& token)
{
    while (!token.IsCancelled())
        std::this_thread::sleep_for(1ms);
}

TEST(TaskPool, TheProgramsSizeLetsTheCoverDispatcherRunAllItsSlotsAtOnce)
{
    // The dispatcher waits for its ten slots, and the download, the poll, a report, the update
    // check, the update download and a book's unpacking as it opens run beside them; every one of
    // them must have its thread, or the dispatcher waits on itself.
    TaskPool pool(TaskPool::kProgramThreads);
    // 17 threads: the dispatcher, its ten slots and six other tasks, all held by release, must run
    // at the same time.
    ASSERT_EQ(pool.ThreadCount(), 17u);
    Gate release;
    Arrivals started;
    std::mutex idsMutex;
    std::set<std::thread::id> ids;
    auto busy = [&](const CancelToken&) {
        {
            std::lock_guard lock(idsMutex);
            ids.insert(std::this_thread::get_id());
        }
        started.Arrive();
        release.Wait();
    };
    // The dispatcher submits its slots from a pool thread, runs busy itself and then waits for
    // them; with 16 threads one slot would queue behind tasks that wait on release, and started
    // would stop at 16 until the wait times out.
    auto dispatcher = pool.Submit([&](const CancelToken&) {
        std::vector<std::shared_ptr<TaskHandle>> slots;
        for (size_t i = 0; i < TaskPool::kCoverSlots; ++i)
            slots.push_back(pool.Submit(busy));
        busy(CancelToken());
        for (const auto& slot : slots)
            slot->Wait();
    });
    std::vector<std::shared_ptr<TaskHandle>> others;
    for (int i = 0; i < 6; ++i)  // download, poll, report, update check, update download, unpacking
        others.push_back(pool.Submit(busy));

    ASSERT_TRUE(started.WaitFor(17)) << "only " << started.Count() << " ran at once";
    // Seventeen distinct threads took part, none of them the test's own.
    EXPECT_EQ(ids.size(), 17u);
    EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);
    release.Open();
    dispatcher->Wait();
    for (const auto& other : others)
        other->Wait();
    EXPECT_TRUE(dispatcher->Finished());
}

// Threads of this process, as the system lists them.
long ProcessThreads()
{
    // Counts the entries in /proc/self/task, one for each thread, so this test needs a /proc file
    // system.
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return std::distance(begin(tasks), end(tasks));
}

TEST(TaskPool, ThreadsStartWhenWorkArrivesAndOneAfterAnotherShareAThread)
{
    const long before = ProcessThreads();
    TaskPool pool(TaskPool::kProgramThreads);
    EXPECT_EQ(ProcessThreads(), before) << "a program that has not asked for background work starts no thread";

    // Five tasks, each waited for before the next is submitted, run on a single started thread:
    // the count rises by one.
    for (int i = 0; i < 5; ++i)
        pool.Submit([](const CancelToken&) {})->Wait();
    EXPECT_EQ(ProcessThreads(), before + 1);

    Gate release;
    Arrivals started;
    std::vector<std::shared_ptr<TaskHandle>> busy;
    for (int i = 0; i < 3; ++i) {
        busy.push_back(pool.Submit([&](const CancelToken&) {
            started.Arrive();
            release.Wait();
        }));
    }
    ASSERT_TRUE(started.WaitFor(3)) << "only " << started.Count() << " ran at once";
    // Three tasks held at once need three threads, and the thread started earlier is one of them.
    EXPECT_EQ(ProcessThreads(), before + 3);
    release.Open();
    for (const auto& task : busy)
        task->Wait();
}

TEST(TaskPool, EachTaskHasItsOwnTokenAndEndsWhenItIsCancelled)
{
    TaskPool pool(2);
    Arrivals started;
    std::atomic<bool> secondSawCancel {false};
    Gate secondMayEnd;
    auto first = pool.Submit([&](const CancelToken& token) {
        started.Arrive();
        RunUntilCancelled(token);
    });
    auto second = pool.Submit([&](const CancelToken& token) {
        started.Arrive();
        secondMayEnd.Wait();
        secondSawCancel = token.IsCancelled();
    });
    ASSERT_TRUE(started.WaitFor(2));
    // The two tokens are distinct objects.
    EXPECT_NE(&first->Token(), &second->Token());

    // Cancelling the first task leaves the second's token unset and the second still running.
    first->Cancel();
    first->Wait();
    EXPECT_TRUE(first->IsCancelled());
    EXPECT_FALSE(second->IsCancelled());
    EXPECT_FALSE(second->Finished());
    secondMayEnd.Open();
    second->Wait();
    EXPECT_FALSE(secondSawCancel);
}

TEST(TaskPool, TasksBeyondTheThreadsWaitTheirTurnInOrder)
{
    TaskPool pool(1);
    Gate release;
    std::mutex orderMutex;
    std::vector<int> order;
    std::vector<std::shared_ptr<TaskHandle>> handles;
    // The only thread is held, so tasks 1 to 5 queue behind it and the last one cannot have
    // finished before release opens.
    handles.push_back(pool.Submit([&](const CancelToken&) { release.Wait(); }));
    for (int i = 1; i <= 5; ++i) {
        handles.push_back(pool.Submit([&, i](const CancelToken&) {
            std::lock_guard lock(orderMutex);
            order.push_back(i);
        }));
    }
    EXPECT_FALSE(handles.back()->Finished());
    release.Open();
    handles.back()->Wait();
    EXPECT_EQ(order, (std::vector<int> {1, 2, 3, 4, 5}));
}

TEST(TaskPool, AFailingTaskDoesNotStopItsWorker)
{
    TaskPool pool(1);
    // One task throws a std::exception and one throws a plain int; both handles still finish, and
    // the next task runs on the same single worker.
    auto failing = pool.Submit([](const CancelToken&) { throw std::runtime_error("broken"); });
    auto unknown = pool.Submit([](const CancelToken&) { throw 42; });
    std::atomic<bool> ran {false};
    auto next = pool.Submit([&](const CancelToken&) { ran = true; });
    next->Wait();
    EXPECT_TRUE(failing->Finished());
    EXPECT_TRUE(unknown->Finished());
    EXPECT_TRUE(ran);
}

TEST(TaskPool, StoppingCancelsRunningTasksDropsQueuedOnesAndJoins)
{
    Arrivals started;
    std::atomic<bool> queuedRan {false};
    std::shared_ptr<TaskHandle> running;
    std::shared_ptr<TaskHandle> queued;
    // After the reset only the queued lambda holds the int, so heldWeak expires only if destroying
    // the pool also destroys the dropped task.
    auto held = std::make_shared<int>(7);  // what the dropped work holds is released
    std::weak_ptr<int> heldWeak = held;
    {
        TaskPool pool(1);
        running = pool.Submit([&](const CancelToken& token) {
            started.Arrive();
            RunUntilCancelled(token);
        });
        queued = pool.Submit([&, held](const CancelToken&) { queuedRan = true; });
        held.reset();
        ASSERT_TRUE(started.WaitFor(1));
    }
    // Leaving the block destroyed the pool: the running task saw its cancel and finished, and the
    // queued one was marked cancelled and finished without running.
    EXPECT_TRUE(running->Finished());
    EXPECT_TRUE(running->IsCancelled());
    EXPECT_TRUE(queued->Finished());
    EXPECT_TRUE(queued->IsCancelled());
    EXPECT_FALSE(queuedRan);
    EXPECT_TRUE(heldWeak.expired());
}

TEST(TaskPool, WorkSubmittedWhileThePoolStopsIsDropped)
{
    Arrivals started;
    std::shared_ptr<TaskHandle> late;
    std::atomic<bool> lateRan {false};
    {
        TaskPool pool(1);
        pool.Submit([&](const CancelToken& token) {
            started.Arrive();
            RunUntilCancelled(token);  // the pool is stopping now
            // Submitted from the pool's own worker after the pool has begun stopping.
            late = pool.Submit([&](const CancelToken&) { lateRan = true; });
        });
        ASSERT_TRUE(started.WaitFor(1));
    }  // joined: `late` is set
    // The destructor joined the worker, so late was assigned before this line runs.
    ASSERT_TRUE(late);
    EXPECT_TRUE(late->Finished());
    EXPECT_TRUE(late->IsCancelled());
    EXPECT_FALSE(lateRan);
}

}  // namespace
}  // namespace quillby
