/*
 * Passes calls from worker threads to the user-interface thread: Post queues under the mutex and
 * wakes, and Drain pops each call and runs it outside the lock.
 */
#include "engines/textures/UiHandOver.h"

namespace quillby {

UiHandOver::UiHandOver(std::function<void()> wake) : wake_(std::move(wake))
{ }

void UiHandOver::SetWake(std::function<void()> wake)
{
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

void UiHandOver::Post(std::function<void()> call)
{
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        const bool wasEmpty = calls_.empty();
        calls_.push_back(std::move(call));
        // Only a post into an empty queue wakes; Drain runs until the queue is empty, so later
        // posts run in that same drain.
        if (wasEmpty)
            wake = wake_;
    }
    posted_.notify_all();
    if (wake)
        wake();
}

int UiHandOver::Drain()
{
    int ran = 0;
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(mutex_);
            if (calls_.empty())
                return ran;
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        // Run unlocked, so the call may itself Post.
        call();
        ++ran;
    }
}

int UiHandOver::WaitAndDrain(std::chrono::milliseconds timeout)
{
    {
        std::unique_lock lock(mutex_);
        posted_.wait_for(lock, timeout, [&] { return !calls_.empty(); });
    }
    return Drain();
}

void UiHandOver::Clear()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

}  // namespace quillby
