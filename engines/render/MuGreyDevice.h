#pragma once

extern "C" {
struct fz_context;
struct fz_device;
}

namespace quillby {

// Pages of running text are black and grey on white, and MuPDF paints a grey pixmap, 1 byte a
// pixel, for a third of the work of an RGB one. This device hands every mark on to `target`, a
// draw device into a grey pixmap, as long as the mark gives the same pixels there as in RGB: a
// fill or stroke whose colour converts to one grey in both, its glyphs from fonts with no colours
// of their own. At the first mark that may not (a colour, an image, a shading, a group, a soft
// mask, a tiling, a Type 3 font) it hands on nothing more and sets `*abort`, the abort flag of the
// run's cookie, which ends the run: the page is then drawn in RGB. The device borrows `target`;
// only C calls between MuPDF's try and catch.
fz_device* NewGreyCheckDevice(fz_context* ctx, fz_device* target, int* abort);

}  // namespace quillby
