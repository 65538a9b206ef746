#pragma once

#include <cstdint>

namespace quillby {

// Milliseconds from an arbitrary start, wrapping like a 32-bit tick count. Tests inject a
// clock they move by hand.
class IAnimationClock {
public:
    virtual ~IAnimationClock() = default;
    virtual std::uint32_t NowMs() const = 0;
};

// The monotonic system clock.
class SteadyAnimationClock : public IAnimationClock {
public:
    std::uint32_t NowMs() const override;
    static const SteadyAnimationClock& Instance();
};

}  // namespace quillby
