#pragma once

#include "engines/textures/Bitmap32.h"

namespace quillby {

class TMuRenderer;

// Renders a book page at width x height into the top-left corner of a texture bitmap of
// power-of-two sides. The pixels outside the page are left as they were:
// ApplyColourModeToTexture sets them. `texture` keeps its memory when it already has the right
// size (the render thread recycles its buffers: fresh pages of memory are slow to touch).
// False when the page cannot be rendered.
bool RenderTextureImage(TMuRenderer& renderer, int page, int width, int height, Bitmap32& texture);
// RenderTextureImage and ApplyColourModeToTexture in one, with the padding of the two calls one
// after the other and the pixels mutool draws: without alpha, which differs from the pixels of
// RenderTextureImage only where a tiling pattern is drawn (MuPDF draws one a level apart onto a
// pixmap with alpha). A large page is drawn band by band, and each band is put into the texture in
// the mode's colours as soon as it is drawn, while it is still in the cache. False as above; the
// padding is then unknown.
bool RenderTextureImageInColours(TMuRenderer& renderer, int page, int width, int height, int colourMode,
                                 Bitmap32& texture);

}  // namespace quillby
