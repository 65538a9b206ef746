#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillby::pdfwriter {

// A minimal PDF 1.4 writer for the demo packs and the tests' page fixtures: each page has its
// own size and one content stream of PDF operators, and may use two standard fonts (F1
// Helvetica, F2 Helvetica-Bold). The cross-reference table is exact, so readers open the file
// without repairing it.
class PdfWriter {
public:
    void AddPage(double width, double height, std::string contentStream);
    std::string Finish() const;
    // Makes Finish() write a file locked with a user password nobody knows: readers ask for it
    // and show nothing without it.
    void LockWithUnknownPassword() { locked_ = true; }

    // A PDF string literal of ASCII text (other bytes become '?').
    static std::string Literal(const std::string& text);
    // Operators that fill a rectangle (in points from the lower left corner) with an 8-bit colour.
    static std::string FilledRect(std::uint8_t r, std::uint8_t g, std::uint8_t b, double left, double bottom,
                                  double width, double height);

private:
    struct Page {
        double width;
        double height;
        std::string content;
    };
    std::vector<Page> pages_;
    bool locked_ = false;
};

}  // namespace quillby::pdfwriter
