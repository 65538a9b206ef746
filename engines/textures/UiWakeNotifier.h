#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace quillby {

// Wakes the Qt event loop of the thread that created it from any other thread, through an
// eventfd watched by a socket notifier: the waking thread makes one system call and touches no
// Qt object. `onWake` runs on the creating thread.
class UiWakeNotifier {
public:
    explicit UiWakeNotifier(std::function<void()> onWake);
    ~UiWakeNotifier();
    UiWakeNotifier(const UiWakeNotifier&) = delete;
    UiWakeNotifier& operator=(const UiWakeNotifier&) = delete;

    // Any thread.
    void Wake() const;

private:
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onWake_;
};

}  // namespace quillby
