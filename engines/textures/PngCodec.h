#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engines/textures/Bitmap32.h"

namespace quillby {

// Truecolour PNG of the bitmap: 8 bits per channel, alpha dropped, deflate level 9,
// not interlaced, libpng's default filters.
std::vector<std::uint8_t> SaveBitmap32AsPng(const Bitmap32& bitmap);

// Decodes a PNG (any colour type) into a 32-bit bitmap with alpha 255; a single transparent
// colour gives those pixels alpha 0, an alpha channel is copied. Nothing when the data is not
// a complete, valid PNG.
std::optional<Bitmap32> LoadPngIntoBitmap32(const std::uint8_t* data, std::size_t size);

}  // namespace quillby
