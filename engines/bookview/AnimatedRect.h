#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace quillby {

class AnimationClock;

// Four animated channels (x, y, width, height), each with a target and a current value,
// stepped by an AnimationDriver. Easing 0 exponential out, 1 quartic in-out, 2 linear.
class AnimatedRect {
public:
    enum Channel { X = 0, Y = 1, Width = 2, Height = 3 };

    AnimatedRect() = default;
    ~AnimatedRect();
    AnimatedRect(const AnimatedRect&) = delete;
    AnimatedRect& operator=(const AnimatedRect&) = delete;

    void SetTargetX(double v) { SetTarget(X, v); }
    void SetTargetY(double v) { SetTarget(Y, v); }
    void SetTargetWidth(double v) { SetTarget(Width, v); }
    void SetTargetHeight(double v) { SetTarget(Height, v); }
    void SetCurrentX(double v) { current_[X] = v; }
    void SetCurrentY(double v) { current_[Y] = v; }
    void SetCurrentWidth(double v) { current_[Width] = v; }
    void SetCurrentHeight(double v) { current_[Height] = v; }

    double TargetX() const { return target_[X]; }
    double TargetY() const { return target_[Y]; }
    double TargetWidth() const { return target_[Width]; }
    double TargetHeight() const { return target_[Height]; }
    double CurrentX() const { return current_[X]; }
    double CurrentY() const { return current_[Y]; }
    double CurrentWidth() const { return current_[Width]; }
    double CurrentHeight() const { return current_[Height]; }

    void JumpToTargets();
    void SetDuration(int milliseconds) { duration_ = milliseconds; }
    void SetEasing(int mode) { easing_ = mode; }
    void SetPaused(bool paused) { paused_ = paused; }
    int Duration() const { return duration_; }
    int Easing() const { return easing_; }
    bool Paused() const { return paused_; }
    bool Running() const { return running_; }

    // One step of every channel at the given time; true when a current value changed.
    bool Advance(std::uint32_t nowMs);

private:
    friend class AnimationDriver;
    void SetTarget(int channel, double value);
    double Ease(int channel, std::uint32_t nowMs);

    double target_[4] = {0, 0, 0, 0};
    double current_[4] = {0, 0, 0, 0};
    double start_[4] = {0, 0, 0, 0};
    int duration_ = 15;
    int easing_ = 2;
    bool running_ = false;
    bool paused_ = false;
    std::uint32_t stepValue_ = 0;
    std::uint32_t startTick_ = 0;
    class AnimationDriver* driver_ = nullptr;
};

// Steps registered rects on the user-interface thread. It asks its owner to start ticking when
// a target changes and reports after each tick whether anything moved; when nothing runs the
// owner stops ticking, so an idle view costs nothing.
class AnimationDriver {
public:
    using Clock = std::function<std::uint32_t()>;

    AnimationDriver();
    ~AnimationDriver();
    AnimationDriver(const AnimationDriver&) = delete;
    AnimationDriver& operator=(const AnimationDriver&) = delete;

    void Register(AnimatedRect& rect);
    void Unregister(AnimatedRect& rect);

    void SetClock(Clock clock) { clock_ = std::move(clock); }
    std::uint32_t Now() const { return clock_(); }
    // Called when a registered rect starts moving.
    void SetOnWake(std::function<void()> callback) { onWake_ = std::move(callback); }

    // One step of every unpaused rect; true when anything moved.
    bool Tick();
    bool AnyRunning() const;

private:
    friend class AnimatedRect;
    void Wake();

    std::vector<AnimatedRect*> rects_;
    Clock clock_;
    std::function<void()> onWake_;
};

}  // namespace quillby
