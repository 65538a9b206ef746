/*
 * Takes a non-blocking exclusive flock on a lock file, creating its folder and the file when
 * needed. The descriptor is moved into fd_ only when the lock is won. ExitCodeForLock then turns
 * the resulting state into whether the program goes on, and with what exit code it stops.
 */
#include "core/util/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

namespace quillby {

InstanceLock::InstanceLock(const std::string& path) : path_(path)
{
    std::error_code ignored;
    // Errors are ignored here; if the folder cannot be made, the open below fails and its errno
    // becomes the reason.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        error_ = std::strerror(errno);
        return;
    }
    int rc;
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting; EINTR retries.
    do {
        rc = ::flock(file.get(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno == EWOULDBLOCK)
            state_ = State::Busy;
        else
            error_ = std::strerror(errno);
        // The local descriptor closes on this return, so neither the Busy nor the Failed state
        // keeps a descriptor open. Failed is simply the initial state_.
        return;
    }
    fd_ = FileDescriptor(file.release());
    state_ = State::Held;
}

// Closing the descriptor releases the lock.
InstanceLock::~InstanceLock() = default;

std::optional<int> ExitCodeForLock(const InstanceLock& lock, std::ostream& errors)
{
    switch (lock.GetState()) {
    case InstanceLock::State::Held:
        return std::nullopt;
    case InstanceLock::State::Busy:
        return 0;
    case InstanceLock::State::Failed:
        break;
    }
    errors << "Quillby E-Library cannot start: the instance lock file " << lock.Path() << " cannot be opened ("
           << lock.Error() << ")." << std::endl;
    return 1;
}

}  // namespace quillby
