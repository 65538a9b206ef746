/*
 * Copies one bitmap's rows unscaled into another's top-left corner, clipped to the smaller width
 * and height.
 */
#include "engines/textures/Bitmap32.h"

#include <algorithm>
#include <cstring>

namespace quillby {

void CopyIntoTopLeft(const Bitmap32& source, Bitmap32& target)
{
    // The copy can overwrite pixels the padding record describes, so that record is cleared even
    // when nothing is copied.
    target.padding = {};
    const int rows = std::min(source.height, target.height);
    const int cols = std::min(source.width, target.width);
    if (rows <= 0 || cols <= 0)
        return;
    const std::size_t bytes = static_cast<std::size_t>(cols) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(target.Row(y), source.Row(y), bytes);
}

}  // namespace quillby
