/*
 * Steps rectangles of four eased channels against a millisecond clock. SetTarget restarts the step
 * count and asks the driver's owner to wake. Tick advances every unpaused rect at one common time,
 * and AnyRunning tells the owner whether to keep ticking. Rect and driver point at each other, and
 * each destructor unlinks the other side.
 */
#include "engines/bookview/AnimatedRect.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quillby {

AnimatedRect::~AnimatedRect()
{
    if (driver_) driver_->Unregister(*this);
}

void AnimatedRect::SetTarget(int channel, double value)
{
    start_[channel] = current_[channel];
    stepValue_ = 0;
    target_[channel] = value;
    running_ = true;
    // The owner is woken only when the channel really has to move; running_ is set either way, and
    // Advance clears it on the next tick.
    if (driver_ && current_[channel] != value) driver_->Wake();
}

void AnimatedRect::JumpToTargets()
{
    for (int c = 0; c < 4; ++c) current_[c] = target_[c];
    running_ = false;
}

double AnimatedRect::Ease(int channel, std::uint32_t nowMs)
{
    // The first step after a new target fixes the start time, so elapsed begins at 0.
    if (stepValue_ == 0) startTick_ = nowMs;
    const std::uint32_t elapsed = nowMs - startTick_;
    const double s = start_[channel];
    const double g = target_[channel];
    // A duration of 0 (or below) ends at the target.
    if (duration_ <= 0 || static_cast<std::int64_t>(duration_) < static_cast<std::int64_t>(stepValue_)
        || elapsed > static_cast<std::uint32_t>(duration_))
        return g;
    if (s == g) return g;
    // t is the step value of the previous step, so the curve trails the clock by one step. For
    // example, with duration 15, linear easing, start 0 and target 30, the first step gives 0 and
    // stores 1. A step at elapsed 4 uses t=1, giving 2, and stores 5.
    const double t = stepValue_;
    stepValue_ = elapsed + 1;
    const double d = duration_;
    const double delta = g - s;
    switch (easing_) {
    case 0:
        return s + delta * (1.0 - std::pow(2.0, -10.0 * t / d));
    case 1: {
        double u = 2.0 * t / d;
        if (u < 1.0) return s + delta / 2.0 * u * u * u * u;
        u -= 2.0;
        return s - delta / 2.0 * (u * u * u * u - 2.0);
    }
    case 2:
        return s + t * delta / d;
    default:
        return g;
    }
}

bool AnimatedRect::Advance(std::uint32_t nowMs)
{
    bool changed = false;
    for (int c = 0; c < 4; ++c) {
        if (current_[c] != target_[c]) {
            const double v = Ease(c, nowMs);
            if (v != current_[c]) changed = true;
            current_[c] = v;
        }
    }
    // Running ends once all four channels sit exactly on target; Ease returns the target past the
    // duration, so this is always reached.
    if (std::equal(std::begin(current_), std::end(current_), std::begin(target_))) running_ = false;
    return changed;
}

// The default clock is the steady clock cut to 32 bits; SetClock replaces it.
AnimationDriver::AnimationDriver()
    : clock_([] {
          using namespace std::chrono;
          return static_cast<std::uint32_t>(
              duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
      })
{
}

AnimationDriver::~AnimationDriver()
{
    for (AnimatedRect* r : rects_) r->driver_ = nullptr;
}

void AnimationDriver::Register(AnimatedRect& rect)
{
    rect.driver_ = this;
    rects_.push_back(&rect);
}

void AnimationDriver::Unregister(AnimatedRect& rect)
{
    rect.driver_ = nullptr;
    rects_.erase(std::remove(rects_.begin(), rects_.end(), &rect), rects_.end());
}

bool AnimationDriver::Tick()
{
    // One reading serves all rects, so rects moving together stay in step.
    const std::uint32_t now = clock_();
    bool changed = false;
    for (AnimatedRect* r : rects_)
        if (!r->paused_ && r->Advance(now)) changed = true;
    return changed;
}

bool AnimationDriver::AnyRunning() const
{
    for (const AnimatedRect* r : rects_)
        if (r->running_ && !r->paused_) return true;
    return false;
}

void AnimationDriver::Wake()
{
    if (onWake_) onWake_();
}

}  // namespace quillby
