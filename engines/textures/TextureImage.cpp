#include "engines/textures/TextureImage.h"

#include "engines/render/TMuRenderer.h"
#include "engines/textures/TextureSize.h"

namespace quillby {

bool RenderTextureImage(TMuRenderer& renderer, int page, int width, int height, Bitmap32& texture)
{
    if (width <= 0 || height <= 0)
        return false;
    const int textureWidth = NextPowerOfTwo(width);
    const int textureHeight = NextPowerOfTwo(height);
    if (texture.width != textureWidth || texture.height != textureHeight) {
        texture.width = textureWidth;
        texture.height = textureHeight;
        texture.pixels.resize(texture.RowBytes() * static_cast<std::size_t>(textureHeight));
        texture.padding = {};  // the old rows lie elsewhere in the new shape
    }
    return renderer.RenderPageInto(page, width, height, texture);
}

}  // namespace quillby
