/*
 * Picks texture sides: NextPowerOfTwo doubles from 64 up to the image size, and ClampTextureSize
 * caps the longer side, scaling the other alike.
 */
#include "engines/textures/TextureSize.h"

#include <algorithm>
#include <cmath>

namespace quillby {

int NextPowerOfTwo(double x)
{
    int side = 64;
    while (side < x && side < (1 << 30))
        side *= 2;
    return side;
}

TextureSize ClampTextureSize(TextureSize size)
{
    const int longer = std::max(size.width, size.height);
    if (longer <= kMaxTextureSide)
        return size;
    const auto scaled = [longer](int side) {
        // For 8000 x 6000, height becomes lround(6000 * 4096 / 8000) = 3072 and width 4096.
        return static_cast<int>(std::lround(static_cast<double>(side) * kMaxTextureSide / longer));
    };
    if (size.width >= size.height) {
        size.height = scaled(size.height);
        size.width = kMaxTextureSide;
    } else {
        size.width = scaled(size.width);
        size.height = kMaxTextureSide;
    }
    return size;
}

}  // namespace quillby
