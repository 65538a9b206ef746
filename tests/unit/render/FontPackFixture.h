#pragma once

#include <vector>

#include "engines/render/BookGeometry.h"

namespace quillby::test {

// How a pack of the font fixture book sets its text: F1 and F2 are embedded TrueType fonts
// (DejaVu Sans and Sans Bold, whole, as CID fonts), each pack with its own copies.
enum class PackFonts {
    SansAndBold,  // F1 Sans, F2 Bold: the same definitions in every pack that has them
    WideSans,  // F1 the same Sans program with every glyph 1.5 em wide (other widths), F2 Bold
    Swapped,  // F1 Bold, F2 Sans
    // F1 Sans with its character ids mapped to glyph ids by a stream of the same length in both:
    MappedSans,  // each id to its own glyph
    ShiftedSans,  // each id to the glyph after its own
};

// Pages of 300 x 400 points with a line of text in each font that differs from page to page and
// a paragraph of lines in one text object; the book's packs set their fonts as `packs` says, one
// entry a pack. The second line is black in RGB on pages 1, 5, 9..., grey of the grey colour space
// on pages 2, 6..., grey in RGB on pages 3, 7... and red on pages 4, 8...
void WriteFontFixtureBook(const BookGeometry& book, const std::vector<PackFonts>& packs);
constexpr int kFontPageWidth = 300;
constexpr int kFontPageHeight = 400;

}  // namespace quillby::test
