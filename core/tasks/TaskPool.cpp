#include "core/tasks/TaskPool.h"

#include <algorithm>
#include <exception>

#include "core/util/DebugLog.h"

namespace quillby {

bool TaskHandle::Finished() const
{
    std::lock_guard lock(mutex_);
    return finished_;
}

void TaskHandle::Wait() const
{
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return finished_; });
}

void TaskHandle::MarkFinished()
{
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    ended_.notify_all();
}

TaskPool::TaskPool(size_t threadCount) : capacity_(threadCount)
{
    threads_.reserve(threadCount);
}

TaskPool::~TaskPool()
{
    std::deque<Queued> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(queue_);
        for (const auto& handle : running_)
            handle->Cancel();
    }
    wake_.notify_all();
    for (Queued& task : dropped) {
        task.handle->Cancel();
        task.work = nullptr;  // what the work holds goes before anyone learns it ended
        task.handle->MarkFinished();
    }
    for (std::thread& thread : threads_)
        thread.join();
}

std::shared_ptr<TaskHandle> TaskPool::Submit(Work work)
{
    auto handle = std::make_shared<TaskHandle>();
    Submit(handle, std::move(work));
    return handle;
}

void TaskPool::Submit(std::shared_ptr<TaskHandle> handle, Work work)
{
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            // A worker woken but not yet running still counts as idle, so every queued task
            // beyond the idle workers gets a thread of its own while there are threads left.
            if (queue_.size() + 1 > idle_ && threads_.size() < capacity_)
                threads_.emplace_back([this] { RunWorker(); });
            queue_.push_back({handle, std::move(work)});
            wake_.notify_one();
            return;
        }
    }
    handle->Cancel();
    work = nullptr;
    handle->MarkFinished();
}

void TaskPool::RunWorker()
{
    std::unique_lock lock(mutex_);
    ++idle_;
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        if (queue_.empty())
            return;  // stopping, and nothing left that was not dropped
        Queued task = std::move(queue_.front());
        queue_.pop_front();
        running_.push_back(task.handle);
        if (stopping_)
            task.handle->Cancel();
        lock.unlock();
        try {
            task.work(task.handle->Token());
        } catch (const std::exception& e) {
            DebugLog(std::string("A background task failed: ") + e.what());
        } catch (...) {
            DebugLog("A background task failed");
        }
        task.work = nullptr;
        lock.lock();
        running_.erase(std::find(running_.begin(), running_.end(), task.handle));
        // Idle before anyone learns the task ended, so that work submitted then takes this thread.
        ++idle_;
        lock.unlock();
        task.handle->MarkFinished();
        lock.lock();
    }
}

}  // namespace quillby
