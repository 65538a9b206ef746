#pragma once

#include <cstdint>
#include <functional>

#include "engines/animation/AnimationClock.h"

namespace quillby {

class TAnimateThread;

// Easing curves of an animation.
enum AnimationEasing : std::uint8_t { kEaseExpoOut = 0, kEaseQuartInOut = 1, kEaseLinear = 2 };

// Four animated channels (x, y, width, height), each with a target, a current and a start value,
// sharing one timing. Lives on the user-interface thread.
class TAnimationProperty {
public:
    explicit TAnimationProperty(const IAnimationClock& clock = SteadyAnimationClock::Instance());
    ~TAnimationProperty();  // unregisters from its driver
    TAnimationProperty(const TAnimationProperty&) = delete;
    TAnimationProperty& operator=(const TAnimationProperty&) = delete;

    // The channel starts a new animation from its current value towards `value`.
    void SetTargetX(double value);
    void SetTargetY(double value);
    void SetTargetWidth(double value);
    void SetTargetHeight(double value);
    // Sets the current value without animation; target, start and step stay.
    void SetCurrentX(double value) { current_[0] = value; }
    void SetCurrentY(double value) { current_[1] = value; }
    // Every current value becomes its target.
    void JumpToTargets();

    void SetDuration(int milliseconds) { duration_ = milliseconds; }
    void SetEasing(std::uint8_t easing) { easing_ = easing; }
    void SetPaused(bool paused);
    // Starts the clock of the animation set last now instead of at its first step, and has its
    // steps take the curve at the time elapsed since: an animation set while the window's thread
    // has a paint to do before it can step is where its clock has it once the thread is free.
    // A new target restarts the clock at the first step again.
    void StartClockNow();

    // One step of every channel; true when any current value changed.
    bool Advance();

    // Called once the animation has reached its targets: by the driver after the tick that
    // found it there, never inside a step, so the callback may set new targets.
    void SetOnSettled(std::function<void()> callback) { onSettled_ = std::move(callback); }

    double X() const { return current_[0]; }
    double Y() const { return current_[1]; }
    double Width() const { return current_[2]; }
    double Height() const { return current_[3]; }
    double TargetX() const { return target_[0]; }
    double TargetY() const { return target_[1]; }
    int Duration() const { return duration_; }
    std::uint8_t Easing() const { return easing_; }
    bool Paused() const { return paused_; }

    bool Running = false;

private:
    friend class TAnimateThread;
    void SetTarget(int channel, double value);
    double Ease(int channel);

    const IAnimationClock& clock_;
    double target_[4] = {0, 0, 0, 0};
    double current_[4] = {0, 0, 0, 0};
    double start_[4] = {0, 0, 0, 0};
    int duration_ = 15;
    std::uint8_t easing_ = kEaseLinear;
    int stepValue_ = 0;
    std::uint32_t startTick_ = 0;
    std::uint32_t elapsed_ = 0;
    bool paused_ = false;
    bool clockStarted_ = false;  // StartClockNow was called for the present animation
    bool settled_ = false;  // reached its targets in a step; the driver has not announced it yet
    std::function<void()> onSettled_;
    TAnimateThread* thread_ = nullptr;
};

}  // namespace quillby
