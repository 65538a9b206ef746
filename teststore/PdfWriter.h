#pragma once

#include <string>
#include <vector>

namespace quillby::teststore {

// A minimal PDF 1.4 writer: pages of one size, two standard fonts (F1 Helvetica, F2
// Helvetica-Bold), content streams given as PDF operators. Enough for the demo packs.
class PdfWriter {
public:
    PdfWriter(double width, double height) : width_(width), height_(height) { }

    void AddPage(std::string contentStream) { pages_.push_back(std::move(contentStream)); }
    std::string Finish() const;

    // A PDF string literal of ASCII text (other bytes become '?').
    static std::string Literal(const std::string& text);

private:
    double width_;
    double height_;
    std::vector<std::string> pages_;
};

}  // namespace quillby::teststore
