#include "engines/textures/TextureSize.h"

namespace quillby {

int NextPowerOfTwo(double x)
{
    int side = 64;
    while (side < x && side < (1 << 30))
        side *= 2;
    return side;
}

}  // namespace quillby
