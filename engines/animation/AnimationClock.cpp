/*
 * Reads the steady clock as milliseconds, cut to 32 bits so the value wraps like a tick count.
 */
#include "engines/animation/AnimationClock.h"

#include <chrono>

namespace quillby {

std::uint32_t SteadyAnimationClock::NowMs() const
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

const SteadyAnimationClock& SteadyAnimationClock::Instance()
{
    // One shared instance, built on first use.
    static const SteadyAnimationClock clock;
    return clock;
}

}  // namespace quillby
