/*
 * Converts page bitmaps to and from BMP streams. Encoding writes a 54-byte little-endian header
 * with a negative height, followed by the pixels unchanged. Reading checks the signature and
 * length, takes width, height, depth, image size and palette count from fixed offsets, and copies
 * the bytes after the palette. Bitmap32FromBmpStream accepts only 32-bit results and reorders
 * bottom-up rows to top-down.
 */
#include "engines/textures/BmpStream.h"

#include <cstdlib>
#include <cstring>

namespace quillby {

namespace {

// Values are written low byte first: Put16 at 28 with 32 stores 0x20 and then 0x00.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reads little-endian; the caller must make sure bytes at through at + 3 exist.
std::uint32_t Get32(const std::vector<std::uint8_t>& in, std::size_t at)
{
    return static_cast<std::uint32_t>(in[at]) | static_cast<std::uint32_t>(in[at + 1]) << 8 |
        static_cast<std::uint32_t>(in[at + 2]) << 16 | static_cast<std::uint32_t>(in[at + 3]) << 24;
}

std::uint16_t Get16(const std::vector<std::uint8_t>& in, std::size_t at)
{
    return static_cast<std::uint16_t>(in[at] | in[at + 1] << 8);
}

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;

}  // namespace

std::vector<std::uint8_t> EncodeBmp32TopDown(const Bitmap32& bitmap)
{
    const std::size_t imageBytes = bitmap.pixels.size();
    // The buffer is zero-filled, so every header field not written below stays 0.
    std::vector<std::uint8_t> out(kFileHeader + kInfoHeader + imageBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    // Example: a 2 x 2 bitmap has 16 pixel bytes, so the stored file size is 70.
    Put32(out, 2, static_cast<std::uint32_t>(out.size()));
    Put32(out, 10, static_cast<std::uint32_t>(kFileHeader + kInfoHeader));
    Put32(out, 14, kInfoHeader);
    Put32(out, 18, static_cast<std::uint32_t>(bitmap.width));
    // The negative height marks top-down rows; -2 is stored as 0xFFFFFFFE.
    Put32(out, 22, static_cast<std::uint32_t>(-bitmap.height));
    Put16(out, 26, 1);
    Put16(out, 28, 32);
    Put32(out, 30, 0);  // BI_RGB
    Put32(out, 34, static_cast<std::uint32_t>(imageBytes));
    if (imageBytes > 0)
        std::memcpy(out.data() + kFileHeader + kInfoHeader, bitmap.pixels.data(), imageBytes);
    return out;
}

std::optional<BmpImage> ReadBmpStream(const std::vector<std::uint8_t>& stream)
{
    // The 54-byte minimum covers every header offset read below, the last being the palette count
    // at bytes 46 to 49.
    if (stream.size() < kFileHeader + kInfoHeader || stream[0] != 'B' || stream[1] != 'M')
        return std::nullopt;
    BmpImage image;
    image.width = static_cast<std::int32_t>(Get32(stream, 18));
    image.height = static_cast<std::int32_t>(Get32(stream, 22));
    image.bitsPerPixel = Get16(stream, 28);
    const std::uint32_t declaredSize = Get32(stream, 34);
    const std::uint32_t coloursUsed = Get32(stream, 46);
    // Both row orders are accepted (height of either sign), but a negative width is not.
    if (image.width < 0 || image.bitsPerPixel == 0)
        return std::nullopt;
    const std::size_t rows = static_cast<std::size_t>(std::llabs(static_cast<long long>(image.height)));
    // Example: width 3, height -2 and 32 bits give 3 * 2 * 32 / 8 = 24 bytes.
    const std::size_t computed = static_cast<std::size_t>(image.width) * rows * image.bitsPerPixel / 8;
    const std::size_t size = declaredSize != 0 ? declaredSize : computed;
    // Each palette entry takes 4 bytes after the two headers.
    const std::size_t offset = kFileHeader + kInfoHeader + static_cast<std::size_t>(coloursUsed) * 4;
    // The bound is tested as a subtraction, so offset + size is never computed before it is known
    // to fit.
    if (offset > stream.size() || stream.size() - offset < size)
        return std::nullopt;
    image.pixels.assign(stream.begin() + static_cast<std::ptrdiff_t>(offset),
                        stream.begin() + static_cast<std::ptrdiff_t>(offset + size));
    return image;
}

std::optional<Bitmap32> Bitmap32FromBmpStream(const std::vector<std::uint8_t>& stream)
{
    auto image = ReadBmpStream(stream);
    if (!image || image->bitsPerPixel != 32)
        return std::nullopt;
    const int rows = std::abs(image->height);
    Bitmap32 bitmap(image->width, rows);
    // A declared image size smaller than width * rows * 4 yields nothing instead of a short copy.
    if (image->pixels.size() < bitmap.pixels.size())
        return std::nullopt;
    for (int y = 0; y < rows; ++y) {
        // Example: a bottom-up image of 3 rows fills row 0 from stored row 2.
        const int source = image->height < 0 ? y : rows - 1 - y;
        std::memcpy(bitmap.Row(y), image->pixels.data() + bitmap.RowBytes() * static_cast<std::size_t>(source),
                    bitmap.RowBytes());
    }
    return bitmap;
}

}  // namespace quillby
