#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "core/util/TextUtil.h"

namespace quillby {
namespace {

TEST(TextUtil, LastDotPos)
{
    EXPECT_EQ(LastDotPos("a.b.c"), 4);
    EXPECT_EQ(LastDotPos("cover.jpg"), 6);
    EXPECT_EQ(LastDotPos("."), 1);
    EXPECT_EQ(LastDotPos("abc"), 0);
    EXPECT_EQ(LastDotPos(""), 0);
    EXPECT_EQ(LastDotPos("ภาษา.txt"), 13);  // counted in bytes
}

TEST(TextUtil, EscapeDoubleQuotes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"\"", "\"\""},
        {"a\"\"b", "a\"\"\"\"b"},
        {"\"\"start", "\"\"\"\"start"},
        {"end\"\"", "end\"\"\"\""},
        {"say \"hi\" 'there'", "say \"\"hi\"\" 'there'"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(EscapeDoubleQuotes(in), out) << in;
}

TEST(TextUtil, AsciiCaseLeavesEveryOtherByte)
{
    // Only A-Z fold: UTF-8 bytes (Thai, accented Latin) and punctuation pass through untouched.
    const std::pair<std::string, std::string> lowered[] = {
        {"", ""},
        {"HTTP/1.1", "http/1.1"},
        {"Location:", "location:"},
        {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},
        {"ภาษาABC", "ภาษาabc"},
        {"@[Z]^`", "@[z]^`"},
    };
    for (const auto& [in, out] : lowered)
        EXPECT_EQ(AsciiLower(in), out) << in;

    struct Case {
        std::string_view a, b;
        bool equal, aStartsWithB;
    };
    const Case cases[] = {
        {"TRUE", "true", true, true},
        {"Chapter1.XHTML", "chapter1.xhtml", true, true},
        {"true", "truE ", false, false},
        {"location: x", "LOCATION:", false, true},
        {"", "", true, true},
        {"a", "", false, true},
        {"", "a", false, false},
        {"@", "`", false, false},  // the bytes just before A and after Z are not letters
        {"\xC3\x89", "\xC3\xA9", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(StartsWithIgnoringAsciiCase(c.a, c.b), c.aStartsWithB) << c.a << " / " << c.b;
    }
}

TEST(TextUtil, TrimTakesBlanksOffBothEnds)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"value", "value"},
        {"  key = value \r", "key = value"},
        {"\tinner  blanks stay\n", "inner  blanks stay"},
        {"\r\nmachine-id\r\n", "machine-id"},
        {"\vvertical\f", "\vvertical\f"},  // not blanks of a line
        {" ไทย ", "ไทย"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Trim(in), out) << in;
}

TEST(TextUtil, WholeNumberReadsASignedDecimalInRange)
{
    const std::pair<std::string, std::optional<long long>> cases[] = {
        {"42", 42},  {"-7", -7},  {"+7", 7},   {" 12\t", 12}, {"007", 7},
        {"", {}},    {" ", {}},   {"+", {}},   {"-", {}},     {"+-5", {}},
        {"4x2", {}}, {"1.5", {}}, {"1 2", {}}, {"0x10", {}},  {"9223372036854775808", {}},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(WholeNumber<long long>(text), number) << text;
    EXPECT_EQ(WholeNumber<std::int32_t>("2147483647"), 2147483647);
    EXPECT_FALSE(WholeNumber<std::int32_t>("2147483648"));
}

}  // namespace
}  // namespace quillby
