/*
 * Lays out and feeds one row of the book view, a left quad and an optional right quad that split
 * the row width by their pages' known widths. LeftShare gives the split, LeftHeight and
 * RightHeight scale each page to its share, and RowHeight picks the taller one or the only real
 * page. RequestTextures sets the page numbers, then acquires textures sized to the share, the zoom
 * and the row size, or fixed squares on thumbnail rows. ReleaseTextures gives back every texture
 * the row holds.
 */
#include "engines/bookview/TGLPage.h"

#include <algorithm>
#include <cmath>

namespace quillby {
namespace {

constexpr int kThumbnailSide = 512;

int Round(double v)
{
    return static_cast<int>(std::lround(v));
}

bool KnownWidth(const IBookTextureSource& textures, const ViewTexture* t)
{
    return t && textures.State(t).pageWidth > 0;
}

}  // namespace

TGLPage::TGLPage(ViewAnimation animation, bool isThumbnailRow)
    : TGlObject(animation), left(animation), right(animation), thumbnailRow(isThumbnailRow)
{
    // A new row shows one page until the right quad is made visible.
    right.visible = false;
}

void TGLPage::SyncQuadSizes()
{
    // Each quad's geometry is paused, given the row's size and jumped to it, so both quads match
    // the row before animation resumes.
    for (TGlObject* q : {&left, &right}) {
        q->geometry.SetPaused(true);
        q->geometry.SetTargetWidth(RowWidth());
        q->geometry.SetTargetHeight(QuadHeight());
        q->geometry.JumpToTargets();
        q->geometry.SetPaused(false);
    }
}

double TGLPage::LeftShare(const IBookTextureSource& textures) const
{
    if (!right.visible)
        return 1.0;
    // With no left texture, or with either page width still unknown, the spread is split evenly.
    if (!left.texture)
        return 0.5;
    if (KnownWidth(textures, left.texture) && KnownWidth(textures, right.texture)) {
        const double l = textures.State(left.texture).pageWidth;
        const double r = textures.State(right.texture).pageWidth;
        // Example: pages 600 and 400 wide give a left share of 0.6.
        return l / (l + r);
    }
    return 0.5;
}

double TGLPage::LeftHeight(const IBookTextureSource& textures) const
{
    const double c = LeftShare(textures);
    if (KnownWidth(textures, left.texture)) {
        const ViewTextureState s = textures.State(left.texture);
        // The page is scaled to its share of the row width. With a share of 0.6, a row 1000 wide
        // and a page 600×900, the height is 900 × 600 / 600 = 900.
        return s.pageHeight * (c * RowWidth()) / s.pageWidth;
    }
    return c * QuadHeight();
}

double TGLPage::RightHeight(const IBookTextureSource& textures) const
{
    if (!right.visible)
        return 0.0;
    const double c = LeftShare(textures);
    if (KnownWidth(textures, right.texture)) {
        const ViewTextureState s = textures.State(right.texture);
        return s.pageHeight * ((1.0 - c) * RowWidth()) / s.pageWidth;
    }
    return (1.0 - c) * QuadHeight();
}

double TGLPage::RowHeight(const IBookTextureSource& textures, int pageCount) const
{
    // A left page at 0 or below means no real left page, and a right page past pageCount means no
    // right page, so only the other side counts.
    if (left.page <= 0)
        return RightHeight(textures);
    if (right.page > pageCount)
        return LeftHeight(textures);
    return std::max(LeftHeight(textures), RightHeight(textures));
}

void TGLPage::RequestTextures(IBookTextureSource& textures, int a, bool force, double zoom)
{
    // The share is taken before the page numbers change, so it comes from the widths of the
    // textures the row already holds.
    const double c = LeftShare(textures);
    page = a;
    left.page = a;
    right.page = right.visible ? a + 1 : 0;

    TextureSize leftSize {kThumbnailSide, kThumbnailSide};
    TextureSize rightSize {kThumbnailSide, kThumbnailSide};
    if (!thumbnailRow) {
        const double w = RowWidth();
        const double h = QuadHeight();
        // Example: a share of 0.6, zoom 2 and a row of 1000×1400 ask for 1200×1680 on the left,
        // before clamping.
        leftSize = ClampTextureSize({Round(c * zoom * w), Round(c * zoom * h)});
        rightSize = ClampTextureSize({Round((1.0 - c) * zoom * w), Round((1.0 - c) * zoom * h)});
    }
    if (right.visible)
        right.texture = textures.Acquire(right.texture, a + 1, rightSize.width, rightSize.height, thumbnailRow, force);
    else
        right.texture = textures.Release(right.texture);
    left.texture = textures.Acquire(left.texture, a, leftSize.width, leftSize.height, thumbnailRow, force);
}

void TGLPage::ReleaseTextures(IBookTextureSource& textures)
{
    left.ReleaseTexture(textures);
    right.ReleaseTexture(textures);
    // The row's own texture is released as well as both quads' textures.
    ReleaseTexture(textures);
}

}  // namespace quillby
