#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace quillby {

// Calls handed from a worker thread to the user-interface thread. The calls and their data pass
// through this object's own mutex; `wake` only tells the user-interface thread to drain (the
// program posts a queued Qt call; tests drain by hand).
class UiHandOver {
public:
    explicit UiHandOver(std::function<void()> wake = {});

    void SetWake(std::function<void()> wake);
    // Any thread: queue a call and wake the user-interface thread.
    void Post(std::function<void()> call);
    // User-interface thread: run every queued call in order (also those queued meanwhile).
    // Returns how many ran.
    int Drain();
    // User-interface thread: wait until a call is queued (or the time is up), then drain.
    int WaitAndDrain(std::chrono::milliseconds timeout);
    // Drops every queued call without running it.
    void Clear();

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> calls_;
    std::function<void()> wake_;
};

}  // namespace quillby
