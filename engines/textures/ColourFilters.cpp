#include "engines/textures/ColourFilters.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace quillby {

void ApplyNightColours(Bitmap32& bitmap)
{
    std::uint8_t* p = bitmap.pixels.data();
    const std::size_t count = bitmap.pixels.size() / 4;
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        p[0] = static_cast<std::uint8_t>(255 - p[0]);
        p[1] = static_cast<std::uint8_t>(255 - p[1]);
        p[2] = static_cast<std::uint8_t>(255 - p[2]);
    }
}

namespace {

// Rounds to the nearest whole number, halves to even (the FPU's default rounding mode).
std::uint8_t RoundHalfEven(double v)
{
    return static_cast<std::uint8_t>(std::nearbyint(v));
}

}  // namespace

void ApplySepia(Bitmap32& bitmap)
{
    // Each byte's share of L, precomputed per value. Summing in the same order as the formula
    // (b2 term, then b1, then b0) keeps the doubles identical to the direct computation.
    static const auto tables = [] {
        std::array<std::array<double, 256>, 3> t{};
        for (int v = 0; v < 256; ++v) {
            t[0][static_cast<std::size_t>(v)] = 0.2126 * v;
            t[1][static_cast<std::size_t>(v)] = 0.7152 * v;
            t[2][static_cast<std::size_t>(v)] = 0.0722 * v;
        }
        return t;
    }();
    std::uint8_t* p = bitmap.pixels.data();
    const std::size_t count = bitmap.pixels.size() / 4;
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        const double l = tables[0][p[2]] + tables[1][p[1]] + tables[2][p[0]];
        p[0] = RoundHalfEven(l * 245 / 255);
        p[1] = RoundHalfEven(l * 239 / 255);
        p[2] = RoundHalfEven(l * 220 / 255);
    }
}

void ApplyColourMode(Bitmap32& bitmap, int colourMode)
{
    if (colourMode == kDayColours)
        return;
    if (colourMode == kNightColours)
        ApplyNightColours(bitmap);
    else
        ApplySepia(bitmap);
}

}  // namespace quillby
