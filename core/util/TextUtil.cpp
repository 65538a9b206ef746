#include "core/util/TextUtil.h"

namespace quillby {

int LastDotPos(const std::string& text)
{
    const size_t at = text.rfind('.');
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

std::string EscapeDoubleQuotes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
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
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace quillby
