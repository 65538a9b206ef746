#include "tests/unit/render/PackFixture.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace quillby::test {

PageMarker MarkerOf(int bookPage)
{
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
    const std::filesystem::path scratch = std::filesystem::path(book.bookFolder) / ".fixture";
    std::filesystem::create_directories(scratch);
    const int packs = PackCount(book.pageCount, book.packSize);
    for (int pack = 0; pack < packs; ++pack) {
        std::string command = "mutool create -o '" + FixturePackPath(book, pack).string() + "'";
        for (int i = 1; i <= PagesInPack(book.pageCount, book.packSize, pack); ++i) {
            const int stored = pack * book.packSize + i;
            const int bookPage = book.invertReadDirection ? book.pageCount + 1 - stored : stored;
            const PageMarker m = MarkerOf(bookPage);
            const std::filesystem::path pageFile =
                scratch / ("p" + std::to_string(pack) + "_" + std::to_string(i) + ".txt");
            std::ofstream out(pageFile);
            out << "%%MediaBox 0 0 " << kFixturePageWidth << ' ' << kFixturePageHeight << "\n";
            if (paper == FixturePaper::White)
                out << "1 1 1 rg 0 0 " << kFixturePageWidth << ' ' << kFixturePageHeight << " re f\n";
            out << m.rgb[0] / 255.0 << ' ' << m.rgb[1] / 255.0 << ' ' << m.rgb[2] / 255.0 << " rg " << m.left << ' '
                << (kFixturePageHeight - m.top - 40) << " 40 40 re f\n";
            out.close();
            command += " '" + pageFile.string() + "'";
        }
        if (!RunCommand(command + " 2>/dev/null"))
            throw std::runtime_error("mutool create failed: " + command);
    }
    std::filesystem::remove_all(scratch);
}

}  // namespace quillby::test
