#pragma once

namespace quillby {

// No texture side is longer than this, whatever the zoom: larger ones cost far more memory
// than they show, and some drivers refuse them.
constexpr int kMaxTextureSide = 4096;

// Side of a texture holding an image of x pixels: starts at 64 and doubles while below x.
int NextPowerOfTwo(double x);

struct TextureSize {
    int width = 0;
    int height = 0;
    bool operator==(const TextureSize&) const = default;
};

// Longer side at most kMaxTextureSide, the other side scaled with it.
TextureSize ClampTextureSize(TextureSize size);

}  // namespace quillby
