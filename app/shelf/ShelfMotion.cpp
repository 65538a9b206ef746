/*
 * Turns wheel angles and flick velocities into scroll steps. ShelfWheel keeps the unspent angle
 * and the notch count between calls so small deltas add up. ShelfKinetic is started and then
 * stepped once per tick until it returns nothing.
 */
#include "app/shelf/ShelfMotion.h"

#include <cmath>

namespace quillby {

int ShelfWheel::Turn(int angleDelta)
{
    angle_ += angleDelta;
    int move = 0;
    // A delta of 600 loops five times: the fifth notch gives -115 and resets the count, and any
    // remaining angle waits for the next turn.
    while (angle_ >= kNotch || angle_ <= -kNotch) {
        const bool up = angle_ > 0;
        angle_ += up ? -kNotch : kNotch;
        if (++notches_ == kNotchesPerMove) {
            move += up ? -kMove : kMove;
            notches_ = 0;
        }
    }
    return move;
}

void ShelfKinetic::Start(double pixelsPerMs)
{
    velocity_ = pixelsPerMs;
    n_ = 1;
    // A NaN or infinite velocity never starts the scroll.
    running_ = std::isfinite(pixelsPerMs);
}

std::optional<int> ShelfKinetic::Step()
{
    if (!running_)
        return std::nullopt;
    // At 0.5 pixels per ms the steps are 500, 125, 56, 31, 20 and so on, ending at n = 10, where
    // 500 / 100 = 5.
    const double step = velocity_ * 1000.0 / (static_cast<double>(n_) * n_);
    if (std::abs(step) <= 5) {
        running_ = false;
        return std::nullopt;
    }
    ++n_;
    return static_cast<int>(std::lround(step));
}

}  // namespace quillby
