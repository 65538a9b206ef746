/*
 * Reads and writes page cache files: a 24-byte header of six little-endian 32-bit fields, then a
 * PNG of the page bitmap. Writing encodes the bitmap, prefixes the header and hands the bytes to
 * WriteFileAtomically. Reading comes in three strengths: the header alone with no checks, the
 * header checked against the file's size, and the whole file with its PNG decoded and its size
 * matched against the header, optionally deleting a file that fails. RemoveLeftoverTemporaries
 * clears ".tmp" files named by digits from the cache folder.
 */
#include "engines/textures/PageCacheFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

#include "core/util/DebugLog.h"
#include "core/util/Files.h"
#include "engines/textures/PngCodec.h"

namespace quillby {

namespace {

constexpr std::size_t kHeaderBytes = 24;

// The header's page size lays the page's row out before the page renders, so a wrong one
// must not reach the view: no side beyond PDF's largest page (200 inches), and no page more
// than 32 times as long as it is wide (or the reverse).
constexpr std::int32_t kMaxPageSide = 14400;
constexpr std::int32_t kMaxPageAspect = 32;

// Example: 300x9600 passes, since 9600 equals 300 * 32, while 300x9700 fails. 600x19200 fails on
// its side alone. The product cannot overflow, because the shorter side is at most 14400.
bool IsPlausiblePageSize(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0 || width > kMaxPageSide || height > kMaxPageSide)
        return false;
    const std::int32_t shorter = std::min(width, height);
    const std::int32_t longer = std::max(width, height);
    return longer <= shorter * kMaxPageAspect;
}

// Least significant byte first; `out` must already hold at least at + 4 bytes.
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reverses Put32; the final cast restores negative values such as the stored bitmap height.
std::int32_t Get32(const std::uint8_t* in)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
                                     static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24);
}

PageCacheHeader ParseHeader(const std::uint8_t* in)
{
    return {Get32(in), Get32(in + 4), Get32(in + 8), Get32(in + 12), Get32(in + 16), Get32(in + 20)};
}

// What is wrong with a header for a file of `fileBytes` bytes; null when nothing is.
const char* HeaderFault(const PageCacheHeader& h, std::size_t fileBytes)
{
    // Kind 1 is the only kind EncodePageCacheFile writes.
    if (h.kind != 1)
        return "no image";
    if (!IsPlausiblePageSize(h.pageWidth, h.pageHeight))
        return "no page has that size";
    // Both callers ensure fileBytes is at least kHeaderBytes before calling, so the subtraction
    // cannot wrap. Example: a 5,024-byte file needs an image length of 5000.
    if (h.imageLength <= 0 || static_cast<std::size_t>(h.imageLength) != fileBytes - kHeaderBytes)
        return "image length does not match the file";
    return nullptr;
}

void DeleteFile(const std::string& path)
{
    std::error_code ec;
    // Errors go into ec, so a file that is already gone neither throws nor stops the caller.
    std::filesystem::remove(path, ec);
}

}  // namespace

std::string PageCacheFileName(int page)
{
    char name[16];
    // At least two digits: page 7 gives "07", page 123 gives "123".
    std::snprintf(name, sizeof name, "%02d", page);
    return name;
}

std::vector<std::uint8_t> EncodePageCacheFile(const Bitmap32& bitmap, int pageWidth, int pageHeight)
{
    const std::vector<std::uint8_t> png = SaveBitmap32AsPng(bitmap);
    std::vector<std::uint8_t> file(kHeaderBytes + png.size());
    Put32(file, 0, 1);
    Put32(file, 4, static_cast<std::int32_t>(png.size()));
    Put32(file, 8, bitmap.width);
    // The height is stored negated, and readers compare the decoded height with -bitmapHeight: a
    // 600-row bitmap is stored as -600.
    Put32(file, 12, -bitmap.height);
    Put32(file, 16, pageWidth);
    Put32(file, 20, pageHeight);
    // An empty PNG leaves the image length at 0, which HeaderFault rejects when the file is read.
    if (!png.empty())
        std::memcpy(file.data() + kHeaderBytes, png.data(), png.size());
    return file;
}

bool WritePageCacheFile(const Bitmap32& bitmap, const std::string& path, int pageWidth, int pageHeight)
{
    const std::vector<std::uint8_t> bytes = EncodePageCacheFile(bitmap, pageWidth, pageHeight);
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!WriteFileAtomically(path, view, 0644)) {
        DebugLogFmt("page cache write failed %s", path.c_str());
        return false;
    }
    return true;
}

void RemoveLeftoverTemporaries(const std::string& cacheFolder)
{
    const auto isLeftover = [](const std::string& name) {
        // The name must start with at least one digit, followed directly by ".tmp": "07.tmp"
        // matches, but "07" and "tmp07" do not.
        const auto digits = name.find_first_not_of("0123456789");
        return digits != 0 && digits != std::string::npos && name.compare(digits, 4, ".tmp") == 0;
    };
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(cacheFolder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        // The type check has its own error code, so an entry whose type cannot be read counts as
        // not a regular file and is skipped.
        if (isLeftover(it->path().filename().string()) && it->is_regular_file(typeError)) {
            DebugLogFmt("removing leftover %s", it->path().c_str());
            DeleteFile(it->path().string());
        }
    }
}

std::optional<PageCacheHeader> ReadPageCacheHeader(const std::string& path)
{
    // No field is checked here; only a file shorter than the header gives nullopt.
    std::ifstream in(path, std::ios::binary);
    std::uint8_t raw[kHeaderBytes];
    if (!in.read(reinterpret_cast<char*>(raw), kHeaderBytes))
        return std::nullopt;
    return ParseHeader(raw);
}

std::optional<PageCacheHeader> ReadWholePageCacheHeader(const std::string& path)
{
    // Opening at the end lets tellg give the file size before the header is read from the start.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    const std::streamoff size = in.tellg();
    std::uint8_t raw[kHeaderBytes];
    if (size < static_cast<std::streamoff>(kHeaderBytes) || !in.seekg(0) ||
        !in.read(reinterpret_cast<char*>(raw), kHeaderBytes))
        return std::nullopt;
    const PageCacheHeader header = ParseHeader(raw);
    if (HeaderFault(header, static_cast<std::size_t>(size)) != nullptr)
        return std::nullopt;
    return header;
}

std::optional<PageCacheImage> ReadPageCacheFile(const std::string& path, bool deleteBad)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stream is closed before `reject` may delete the file.
    in.close();
    const auto reject = [&](const char* why) -> std::optional<PageCacheImage> {
        DebugLogFmt("TextureFromRawFile error %s: %s", path.c_str(), why);
        if (deleteBad)
            DeleteFile(path);
        return std::nullopt;
    };
    if (bytes.size() < kHeaderBytes)
        return reject("short header");
    PageCacheImage image;
    image.header = ParseHeader(bytes.data());
    const PageCacheHeader& h = image.header;
    if (const char* fault = HeaderFault(h, bytes.size()))
        return reject(fault);
    // The PNG starts right after the header, and its length has already been matched against the
    // file.
    auto bitmap = LoadPngIntoBitmap32(bytes.data() + kHeaderBytes, bytes.size() - kHeaderBytes);
    if (!bitmap)
        return reject("broken PNG");
    if (bitmap->width != h.bitmapWidth || bitmap->height != -h.bitmapHeight)
        return reject("PNG size does not match the header");
    image.bitmap = std::move(*bitmap);
    return image;
}

}  // namespace quillby
