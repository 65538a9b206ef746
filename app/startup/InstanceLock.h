#pragma once

#include <string>

namespace quillby {

// Keeps one reader per user: an exclusive flock on the lock file, held for the life of the
// object. The kernel drops it when the process dies, so a killed reader leaves no stale lock.
class InstanceLock {
public:
    explicit InstanceLock(const std::string& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process holds the lock; false when another instance does (or the file
    // cannot be opened at all, which we treat the same way: no second window).
    bool IsHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace quillby
