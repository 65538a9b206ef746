#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engines/render/BookGeometry.h"

extern "C" {
struct fz_context;
struct pdf_document;
struct pdf_obj;
}

namespace quillby::test {

// Pictures and figures as printed books carry them, for page fixtures: photographs in grey and
// in colour (JPEG, some reduced to a half or a quarter when drawn, one turned, one cropped by a
// frame, one cut off by the page's edge), a grey chart enlarged from few pixels, a red logo with
// soft edges, a one-bit stamp in red, a palette picture, a colour gradient, a tiled pattern and a
// half-transparent fill. Laid out on pages of kFigurePageWidth x kFigurePageHeight points, they
// reach across the rows where a page drawn in bands of a few hundred rows is cut, at every size.
inline constexpr double kFigurePageWidth = 600;
inline constexpr double kFigurePageHeight = 900;

enum class FigurePage {
    ColourTitle,  // the red logo, the stamp, the palette picture and a red disc
    GreyFigures,  // the grey photographs and the chart, the cut and turned ones, a line drawing
    ColourFigures,  // the colour photographs, the gradient, the pattern, the transparent fill
};

// The pictures, encoded once; adding them to a pack's document takes only C calls.
class FigureImages {
public:
    FigureImages();

    // Adds the pictures, the gradient, the pattern and the transparency to `doc` and names them
    // in `resources`, which the pack's pages share. Plain C calls only: call it inside MuPDF's
    // fz_try, whose errors leave by longjmp.
    void AddTo(fz_context* ctx, pdf_document* doc, pdf_obj* resources) const;

private:
    std::string greyPhoto_;  // JPEG, 800 x 600
    std::string smallGreyPhoto_;  // JPEG, 240 x 180
    std::string colourPhoto_;  // JPEG, 600 x 400
    std::string chart_;  // 8-bit grey, 32 x 24
    std::string logo_;  // 8-bit RGB, 240 x 120
    std::string logoAlpha_;  // 8-bit, 240 x 120
    std::string stamp_;  // 1 bit, 400 x 100
    std::string palette_;  // 4-bit indices, 64 x 48
    std::string paletteColours_;  // 16 RGB entries
};

// The page's figures as content stream operators, to be drawn over or under its text.
std::string FigureContent(FigurePage page);

// A book of such pages, one entry a page, with lines of text in black (DejaVu Sans, embedded) on
// every page: a page of text alone where the entry is empty. Throws when it cannot be written.
void WriteFigureBook(const BookGeometry& book, const std::vector<std::optional<FigurePage>>& pages);

}  // namespace quillby::test
