/*
 * Identifies a picture by its leading bytes. DetectImageFormat reads at most 32 bytes of the file
 * and passes them to DetectImageFormatOfBytes. That function checks fixed signatures for PNG, JPEG
 * and GIF, and a stricter two-part test for BMP; the first match wins.
 */
#include "core/util/ImageFormat.h"

#include <cstdint>
#include <fstream>

namespace quillby {
namespace {

constexpr size_t kHeaderBytes = 32;

// Reads four bytes little-endian starting at `at`; the caller must make sure at + 3 lies inside b.
uint32_t Le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8) | (uint32_t(uint8_t(b[at + 2])) << 16) |
        (uint32_t(uint8_t(b[at + 3])) << 24);
}

bool StartsWith(const std::string& bytes, const std::string& prefix)
{
    // compare clamps to the text's length, so a text shorter than the prefix compares unequal
    // instead of reading past its end.
    return bytes.compare(0, prefix.size(), prefix) == 0;
}

// "BM" alone is too weak: also ask for a known size of the info header that follows.
bool IsBmp(const std::string& b)
{
    // 18 bytes are required so that the four bytes Le32 reads at offset 14 exist.
    if (b.size() < 18 || !StartsWith(b, "BM"))
        return false;
    const uint32_t infoSize = Le32(b, 14);
    return infoSize == 12 || infoSize == 16 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 ||
        infoSize == 108 || infoSize == 124;
}

}  // namespace

ImageFormat DetectImageFormatOfBytes(const std::string& b)
{
    if (StartsWith(b, "\x89PNG\r\n\x1A\n"))
        return ImageFormat::Png;
    if (StartsWith(b, "\xFF\xD8\xFF"))
        return ImageFormat::Jpeg;
    if (StartsWith(b, "GIF87a") || StartsWith(b, "GIF89a"))
        return ImageFormat::Gif;
    if (IsBmp(b))
        return ImageFormat::Bmp;
    return ImageFormat::None;
}

ImageFormat DetectImageFormat(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ImageFormat::None;
    std::string header(kHeaderBytes, '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    // For a file shorter than 32 bytes, gcount trims the zero padding, so the padding is never
    // taken for content.
    header.resize(static_cast<size_t>(in.gcount()));
    return DetectImageFormatOfBytes(header);
}

const char* ImageFormatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Gif:
        return "gif";
    case ImageFormat::Jpeg:
        return "jpeg";
    case ImageFormat::Bmp:
        return "bmp";
    case ImageFormat::Png:
        return "png";
    case ImageFormat::None:
        break;
    }
    // Also reached for any value outside the enumerators.
    return "";
}

}  // namespace quillby
