#include "engines/textures/TextureImage.h"

#include <cstdint>
#include <vector>

#include "core/util/HugePages.h"
#include "engines/render/DrawThresholds.h"
#include "engines/render/TMuRenderer.h"
#include "engines/textures/ColourFilters.h"
#include "engines/textures/TextureSize.h"

namespace quillby {

namespace {

// Gives the texture its power-of-two shape, keeping its memory when that is large enough.
void ShapeTexture(Bitmap32& texture, int width, int height)
{
    const int textureWidth = NextPowerOfTwo(width);
    const int textureHeight = NextPowerOfTwo(height);
    if (texture.width == textureWidth && texture.height == textureHeight)
        return;
    texture.width = textureWidth;
    texture.height = textureHeight;
    texture.padding = {};  // the old rows lie elsewhere in the new shape
    const std::size_t bytes = texture.RowBytes() * static_cast<std::size_t>(textureHeight);
    if (bytes > texture.pixels.capacity()) {
        std::vector<std::uint8_t>().swap(texture.pixels);  // the old memory goes before the new comes
        texture.pixels.reserve(bytes);
        AdviseHugePages(texture.pixels.data(), bytes);
    }
    texture.pixels.resize(bytes);  // zeros in fresh memory: see above
}

}  // namespace

bool RenderTextureImage(TMuRenderer& renderer, int page, int width, int height, Bitmap32& texture)
{
    if (width <= 0 || height <= 0)
        return false;
    ShapeTexture(texture, width, height);
    return renderer.RenderPageInto(page, width, height, texture);
}

bool RenderTextureImageInColours(TMuRenderer& renderer, int page, int width, int height, int colourMode,
                                 Bitmap32& texture)
{
    if (width <= 0 || height <= 0)
        return false;
    ShapeTexture(texture, width, height);
    TextureColourPass pass(texture, width, height, colourMode);
    // Drawn without alpha, as mutool draws (a tiling pattern, for one, comes out a level apart on
    // a pixmap with alpha), into a buffer of 1 byte a pixel for a page of greys and 3 for one with
    // colour, band by band when it is large (see the renderer); each band is written into the
    // texture opaque and in the mode's colours as it is done: the texture is written once and never
    // read back, and the bands stay in the cache when other programs share it. (A texture that
    // grows gets fresh memory, which the vector fills with zeros once; one that keeps its shape is
    // not cleared.)
    if (!renderer.RenderPageInBands(page, width, height, [&pass](const PageBand& band) {
            if (band.grey)
                pass.GreyRows(band.top, band.rows, band.pixels, band.stride);
            else
                pass.RgbRows(band.top, band.rows, band.pixels, band.stride);
        }))
        return false;
    pass.Finish();
    return true;
}

}  // namespace quillby
