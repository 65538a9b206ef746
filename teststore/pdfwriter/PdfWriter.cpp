/*
 * Builds a PDF 1.4 file in memory: AddPage queues each page's size and content stream, and Finish
 * writes the catalog, page tree, two fonts, each page with its content, an optional encryption
 * dictionary, then the cross-reference table and trailer. Literal and FilledRect help compose
 * content streams, and Number formats every coordinate.
 */
#include "teststore/pdfwriter/PdfWriter.h"

#include <cstdio>

namespace quillby::pdfwriter {

namespace {

// A PDF number: fixed point without trailing zeros (PDF has no exponent form).
std::string Number(double value)
{
    char text[48];
    // Four decimals, then trailing zeros and a bare point are dropped: 72.0 gives "72.0000", then
    // "72.", then "72"; -0.00001 rounds to "-0.0000" and ends as "-0", which is mapped to "0".
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string out = text;
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.')
        out.pop_back();
    return out == "-0" ? "0" : out;
}

}  // namespace

void PdfWriter::AddPage(double width, double height, std::string contentStream)
{
    pages_.push_back({width, height, std::move(contentStream)});
}

std::string PdfWriter::Literal(const std::string& text)
{
    std::string out = "(";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // These three are escaped so the literal stays balanced: "a(b)" becomes "(a\(b\))".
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

std::string PdfWriter::FilledRect(std::uint8_t r, std::uint8_t g, std::uint8_t b, double left, double bottom,
                                  double width, double height)
{
    // Six decimals keep every 8-bit channel exact after the renderer rounds it back.
    char colour[64];
    std::snprintf(colour, sizeof colour, "%.6f %.6f %.6f rg ", r / 255.0, g / 255.0, b / 255.0);
    return colour + Number(left) + ' ' + Number(bottom) + ' ' + Number(width) + ' ' + Number(height) + " re f\n";
}

std::string PdfWriter::Finish() const
{
    // The second line's 8-bit bytes mark the file as binary for tools that guess.
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    // Objects are numbered by call order, so the calls below must follow the numbering; each
    // object's byte offset is recorded before it is appended, for the xref table.
    auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    // 1 catalog, 2 page tree, 3 and 4 fonts, then a page and its content per page.
    const size_t firstPage = 5;
    std::string kids;
    // Page i is object 5 + 2i and its content 6 + 2i: two pages give Kids "5 0 R 7 0 R " and
    // contents 6 and 8.
    for (size_t i = 0; i < pages_.size(); ++i)
        kids += std::to_string(firstPage + 2 * i) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
    for (size_t i = 0; i < pages_.size(); ++i) {
        const Page& page = pages_[i];
        const size_t content = firstPage + 2 * i + 1;
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(page.width) + ' ' + Number(page.height) +
               "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " + std::to_string(content) + " 0 R >>");
        object("<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n" + page.content + "\nendstream");
    }
    std::string encrypt;
    if (locked_) {
        // The standard handler, revision 2; a /U that no password's digest matches.
        const std::string key(64, 'A');
        object("<< /Filter /Standard /V 1 /R 2 /Length 40 /P -44 /O <" + key + "> /U <" + key + "> >>");
        // The encryption dictionary is the last object, so its number equals the object count just
        // after it is written.
        encrypt = " /Encrypt " + std::to_string(offsets.size()) + " 0 R /ID [<" + std::string(32, '0') + "> <" +
            std::string(32, '0') + ">]";
    }
    const size_t xref = pdf.size();
    // Entry 0 is the free head, so /Size is the object count plus one; each entry line is exactly
    // 20 bytes, which is what readers expect of the table.
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R" + encrypt + " >>\nstartxref\n" +
        std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace quillby::pdfwriter
