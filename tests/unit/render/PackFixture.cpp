/*
 * Writes a fixture book as packs of PDF pages, each page holding one 40-point coloured square
 * whose colour and place come from its book page number, so a rendered page can be matched to that
 * page. WriteFixtureBook builds each pack in turn with PdfWriter and writes it to the pack's path.
 */
#include "tests/unit/render/PackFixture.h"

#include "teststore/pdfwriter/PdfWriter.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace quillby::test {

PageMarker MarkerOf(int bookPage)
{
    // Adding 5120, a multiple of 256, keeps the green value non-negative up to page 100 without
    // changing it; page 1 gives colour 57, 147, 151 at left 70, top 20.
    const auto channel = [](int v) { return static_cast<std::uint8_t>(v % 256); };
    return PageMarker {{channel(bookPage * 37 + 20), channel(200 - bookPage * 53 + 5120), channel(bookPage * 91 + 60)},
                       20 + (bookPage % 5) * 50,
                       20 + ((bookPage / 5) % 7) * 50};
}

std::filesystem::path FixturePackPath(const BookGeometry& book, int pack)
{
    return PackFilePath(book.bookFolder, book.bookId, pack);
}

bool RunCommand(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

void WriteFixtureBook(const BookGeometry& book, FixturePaper paper)
{
    std::filesystem::create_directories(book.bookFolder);
    const int packs = PackCount(book.pageCount, book.packSize);
    for (int pack = 0; pack < packs; ++pack) {
        pdfwriter::PdfWriter pdf;
        for (int i = 1; i <= PagesInPack(book.pageCount, book.packSize, pack); ++i) {
            const int stored = pack * book.packSize + i;
            // With the direction inverted, stored page 1 carries the last book page's marker.
            const int bookPage = book.invertReadDirection ? book.pageCount + 1 - stored : stored;
            const PageMarker m = MarkerOf(bookPage);
            const std::string background = paper == FixturePaper::White
                ? pdfwriter::PdfWriter::FilledRect(255, 255, 255, 0, 0, kFixturePageWidth, kFixturePageHeight)
                : std::string();
            // PDF's origin is at the bottom, so the square's lower edge is the page height less
            // its top and size.
            pdf.AddPage(kFixturePageWidth, kFixturePageHeight,
                        background +
                            pdfwriter::PdfWriter::FilledRect(m.rgb[0], m.rgb[1], m.rgb[2], m.left,
                                                             kFixturePageHeight - m.top - 40, 40, 40));
        }
        std::ofstream out(FixturePackPath(book, pack), std::ios::binary | std::ios::trunc);
        out << pdf.Finish();
        // Only a failed flush reports the write error here.
        if (!out.flush())
            throw std::runtime_error("cannot write " + FixturePackPath(book, pack).string());
    }
}

}  // namespace quillby::test
