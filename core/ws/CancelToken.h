#pragma once

#include <atomic>

namespace quillby {

// A flag one thread raises to stop a transfer that runs on another. The transfer checks it while
// it waits for the network, so a cancel takes effect within a fraction of a second.
class CancelToken {
public:
    void Cancel() { cancelled_.store(true); }
    void Reset() { cancelled_.store(false); }
    bool IsCancelled() const { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_ {false};
};

}  // namespace quillby
