#pragma once

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace quillby {

class TAnimationProperty;

// The animation driver (it keeps the name of the thread it replaces): a timer on the
// user-interface thread steps every registered property about once a millisecond while anything
// moves, and stops when everything has reached its target, so an idle view costs nothing.
class TAnimateThread {
public:
    using ChangeHandler = std::function<void(TAnimateThread& sender, bool changed)>;
    static constexpr int kTickIntervalMs = 1;

    TAnimateThread();
    ~TAnimateThread();  // empties the list; the properties stay alive
    TAnimateThread(const TAnimateThread&) = delete;
    TAnimateThread& operator=(const TAnimateThread&) = delete;

    void Register(TAnimationProperty* property);
    void Unregister(TAnimationProperty* property);
    void SetOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }

    // Lets the timer run (the view does this once it can paint); created stopped.
    void Resume();
    // Steps every registered property that is not paused, then calls the owner with whether
    // anything changed, then the properties that have reached their targets since the last tick.
    // Stops the timer when nothing is running any more.
    void Tick();
    // Steps every registered property that is not paused, as a tick does, without calling the
    // owner or touching the timer; true when anything changed. A paint that comes before the
    // next tick (the window's thread was busy) shows the animations where their clocks have them.
    // What settles in it is announced at the next tick.
    bool Step();
    // Starts the timer when something is running (called by the properties).
    void Wake();

    bool TimerActive() const;
    const std::vector<TAnimationProperty*>& Properties() const { return properties_; }

private:
    std::vector<TAnimationProperty*> properties_;
    ChangeHandler onChange_;
    std::unique_ptr<QTimer> timer_;
    bool resumed_ = false;
};

}  // namespace quillby
