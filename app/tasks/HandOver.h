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
#include <atomic>
#endif

namespace quillby {

#ifdef QUILLBY_THREAD_CHECKED
namespace handover {

// Qt's event queue runs a queued call after everything its poster did before posting it, but it
// orders the two by a lock inside Qt, and Qt is not built for ThreadSanitizer: the checker would
// take the call's captures, and whatever the poster wrote before, for a race with the receiving
// side. In the checked build each call carries that order itself, and only between its poster and
// its receiver: the poster releases the call's own flag when it has built the call (in Qt's slot
// object, where it stays), and the receiving side acquires it before it runs or destroys the call.
// Two threads that hand over are ordered by nothing: a race between them stays a race.
template <typename Call>
class OrderedCall {
public:
    explicit OrderedCall(Call call) : call_(std::move(call)) { Posted(); }
    OrderedCall(OrderedCall&& other) noexcept : call_(std::move(other.call_)) { Posted(); }
    OrderedCall(const OrderedCall&) = delete;
    OrderedCall& operator=(const OrderedCall&) = delete;
    OrderedCall& operator=(OrderedCall&&) = delete;
    // A call dropped unrun (its receiver is gone) is destroyed on the receiving side too.
    ~OrderedCall() { AfterThePoster(); }

    void operator()()
    {
        AfterThePoster();
        call_();
    }

private:
    // The flag is a member, not behind a pointer: the receiving side reads nothing of the call
    // before it has acquired it.
    void Posted() { posted_.store(true, std::memory_order_release); }
    void AfterThePoster() const { static_cast<void>(posted_.load(std::memory_order_acquire)); }

    Call call_;
    std::atomic<bool> posted_ {false};
};

}  // namespace handover
#endif

// Runs `call` later on the thread of `receiver`, unless `receiver` is gone by then: how work on
// another thread hands something to the user-interface thread without waiting for it.
template <typename Call>
void HandOver(QObject* receiver, Call call)
{
#ifdef QUILLBY_THREAD_CHECKED
    QMetaObject::invokeMethod(receiver, handover::OrderedCall<Call>(std::move(call)), Qt::QueuedConnection);
#else
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
#endif
}

}  // namespace quillby
