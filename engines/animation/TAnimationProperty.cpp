#include "engines/animation/TAnimationProperty.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engines/animation/TAnimateThread.h"

namespace quillby {

TAnimationProperty::TAnimationProperty(const IAnimationClock& clock) : clock_(clock)
{ }

TAnimationProperty::~TAnimationProperty()
{
    if (thread_ != nullptr)
        thread_->Unregister(this);
}

void TAnimationProperty::SetTarget(int channel, double value)
{
    start_[channel] = current_[channel];
    stepValue_ = 0;
    clockStarted_ = false;
    target_[channel] = value;
    Running = true;
    if (thread_ != nullptr)
        thread_->Wake();
}

void TAnimationProperty::SetTargetX(double value)
{
    SetTarget(0, value);
}
void TAnimationProperty::SetTargetY(double value)
{
    SetTarget(1, value);
}
void TAnimationProperty::SetTargetWidth(double value)
{
    SetTarget(2, value);
}
void TAnimationProperty::SetTargetHeight(double value)
{
    SetTarget(3, value);
}

void TAnimationProperty::JumpToTargets()
{
    for (int i = 0; i < 4; ++i)
        current_[i] = target_[i];
}

void TAnimationProperty::StartClockNow()
{
    startTick_ = clock_.NowMs();
    // As the first step at this moment would leave it: the start values stay, and the steps
    // after it count from here.
    stepValue_ = 1;
    clockStarted_ = true;
}

void TAnimationProperty::SetPaused(bool paused)
{
    paused_ = paused;
    if (!paused && Running && thread_ != nullptr)
        thread_->Wake();
}

double TAnimationProperty::Ease(int channel)
{
    const std::uint32_t now = clock_.NowMs();
    if (stepValue_ == 0)
        startTick_ = now;
    elapsed_ = now - startTick_;
    const double s = start_[channel];
    const double g = target_[channel];
    const std::int64_t d = duration_;
    // A duration of 0 (or less) jumps straight to the target instead of dividing by zero.
    if (d <= 0 || d < stepValue_ || static_cast<std::int64_t>(elapsed_) > d)
        return g;
    if (s == g)
        return g;
    // A step takes the curve where the previous one ended, one millisecond on; with the clock
    // started ahead of the steps, the steps missed meanwhile would have brought it to now.
    const double t = clockStarted_ ? std::max<double>(stepValue_, elapsed_) : stepValue_;
    stepValue_ = static_cast<int>(elapsed_) + 1;
    const double delta = g - s;
    const double dd = static_cast<double>(d);
    switch (easing_) {
    case kEaseExpoOut:
        return s + delta * (1 - std::pow(2.0, -10 * t / dd));
    case kEaseQuartInOut: {
        double u = 2 * t / dd;
        if (u < 1)
            return s + delta / 2 * u * u * u * u;
        u -= 2;
        return s - delta / 2 * (u * u * u * u - 2);
    }
    case kEaseLinear:
        return s + t * delta / dd;
    default:
        return g;
    }
}

bool TAnimationProperty::Advance()
{
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        if (current_[i] != target_[i]) {
            current_[i] = Ease(i);
            changed = true;
        }
    }
    if (current_[0] == target_[0] && current_[1] == target_[1] && current_[2] == target_[2] &&
        current_[3] == target_[3]) {
        settled_ = settled_ || Running;
        Running = false;
    }
    return changed;
}

}  // namespace quillby
