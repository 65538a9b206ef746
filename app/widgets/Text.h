#pragma once

#include <QString>
#include <string_view>

namespace quillby {

// Our own strings are UTF-8: the one way they become Qt's text.
inline QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace quillby
