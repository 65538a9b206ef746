/*
 * Table-tests the EPUB text helpers: path splitting on both slash kinds, href decoding, reversal
 * by UTF-8 character, non-overlapping substring counting and reading a whole Qt device into a
 * string. Apply maps a routine name to its function so one case list covers four helpers, and an
 * unknown name fails the test.
 */
#include <QBuffer>
#include <gtest/gtest.h>

#include "engines/epub/EpubText.h"

namespace quillby {
namespace {

struct TextCase {
    const char* routine;
    std::string input;
    std::string expected;
};

std::string Apply(const std::string& routine, const std::string& input)
{
    if (routine == "ExtractLastPathPart")
        return ExtractLastPathPart(input);
    if (routine == "ExtractFolderPart")
        return ExtractFolderPart(input);
    if (routine == "DecodeHref")
        return DecodeHref(input);
    if (routine == "ReverseText")
        return ReverseText(input);
    ADD_FAILURE() << "unknown routine " << routine;
    return {};
}

TEST(EpubText, PathAndLinkRoutines)
{
    // ExtractFolderPart keeps everything up to and including the last / or \, and
    // ExtractLastPathPart gives what follows it, which is empty after a trailing separator.
    // DecodeHref cuts at the last '#' before decoding, so an encoded %23 stays in the file name.
    // It decodes only once (%2523 gives %23) and keeps malformed escapes as they are.
    const std::vector<TextCase> cases = {
        {"ExtractLastPathPart", "OEBPS/Text/ch1.xhtml", "ch1.xhtml"},
        {"ExtractLastPathPart", "ch1.xhtml", "ch1.xhtml"},
        {"ExtractLastPathPart", "OEBPS\\Text/ch1.xhtml", "ch1.xhtml"},
        {"ExtractLastPathPart", "OEBPS/Text\\ch1.xhtml", "ch1.xhtml"},
        {"ExtractLastPathPart", "OEBPS/", ""},
        {"ExtractLastPathPart", "", ""},
        {"ExtractFolderPart", "OEBPS/Text/ch1.xhtml", "OEBPS/Text/"},
        {"ExtractFolderPart", "ch1.xhtml", ""},
        {"ExtractFolderPart", "C:\\book\\temp/OEBPS\\ch1.xhtml", "C:\\book\\temp/OEBPS\\"},
        {"DecodeHref", "chapter%201.xhtml#note%202", "chapter 1.xhtml"},
        {"DecodeHref", "a#b#c", "a#b"},
        {"DecodeHref", "C%23_notes.xhtml", "C#_notes.xhtml"},
        {"DecodeHref", "C%23_notes.xhtml#n%231", "C#_notes.xhtml"},
        {"DecodeHref", "a%2523b.xhtml", "a%23b.xhtml"},
        {"DecodeHref", "Text/ch1.xhtml", "Text/ch1.xhtml"},
        {"DecodeHref", "#top", ""},
        {"DecodeHref", "100%", "100%"},
        {"DecodeHref", "a%zz%2", "a%zz%2"},
        {"DecodeHref", "%E0%B8%9A%E0%B8%97%E0%B8%97%E0%B8%B5%E0%B9%88%201.xhtml#p2",
         "\xE0\xB8\x9A\xE0\xB8\x97\xE0\xB8\x97\xE0\xB8\xB5\xE0\xB9\x88 1.xhtml"},  // "บทที่ 1.xhtml"
        {"ReverseText", "abc/d", "d/cba"},
        {"ReverseText", "", ""},
        {"ReverseText", "a\xE0\xB8\x81z",
         "z\xE0\xB8\x81"
         "a"},  // Thai ko kai stays whole
        {"ReverseText",
         "a\xFF"
         "b",
         "b\xFF"
         "a"},
    };
    // ReverseText reverses by UTF-8 character, so a multi-byte sequence keeps its byte order, and
    // a lone byte that starts no valid sequence moves as one unit.
    for (const TextCase& c : cases)
        EXPECT_EQ(Apply(c.routine, c.input), c.expected) << c.routine << "(" << c.input << ")";
}

TEST(EpubText, CountOccurrencesCountsWithoutOverlap)
{
    EXPECT_EQ(CountOccurrences("../", "../../img/a.png"), 2u);
    // After a match the search resumes past it, so 'aaaa' holds two matches, not three.
    EXPECT_EQ(CountOccurrences("aa", "aaaa"), 2u);
    EXPECT_EQ(CountOccurrences("aa", "aaa"), 1u);
    EXPECT_EQ(CountOccurrences("/", "OEBPS/content.opf"), 1u);
    EXPECT_EQ(CountOccurrences("x", "abc"), 0u);
    // An empty needle yields 0.
    EXPECT_EQ(CountOccurrences("", "abc"), 0u);
}

TEST(EpubText, StreamToStringReadsFromTheStart)
{
    EXPECT_EQ(StreamToString(nullptr), "");
    // The length of 12 keeps the embedded NUL and the trailing multi-byte sequence.
    QByteArray bytes("head\0tail\xE0\xB8\x81", 12);
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // After seeking to 7 the full text is still expected, so StreamToString reads from the start,
    // not from the current position.
    buffer.seek(7);
    EXPECT_EQ(StreamToString(&buffer), std::string("head\0tail\xE0\xB8\x81", 12));
}

}  // namespace
}  // namespace quillby
