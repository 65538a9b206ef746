#pragma once

#include "teststore/pdfwriter/PdfWriter.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace quillby::test {

// One page of a generated book: its size in points, and the colour (0..255) of the marker
// rectangle that covers it except for a white margin of a sixth of each side.
struct GeneratedPage {
    int width = 600;
    int height = 800;
    int r = 0, g = 0, b = 0;
    bool paper = true;  // false: the page paints no white background of its own
};

// A PDF document of the given pages.
inline std::string MakePdf(const std::vector<GeneratedPage>& pages)
{
    pdfwriter::PdfWriter pdf;
    for (const GeneratedPage& p : pages) {
        const auto channel = [](int v) { return static_cast<std::uint8_t>(v); };
        const std::string paper =
            p.paper ? pdfwriter::PdfWriter::FilledRect(255, 255, 255, 0, 0, p.width, p.height) : "";
        pdf.AddPage(p.width, p.height,
                    paper +
                        pdfwriter::PdfWriter::FilledRect(channel(p.r), channel(p.g), channel(p.b), p.width / 6,
                                                         p.height / 6, p.width * 4 / 6, p.height * 4 / 6));
    }
    return pdf.Finish();
}

// Marker colour of a page: distinct for neighbouring pages, never white or grey.
inline GeneratedPage MarkerPage(int page)
{
    GeneratedPage p;
    p.r = 40 + (page * 53) % 160;
    p.g = 20 + (page * 97) % 120;
    p.b = 200 - (page * 31) % 150;
    return p;
}

// Writes the pack files of a left-to-right book (pack 0 holds pages 1..packSize, and so on).
inline void WriteGeneratedBook(const std::filesystem::path& folder, const std::string& bookId, int pageCount,
                               int packSize, const std::function<GeneratedPage(int page)>& pageOf = MarkerPage)
{
    std::filesystem::create_directories(folder);
    for (int pack = 0; pack * packSize < pageCount; ++pack) {
        std::vector<GeneratedPage> pages;
        for (int p = pack * packSize + 1; p <= std::min(pageCount, (pack + 1) * packSize); ++p)
            pages.push_back(pageOf(p));
        std::string name = bookId;
        if (name.size() < 10)
            name.insert(0, 10 - name.size(), '0');
        std::ofstream(folder / (name + "_" + std::to_string(pack) + ".nuv"), std::ios::binary) << MakePdf(pages);
    }
}

}  // namespace quillby::test
