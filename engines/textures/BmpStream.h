#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engines/textures/Bitmap32.h"

namespace quillby {

// A BMP file image as the texture routines read it: the information header's width, height
// (negative for top-down rows), depth, and the pixel bytes as stored.
struct BmpImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<std::uint8_t> pixels;
};

// A 32-bit top-down BMP: 14-byte file header, 40-byte information header with a negative
// height, then width * height * 4 bytes of pixels in the bitmap's own byte order.
std::vector<std::uint8_t> EncodeBmp32TopDown(const Bitmap32& bitmap);

// Reads the headers, skips the palette entries the header counts, and takes the image bytes
// (the header's image size, or |width * height| * depth / 8 when that is 0). Nothing when the
// stream is too short or not a BMP.
std::optional<BmpImage> ReadBmpStream(const std::vector<std::uint8_t>& stream);

// A 32-bit BMP read back into a bitmap (rows top-down whatever the header's row order).
std::optional<Bitmap32> Bitmap32FromBmpStream(const std::vector<std::uint8_t>& stream);

}  // namespace quillby
