#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "core/util/FileDescriptor.h"

namespace quillby {

// Keeps one reader per user, and keeps resetlib from deleting a running reader's database: an
// exclusive flock on the lock file, held for the life of the object. The kernel drops it when the process dies, so a killed reader leaves no stale lock.
class InstanceLock {
public:
    enum class State {
        Held,  // this process holds the lock
        Busy,  // another instance holds it
        Failed,  // the lock file could not be opened, created or locked
    };

    explicit InstanceLock(const std::string& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State GetState() const { return state_; }
    bool IsHeld() const { return state_ == State::Held; }
    const std::string& Path() const { return path_; }
    // Why the lock failed (the system's reason); empty unless Failed.
    const std::string& Error() const { return error_; }

private:
    std::string path_;
    State state_ = State::Failed;
    std::string error_;
    FileDescriptor fd_ {-1};
};

// What the program does with the lock: nothing (it starts) when held; exit code 0 when another
// instance runs; exit code 1 with a message on `errors` when there is no lock to take, so that
// a broken runtime folder is not mistaken for a second instance.
std::optional<int> ExitCodeForLock(const InstanceLock& lock, std::ostream& errors);

}  // namespace quillby
