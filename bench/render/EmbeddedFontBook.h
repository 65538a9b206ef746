#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engines/render/BookGeometry.h"
#include "tests/unit/render/FigurePages.h"

namespace quillby::bench {

// A book made as the store delivers a printed book: pages of running text set in embedded
// TrueType fonts (DejaVu Sans and Sans Bold), split into packs where every pack is a PDF of its
// own with its own copy of the font programs and their text maps (ToUnicode CMaps), so opening a
// pack costs what it costs in a real split book. The text is the licence texts of the system,
// with typographic quotes and dashes, so the pages use a book's spread of glyphs. Some pages carry
// pictures and figures over their text (FiguresOf): a title page in colour, a page of grey figures
// in every pack, a page of colour figures among them in two packs.
// Exits the process with a message when the fonts or texts are missing or MuPDF fails.
BookGeometry WriteEmbeddedFontBook(const std::filesystem::path& root, const std::string& bookId, int pageCount,
                                   int packSize);

// The figures of a page of that book, if any.
std::optional<test::FigurePage> FiguresOf(int page);

// Width and height in points of every page of that book (2:3, so a fit to 2:3 sizes is exact).
inline constexpr double kEmbeddedFontPageWidth = 600;
inline constexpr double kEmbeddedFontPageHeight = 900;

}  // namespace quillby::bench
