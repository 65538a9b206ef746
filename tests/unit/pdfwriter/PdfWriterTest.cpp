/*
 * Checks the PDF text that PdfWriter builds, by parsing the finished file string back. Pages are
 * added with AddPage, given a width, a height and a content stream, and Finish then returns the
 * whole file. The tests follow startxref to the cross-reference table and check that every listed
 * offset lands on its object header. They also check page boxes and stream lengths in the order
 * the pages were added. Two static helpers are checked on their own: Literal for string escaping,
 * and FilledRect for colour and number formatting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "teststore/pdfwriter/PdfWriter.h"

namespace quillby::pdfwriter {
namespace {

// The byte offsets listed in the cross-reference table, object 1 first.
std::vector<size_t> XrefOffsets(const std::string& pdf, size_t xref)
{
    std::vector<size_t> offsets;
    // The free entry for object 0 comes first in the table, and each entry is 20 bytes: a 10-digit
    // offset, a space, a 5-digit generation, a space, a flag and a two-byte end. Object 1's entry
    // therefore starts 20 bytes past this match.
    size_t at = pdf.find("0000000000 65535 f \n", xref);
    if (at == std::string::npos)
        return offsets;
    // The loop stops when the next bytes spell trailer, and stoul reads only the 10-digit offset
    // at the start of each entry.
    for (at += 20; pdf.compare(at, 7, "trailer") != 0; at += 20)
        offsets.push_back(std::stoul(pdf.substr(at, 10)));
    return offsets;
}

// A file whose table is off by a byte still opens, after a silent repair that hides the fault
// from every test built on it: each entry must point exactly at its object.
TEST(PdfWriter, CrossReferenceTablePointsAtEveryObject)
{
    // Zero pages checks the tables of a document that has no page objects at all.
    for (int pageCount : {0, 1, 3}) {
        PdfWriter writer;
        for (int i = 0; i < pageCount; ++i)
            writer.AddPage(300 + i, 400, "BT /F1 12 Tf 10 10 Td (page \\(" + std::to_string(i) + "\\)) Tj ET");
        const std::string pdf = writer.Finish();
        const size_t startxref = pdf.rfind("startxref\n");
        ASSERT_NE(startxref, std::string::npos);
        // The +10 skips "startxref\n", so stoul reads the decimal offset on the following line.
        const size_t xref = std::stoul(pdf.substr(startxref + 10));
        EXPECT_EQ(pdf.compare(xref, 5, "xref\n"), 0) << pageCount;
        const std::vector<size_t> offsets = XrefOffsets(pdf, xref);
        // There are four objects plus two for each page, so 3 pages give 10 entries.
        ASSERT_EQ(offsets.size(), 4u + 2u * static_cast<size_t>(pageCount));
        for (size_t i = 0; i < offsets.size(); ++i)
            EXPECT_EQ(pdf.compare(offsets[i], std::to_string(i + 1).size() + 7, std::to_string(i + 1) + " 0 obj\n"), 0)
                << pageCount << " pages, object " << i + 1;
        EXPECT_NE(pdf.find("/Count " + std::to_string(pageCount) + " "), std::string::npos);
        // /Size also counts object 0, so it is one more than the number of listed offsets.
        EXPECT_NE(pdf.find("/Size " + std::to_string(offsets.size() + 1) + " "), std::string::npos);
        EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
    }
}

TEST(PdfWriter, EachPageKeepsItsSizeAndStreamLength)
{
    PdfWriter writer;
    const std::string first = "1 0 0 rg 0 0 10 10 re f";
    const std::string second = "0 0 1 rg 5 5 20 20 re f\n0 g";
    writer.AddPage(420, 595, first);
    // 612.5 checks that a fractional page size is written as given, not rounded.
    writer.AddPage(612.5, 792, second);
    const std::string pdf = writer.Finish();
    const size_t a = pdf.find("/MediaBox [0 0 420 595]");
    const size_t b = pdf.find("/MediaBox [0 0 612.5 792]");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    // The pages appear in the file in the same order as their AddPage calls.
    EXPECT_LT(a, b);
    // /Length is the byte count of the content exactly as passed in, and a trailing newline then
    // comes before endstream.
    EXPECT_NE(pdf.find("<< /Length " + std::to_string(first.size()) + " >>\nstream\n" + first + "\nendstream"),
              std::string::npos);
    EXPECT_NE(pdf.find("<< /Length " + std::to_string(second.size()) + " >>\nstream\n" + second + "\nendstream"),
              std::string::npos);
}

TEST(PdfWriter, LiteralEscapesDelimitersAndReplacesOtherBytes)
{
    struct Case {
        std::string text;
        std::string literal;
    };
    const Case cases[] = {
        {"", "()"},
        {"Page 3", "(Page 3)"},
        {"a(b)c\\d", "(a\\(b\\)c\\\\d)"},
        {"tab\there\n", "(tab?here?)"},
        {"\xE0\xB8\x81!", "(" + std::string(3, '?') + "!)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PdfWriter::Literal(c.text), c.literal) << c.text;
}

// Pixel tests compare rendered markers with their 8-bit colour to within one step.
TEST(PdfWriter, FilledRectKeepsEveryChannelAndWritesPlainNumbers)
{
    // Every 8-bit value must survive the trip to a 0..1 fraction and back. For example, 128 is
    // written as 128/255 to six decimals, and multiplying by 255 rounds back to 128.
    for (int v = 0; v < 256; ++v) {
        const auto channel = static_cast<std::uint8_t>(v);
        const std::string ops = PdfWriter::FilledRect(channel, 0, 255, 0, 0, 1, 1);
        double r = -1, g = -1, b = -1;
        ASSERT_EQ(std::sscanf(ops.c_str(), "%lf %lf %lf rg", &r, &g, &b), 3) << ops;
        EXPECT_EQ(std::lround(r * 255), v) << ops;
        EXPECT_EQ(g, 0.0);
        EXPECT_EQ(b, 1.0);
    }
    // Colours are written with six decimals, while coordinates take the shortest plain form, with
    // no exponent even for 2000000 or 0.0001.
    EXPECT_EQ(PdfWriter::FilledRect(255, 255, 255, 0, 0, 300, 400), "1.000000 1.000000 1.000000 rg 0 0 300 400 re f\n");
    EXPECT_EQ(PdfWriter::FilledRect(0, 0, 0, 12.5, -0.25, 2000000, 0.0001),
              "0.000000 0.000000 0.000000 rg 12.5 -0.25 2000000 0.0001 re f\n");
}

}  // namespace
}  // namespace quillby::pdfwriter
