#pragma once

#include <QMetaObject>
#include <QObject>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define QUILLBY_THREAD_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUILLBY_THREAD_CHECKED 1
#endif
#endif

#ifdef QUILLBY_THREAD_CHECKED
#include <mutex>
#include <optional>
#endif

namespace quillby {

#ifdef QUILLBY_THREAD_CHECKED
namespace handover {

// Qt's event queue runs a queued call after everything its poster did before posting it, but it
// orders the two by a lock inside Qt, and Qt is not built for ThreadSanitizer: the checker would
// take the call's captures, and whatever the poster wrote before, for a race with the receiving
// side. In the checked build the hand-over also goes through a lock the checker sees: the poster
// holds it while it posts, and the receiving side takes it before it runs or destroys the call.
// Recursive: a call Qt drops at once (no receiver) is destroyed on the poster's thread, inside.
inline std::recursive_mutex& PostingLock()
{
    static std::recursive_mutex lock;
    return lock;
}

template <typename Call>
class OrderedCall {
public:
    explicit OrderedCall(Call call) : call_(std::move(call)) { }
    OrderedCall(OrderedCall&& other) noexcept : call_(std::move(other.call_)) { other.call_.reset(); }
    OrderedCall(const OrderedCall&) = delete;
    OrderedCall& operator=(const OrderedCall&) = delete;
    OrderedCall& operator=(OrderedCall&&) = delete;
    // A call dropped unrun (its receiver is gone) is destroyed on the receiving side too.
    ~OrderedCall()
    {
        if (call_)
            AfterThePoster();
    }

    void operator()()
    {
        AfterThePoster();
        (*call_)();
    }

private:
    static void AfterThePoster() { const std::lock_guard lock(PostingLock()); }

    std::optional<Call> call_;
};

}  // namespace handover
#endif

// Runs `call` later on the thread of `receiver`, unless `receiver` is gone by then: how work on
// another thread hands something to the user-interface thread without waiting for it.
template <typename Call>
void HandOver(QObject* receiver, Call call)
{
#ifdef QUILLBY_THREAD_CHECKED
    handover::OrderedCall<Call> ordered(std::move(call));
    const std::lock_guard lock(handover::PostingLock());
    QMetaObject::invokeMethod(receiver, std::move(ordered), Qt::QueuedConnection);
#else
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
#endif
}

}  // namespace quillby
