#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engines/textures/Bitmap32.h"

namespace quillby {

// The page cache file: a 24-byte little-endian header (kind 1, PNG length, bitmap width,
// minus the bitmap height, page width, page height) followed by the PNG of the whole
// power-of-two bitmap in day colours.
struct PageCacheHeader {
    std::int32_t kind = 0;
    std::int32_t imageLength = 0;
    std::int32_t bitmapWidth = 0;
    std::int32_t bitmapHeight = 0;  // negative: the top-down BMP height field
    std::int32_t pageWidth = 0;
    std::int32_t pageHeight = 0;
};

struct PageCacheImage {
    PageCacheHeader header;
    Bitmap32 bitmap;  // untinted
};

// The file name of a page: the page number with at least two digits ("07", "100").
std::string PageCacheFileName(int page);

// The whole file's bytes for a bitmap and its page size.
std::vector<std::uint8_t> EncodePageCacheFile(const Bitmap32& bitmap, int pageWidth, int pageHeight);

// Writes the file through a temporary name and a rename, so a reader never sees half a file.
bool WritePageCacheFile(const Bitmap32& bitmap, const std::string& path, int pageWidth, int pageHeight);

// Removes the temporary files a write left behind when the program ended in its middle (a
// page file name followed by ".tmp" and anything). Must not run while pages are written.
void RemoveLeftoverTemporaries(const std::string& cacheFolder);

// Only the header; nothing when the file is shorter than 24 bytes.
std::optional<PageCacheHeader> ReadPageCacheHeader(const std::string& path);

// The header of a file that looks whole without decoding its image: kind 1, a page size some
// page could have, and an image length equal to the rest of the file. Nothing otherwise.
std::optional<PageCacheHeader> ReadWholePageCacheHeader(const std::string& path);

// Reads a file whose header and PNG check out: kind 1, a page size some page could have,
// image length equal to the rest of the file, a complete PNG whose size matches the header. Anything else gives nothing, and when
// `deleteBad` is set the bad file is deleted so that the page gets rendered again.
std::optional<PageCacheImage> ReadPageCacheFile(const std::string& path, bool deleteBad = true);

}  // namespace quillby
