#pragma once

#include <QString>
#include <string_view>

namespace quillby {

// Our own strings are UTF-8: the one way they become Qt's text.
inline QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// How much of one store or book field a list cell or tooltip shows.
inline constexpr qsizetype kShownFieldChars = 256;

// Text from the store or a book bounded for display: at most `maxChars` UTF-16 units, never a
// character cut in two, and "…" where it was cut. What is stored stays whole; only the view is
// spared laying out megabytes of one title.
inline QString Shown(const QString& text, qsizetype maxChars = kShownFieldChars)
{
    if (text.size() <= maxChars)
        return text;
    qsizetype cut = maxChars > 0 ? maxChars - 1 : 0;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

inline QString Shown(std::string_view text, qsizetype maxChars = kShownFieldChars)
{
    // Only the head is converted: a UTF-16 unit never takes more than 4 bytes of UTF-8. The cut
    // backs off to the start of a character.
    const std::size_t enough = static_cast<std::size_t>(maxChars + 1) * 4;
    if (text.size() > enough) {
        std::size_t end = enough;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text = text.substr(0, end);
    }
    return Shown(Q(text), maxChars);
}

}  // namespace quillby
