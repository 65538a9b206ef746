#pragma once

#include "engines/render/BookGeometry.h"

namespace quillby::test {

// A book of one page of 300 x 400 points whose text is set in black in a Type 3 font, each glyph
// of which paints colours of its own: a red block under a blue bar, 40 x 40 points a glyph at 40
// points, the first glyph's corner at (40, 200) from the page's top left. The page has colour,
// though its text's colour is black.
void WriteType3FixtureBook(const BookGeometry& book);
constexpr int kType3GlyphLeft = 40;
constexpr int kType3GlyphTop = 200;
constexpr int kType3GlyphSize = 40;

}  // namespace quillby::test
