/*
 * Takes an exclusive, non-blocking flock on a lock file and turns the outcome into the start-up's
 * exit decision.
 */
#include "app/startup/InstanceLock.h"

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
    // Errors are ignored here; a folder that is still missing shows up as a failure of open.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = std::strerror(errno);
        return;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int reason = errno;
        ::close(fd);
        // EWOULDBLOCK means another process holds the lock, so the state is Busy with no error
        // text. Any other error keeps its text and leaves the state at its initial value.
        if (reason == EWOULDBLOCK) {
            state_ = State::Busy;
        } else {
            error_ = std::strerror(reason);
        }
        return;
    }
    fd_ = fd;
    state_ = State::Held;
}

InstanceLock::~InstanceLock()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

std::optional<int> ExitCodeForLock(const InstanceLock& lock, std::ostream& errors)
{
    // Held lets start-up go on with no exit code. Busy exits with 0 because another instance runs.
    // Failed prints the reason and exits with 1.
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
