/*
 * Byte-level string helpers for EPUB paths and links. Path parts are split at either kind of
 * slash, DecodeHref turns percent escapes into raw bytes, and ReverseText reverses by whole UTF-8
 * sequences so that multi-byte characters keep their inner byte order.
 */
#include "engines/epub/EpubText.h"

#include "core/util/TextUtil.h"

#include <QIODevice>

namespace quillby {
namespace {

// Length of the UTF-8 sequence starting at text[i], or 1 when the bytes there do not form one.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    // A sequence cut off by the end of the text, or any following byte not of the form 10xxxxxx,
    // makes the lead a single stray byte.
    if (length == 1 || i + length > text.size())
        return 1;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

}  // namespace

std::string ExtractLastPathPart(const std::string& text)
{
    const auto cut = text.find_last_of("\\/");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

std::string ExtractFolderPart(const std::string& text)
{
    const auto cut = text.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
}

std::string DecodeHref(const std::string& text)
{
    // The fragment is cut first: an escaped "%23" belongs to the file name.
    const std::string path = text.substr(0, text.rfind('#'));
    std::string decoded;
    decoded.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Both hex digits must exist. A '%' near the end, or one followed by non-hex characters,
        // is copied as it is: 'a%2' stays 'a%2', while 'a%41' becomes 'aA'.
        if (path[i] == '%' && i + 2 < path.size()) {
            const int high = HexValue(path[i + 1]);
            const int low = HexValue(path[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(path[i]);
    }
    return decoded;
}

std::string StreamToString(QIODevice* stream)
{
    if (stream == nullptr || !stream->isOpen())
        return {};
    // A sequential device cannot seek, so it is read from wherever it stands.
    if (!stream->isSequential())
        stream->seek(0);
    const QByteArray bytes = stream->readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::size_t CountOccurrences(const std::string& part, const std::string& text)
{
    if (part.empty())
        return 0;
    std::size_t count = 0;
    // The search resumes after each match, so 'aa' occurs once in 'aaa'.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::string ReverseText(const std::string& text)
{
    std::string reversed(text.size(), '\0');
    std::size_t out = text.size();
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        // out counts down from the end. Each sequence is copied unreversed into the slot that ends
        // where the previous one began, so 'aé' (61 C3 A9) becomes C3 A9 61.
        out -= length;
        text.copy(reversed.data() + out, length, i);
        i += length;
    }
    return reversed;
}

}  // namespace quillby
