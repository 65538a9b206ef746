#pragma once

namespace quillby {

// Side of a texture holding an image of x pixels: starts at 64 and doubles while below x.
int NextPowerOfTwo(double x);

}  // namespace quillby
