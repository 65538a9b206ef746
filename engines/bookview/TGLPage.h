#pragma once

#include "engines/bookview/TGlObject.h"
#include "engines/textures/TextureSize.h"

namespace quillby {

// One row of the book view: one page or a two-page spread. The row's geometry holds its
// x offset, width (the row width) and the height set at attach time (the quad height).
class TGLPage : public TGlObject {
public:
    TGLPage(ViewAnimation animation, bool thumbnailRow);

    double RowWidth() const { return geometry.Width(); }
    double QuadHeight() const { return geometry.Height(); }

    // Both quads take the row's width and height.
    void SyncQuadSizes();

    double LeftShare(const IBookTextureSource& textures) const;
    double LeftHeight(const IBookTextureSource& textures) const;
    double RightHeight(const IBookTextureSource& textures) const;
    double RowHeight(const IBookTextureSource& textures, int pageCount) const;

    void RequestTextures(IBookTextureSource& textures, int page, bool force, double zoom);
    void ReleaseTextures(IBookTextureSource& textures);

    TGlObject left;
    TGlObject right;
    bool thumbnailRow;
};

}  // namespace quillby
