#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/ws/CancelToken.h"

namespace quillby {

// One task on the pool as its starter sees it: the task's own cancel token, and whether the
// task has ended (its work returned, or it was dropped before it started).
class TaskHandle {
public:
    void Cancel() { token_.Cancel(); }
    bool IsCancelled() const { return token_.IsCancelled(); }
    const CancelToken& Token() const { return token_; }

    bool Finished() const;
    // Blocks until the task has ended. Teardown and tests only: the UI thread waits for tasks by
    // running its event loop instead.
    void Wait() const;

private:
    friend class TaskPool;
    void MarkFinished();

    CancelToken token_;
    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;
    bool finished_ = false;
};

// Up to a fixed number of worker threads that run submitted work in order of submission. A worker
// starts when work arrives that no idle worker can take, so a program that has not asked for
// background work yet pays nothing for its threads; started workers stay. Idle workers wait on a
// condition variable; nothing polls. The destructor cancels every task, drops those that have not
// started, and joins the threads.
class TaskPool {
public:
    // The work gets its task's token and should return soon after it is cancelled.
    using Work = std::function<void(const CancelToken&)>;

    explicit TaskPool(size_t threadCount);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // Queues `work`; an exception it throws is swallowed. After the pool began to stop, the work
    // is dropped and the handle comes back cancelled and finished.
    std::shared_ptr<TaskHandle> Submit(Work work);
    // The same with a handle the caller made beforehand (so it can file the handle away before
    // the work can possibly end).
    void Submit(std::shared_ptr<TaskHandle> handle, Work work);

    // The most tasks that run at once.
    size_t ThreadCount() const { return capacity_; }

    // The program's pool: every task that may run at once has a thread of its own, so a
    // dispatcher never waits for a free thread while its slots wait for it.
    static constexpr size_t kCoverDispatcher = 1;
    static constexpr size_t kCoverSlots = 10;
    static constexpr size_t kBookDownload = 1;
    static constexpr size_t kVersionPoll = 1;
    static constexpr size_t kPositionReports = 1;
    static constexpr size_t kUpdateCheck = 1;
    static constexpr size_t kUpdateDownload = 1;
    static constexpr size_t kBookOpening = 1;  // a book still packed, unpacked as it opens
    static constexpr size_t kProgramThreads = kCoverDispatcher + kCoverSlots + kBookDownload + kVersionPoll +
        kPositionReports + kUpdateCheck + kUpdateDownload + kBookOpening;

private:
    struct Queued {
        std::shared_ptr<TaskHandle> handle;
        Work work;
    };

    void RunWorker();

    const size_t capacity_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Queued> queue_;
    std::vector<std::shared_ptr<TaskHandle>> running_;  // cancelled when the pool stops
    bool stopping_ = false;
    size_t idle_ = 0;  // workers waiting for work
    std::vector<std::thread> threads_;  // grows under the mutex until the pool stops
};

}  // namespace quillby
