#pragma once

#include <cstdio>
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

// A PDF document of the given pages, with a correct cross-reference table.
inline std::string MakePdf(const std::vector<GeneratedPage>& pages)
{
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    for (const GeneratedPage& p : pages) {
        char content[256];
        std::snprintf(content, sizeof content, "%.4f %.4f %.4f rg %d %d %d %d re f", p.r / 255.0, p.g / 255.0,
                      p.b / 255.0, p.width / 6, p.height / 6, p.width * 4 / 6, p.height * 4 / 6);
        const std::string contentObject = std::to_string(offsets.size() + 2) + " 0 R";
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(p.width) + " " +
               std::to_string(p.height) + "] /Contents " + contentObject + " >>");
        const std::string paper =
            p.paper ? "1 1 1 rg 0 0 " + std::to_string(p.width) + " " + std::to_string(p.height) + " re f " : "";
        const std::string stream = paper + content;
        object("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
        std::to_string(xref) + "\n%%EOF\n";
    return pdf;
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
