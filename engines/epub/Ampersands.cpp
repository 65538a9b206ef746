/*
 * Escapes bare ampersands so that the text parses as XML. For each '&', BeginsReference checks the
 * bytes after it against the reference syntax. EscapeAmpersands applies the result to a file and
 * writes the file back only when the text changed.
 */
#include "engines/epub/Ampersands.h"

#include "engines/epub/FileBytes.h"

namespace quillby {
namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsNameStart(char c)
{
    // Any byte with the high bit set counts, so every byte of a multi-byte UTF-8 name character is
    // accepted without decoding.
    return IsAsciiLetter(c) || c == '_' || c == ':' || (c & 0x80) != 0;
}
bool IsNameChar(char c)
{
    return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.';
}

// True when text[at] == '&' begins "&name;", "&#digits;" or "&#xhex;".
bool BeginsReference(const std::string& text, std::size_t at)
{
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '#') {
        ++i;
        bool hex = false;
        if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
            hex = true;
            ++i;
        }
        const std::size_t digits = i;
        while (i < text.size() && (hex ? IsHexDigit(text[i]) : IsDigit(text[i])))
            ++i;
        // At least one digit and a closing ';' are needed, so '&#;' and '&#x;' count as bare and
        // get escaped.
        return i > digits && i < text.size() && text[i] == ';';
    }
    if (i >= text.size() || !IsNameStart(text[i]))
        return false;
    while (i < text.size() && IsNameChar(text[i]))
        ++i;
    return i < text.size() && text[i] == ';';
}

}  // namespace

std::string EscapeBareAmpersands(const std::string& text)
{
    // A single '&amp;' anywhere is taken to mean the text is already escaped, and the whole text
    // is returned unchanged.
    if (text.find("&amp;") != std::string::npos || text.find('&') == std::string::npos)
        return text;
    std::string escaped;
    escaped.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For 'a & b &lt; c', only the first '&' becomes '&amp;'.
        if (text[i] == '&' && !BeginsReference(text, i))
            escaped += "&amp;";
        else
            escaped += text[i];
    }
    return escaped;
}

void EscapeAmpersands(const std::string& path)
{
    const std::string text = epub_detail::ReadFileBytes(path);
    std::string escaped = EscapeBareAmpersands(text);
    if (escaped != text)
        epub_detail::WriteFileReplacing(path, escaped);
}

}  // namespace quillby
