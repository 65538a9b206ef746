#pragma once

#include <cstdint>
#include <vector>

namespace quillby {

// What is known of a texture bitmap's pixels outside the page drawn in its top-left corner:
// all of them right of `width` or below `height` hold `colour` (4 bytes in pixel order).
// Only the texture routines set it; width < 0 means nothing is known.
struct KnownPadding {
    int width = -1;
    int height = -1;
    std::uint32_t colour = 0;
};

// A 32-bit page bitmap: rows top-down, 4 bytes a pixel in memory order R, G, B, A
// (the first byte is shown as red, the last is alpha).
struct Bitmap32 {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
    // Travels with the pixels when a texture buffer is recycled from page to page, so the
    // padding that already holds the right colour is not written again. Not part of equality.
    KnownPadding padding;

    Bitmap32() = default;
    Bitmap32(int w, int h, std::uint8_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, fill)
    { }

    bool Empty() const { return width <= 0 || height <= 0; }
    std::size_t RowBytes() const { return static_cast<std::size_t>(width) * 4; }
    std::uint8_t* Row(int y) { return pixels.data() + RowBytes() * static_cast<std::size_t>(y); }
    const std::uint8_t* Row(int y) const { return pixels.data() + RowBytes() * static_cast<std::size_t>(y); }
    std::uint8_t* Pixel(int x, int y) { return Row(y) + static_cast<std::size_t>(x) * 4; }
    const std::uint8_t* Pixel(int x, int y) const { return Row(y) + static_cast<std::size_t>(x) * 4; }

    bool operator==(const Bitmap32& other) const
    {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

// Copies `source` unscaled into the top-left corner of `target` (clipped to the target).
void CopyIntoTopLeft(const Bitmap32& source, Bitmap32& target);

}  // namespace quillby
