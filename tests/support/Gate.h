#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quillby::test {

// A gate threads wait at until the test opens it, so work stays where a test can see it.
class Gate {
public:
    void Wait()
    {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }
    // False when the gate stayed shut for `limit`: a fault fails the test instead of hanging it.
    bool WaitFor(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        return opened_.wait_for(lock, limit, [this] { return open_; });
    }
    void Open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

}  // namespace quillby::test
