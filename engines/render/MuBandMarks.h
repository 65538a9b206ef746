#pragma once

#include <vector>

extern "C" {
#include <mupdf/fitz/geometry.h>
}

namespace quillby {

// The marks of a page that MuPDF draws differently when a band's edge runs through them, kept
// while the page is read into its display list so the page's bands can be cut around them.
// MuPDF clips what it draws to the band: a path's edges are cut at the band's edge by the
// rasterizer, whose rounding there moves them by a fraction of a pixel; an image is decoded,
// scaled and grid-fitted only for the part the band shows; a shading or a tiling fills the band's
// part only. Glyphs are drawn from cached bitmaps made whole, the same in every band, up to the
// size where MuPDF stops caching them and draws their outlines as paths.
class BandMarks {
public:
    // A path filled, stroked or clipped to, a shading or a tiled area; bounds in page space.
    void AddShape(fz_rect bounds);
    // Text, `size` its largest glyph's em in page units.
    void AddText(fz_rect bounds, float size);
    // An image of width x height pixels drawn by `matrix` (the unit square to page space). The
    // draws of one image are kept together: MuPDF keeps an image decoded for its next draw.
    void AddImage(const void* image, int width, int height, fz_matrix matrix);
    // Marks whose bounds are not known: the page is not cut at all.
    void AddUnknown() { whole_ = true; }

    // The first rows of the bands a page drawn through `ctm` into `height` rows is cut into: 0
    // first, then rows about `bandRows` apart where no mark reaches across the cut. A band grows
    // past `bandRows` where marks leave no cut, up to the whole page.
    std::vector<int> BandTops(fz_matrix ctm, int height, int bandRows) const;

private:
    struct Image {
        const void* image;
        int width;
        int height;
        fz_matrix matrix;
    };
    struct Text {
        fz_rect bounds;
        float size;
    };
    std::vector<fz_rect> shapes_;
    std::vector<Text> texts_;
    std::vector<Image> images_;
    bool whole_ = false;
};

}  // namespace quillby
