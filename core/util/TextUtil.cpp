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

}  // namespace quillby
