#pragma once

#include <chrono>

namespace quillby {

// Time as the windows see it, so tests can move it.
class IClock {
public:
    virtual ~IClock() = default;
    virtual std::chrono::system_clock::time_point Now() = 0;
    virtual std::chrono::steady_clock::time_point Monotonic() = 0;
};

class SystemClock final : public IClock {
public:
    std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }
    std::chrono::steady_clock::time_point Monotonic() override { return std::chrono::steady_clock::now(); }
};

}  // namespace quillby
