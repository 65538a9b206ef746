/*
 * Writes small PDF 1.4 files by hand: pages collected by AddPage become page and content objects
 * in Finish, laid out after a fixed catalog, page tree and two fonts, followed by a
 * cross-reference table of byte offsets and a trailer.
 */
#include "teststore/PdfWriter.h"

#include <cstdio>

namespace quillby::teststore {

std::string PdfWriter::Literal(const std::string& text)
{
    std::string out = "(";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 32 || u > 126) {
            out += '?';
        } else {
            out += c;
        }
    }
    return out + ")";
}

std::string PdfWriter::Finish() const
{
    // The second line holds bytes above 127, which marks the file as binary for tools that check.
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    // Records the byte offset of each object before writing it; the count after the push is the
    // object's number, so the first call writes object 1.
    auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    // 1 catalog, 2 page tree, 3 and 4 fonts, then a page and its content per page.
    const size_t firstPage = 5;
    std::string kids;
    // With two pages the kids are objects 5 and 7, and their content streams are 6 and 8.
    for (size_t i = 0; i < pages_.size(); ++i)
        kids += std::to_string(firstPage + 2 * i) + " 0 R ";
    char box[96];
    std::snprintf(box, sizeof box, "[0 0 %.0f %.0f]", width_, height_);
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " /MediaBox " + box +
           " >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
    for (size_t i = 0; i < pages_.size(); ++i) {
        const size_t content = firstPage + 2 * i + 1;
        object("<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " +
               std::to_string(content) + " 0 R >>");
        // Length counts only the stream's own bytes; the newline before endstream is outside it.
        object("<< /Length " + std::to_string(pages_[i].size()) + " >>\nstream\n" + pages_[i] + "\nendstream");
    }
    const size_t xref = pdf.size();
    // The table starts at object 0, the standard free entry, so its size is the object count plus
    // one.
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        // Each entry must be exactly 20 bytes: ten offset digits, space, generation, space, 'n',
        // space and newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
        std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace quillby::teststore
