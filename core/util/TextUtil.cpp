/*
 * Small ASCII-only text helpers: case folding that touches only A to Z, so UTF-8 bytes pass
 * through unchanged, plus digit and hex checks, quote doubling, and trimming of spaces, tabs, CR
 * and LF.
 */
#include "core/util/TextUtil.h"

namespace quillby {
namespace {

char AsciiLowerChar(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

int LastDotPos(const std::string& text)
{
    const size_t at = text.rfind('.');
    // For "a.b.c", rfind gives 3, so the result is 4. With no dot the result is 0, which no dot
    // position can produce.
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

std::string EscapeDoubleQuotes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Each quote is written twice, so a"b becomes a""b.
        if (c == '"')
            out += '"';
        out += c;
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsDecimalDigits(std::string_view text)
{
    // An empty text is not a number.
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = AsciiLowerChar(c);
    return lower;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLowerChar(a[i]) != AsciiLowerChar(b[i]))
            return false;
    return true;
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    // The size check comes first so that substr never compares a shorter text against a longer
    // prefix.
    return text.size() >= prefix.size() && EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

std::string Trim(std::string_view text)
{
    return std::string(TrimmedView(text));
}

std::string_view TrimmedView(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    // An empty text, or one made only of blanks, gives an empty view.
    if (first == std::string_view::npos)
        return {};
    // For "  ab \n", first is 2 and the last non-blank is 3, giving a length of 2: "ab".
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace quillby
