/*
 * Wake adds 1 to a nonblocking eventfd; the socket notifier then fires on the creating thread,
 * whose handler reads the counter and calls onWake.
 */
#include "engines/textures/UiWakeNotifier.h"

#include <cstdint>
#include <stdexcept>

#include <QSocketNotifier>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quillby {

UiWakeNotifier::UiWakeNotifier(std::function<void()> onWake) : onWake_(std::move(onWake))
{
    fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error("cannot create an eventfd");
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        std::uint64_t count = 0;
        // Reading resets the eventfd counter to zero, so several Wakes before one read give a
        // single onWake call.
        [[maybe_unused]] const ssize_t n = ::read(fd_, &count, sizeof count);
        if (onWake_)
            onWake_();
    });
}

UiWakeNotifier::~UiWakeNotifier()
{
    // Notifier first, then the descriptor it watches.
    notifier_.reset();
    ::close(fd_);
}

void UiWakeNotifier::Wake() const
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
}

}  // namespace quillby
