/*
 * Tests the texture routines: rounding a size up to a power of two, the night and sepia colour
 * filters, the texture colour pass fed all at once or as RGB or grey bands, the top-down 32-bit
 * BMP stream, the PNG codec, and the page cache file, which is a 24-byte header followed by PNG
 * bytes. Most tests build pixels with Pattern, whose seeded generator gives the same bytes on
 * every run. They then check that two routes give the same result, such as a pixel filtered alone
 * against the same pixel inside a page, or a recycled texture against a fresh one. Cache file
 * tests write into folders from test::MakeTempDir and also check which files are left afterwards.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include "engines/textures/BmpStream.h"
#include "engines/textures/ColourFilters.h"
#include "engines/textures/PageCacheFile.h"
#include "engines/textures/PngCodec.h"
#include "engines/textures/TextureSize.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;
using namespace quillby;

namespace {

// Builds a 1 x 1 bitmap from its four bytes in memory order, so that a filter's effect on one
// pixel can be compared byte by byte.
Bitmap32 OnePixel(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    Bitmap32 b(1, 1);
    b.pixels = {b0, b1, b2, b3};
    return b;
}

// Sets the fourth byte of every pixel, the one the filters keep, to 255. Every other byte comes
// from a Mersenne Twister seeded with seed and is cut to its low 8 bits. The same size and seed
// always give the same bytes, so two Patterns made with equal arguments compare equal.
Bitmap32 Pattern(int width, int height, unsigned seed)
{
    Bitmap32 b(width, height);
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < b.pixels.size(); ++i)
        b.pixels[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(random());
    return b;
}

// Reads the whole file as raw bytes; istreambuf_iterator skips no whitespace. The extra
// parentheses stop the first argument from being parsed as a function declaration.
std::vector<std::uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(TextureSize, NextPowerOfTwoHasAFloorOf64)
{
    // Each pair holds an input and the result it must give. Zero, negative values and anything up
    // to 64 give 64, and an exact power gives itself. A value just above a power goes to the next
    // one, so 64.5 gives 128 and 4097 gives 8192.
    const std::pair<double, int> cases[] = {{0, 64},    {-5, 64},    {64, 64},     {64.5, 128}, {300, 512},
                                            {512, 512}, {513, 1024}, {4096, 4096}, {4097, 8192}};
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(NextPowerOfTwo(x), expected) << x;
}

TEST(ColourFilters, NightInvertsColourAndKeepsAlpha)
{
    // Night mode turns each of the first three bytes c into 255 - c, so 10 becomes 245, 200
    // becomes 55 and 30 becomes 225.
    Bitmap32 b = OnePixel(10, 200, 30, 255);
    ApplyNightColours(b);
    EXPECT_EQ(b.pixels, (std::vector<std::uint8_t> {245, 55, 225, 255}));
    // Mode 1 of ApplyColourMode matches ApplyNightColours, and an alpha of 7 shows that the fourth
    // byte passes through whatever its value.
    Bitmap32 mode = OnePixel(10, 200, 30, 7);
    ApplyColourMode(mode, 1);
    EXPECT_EQ(mode.pixels, (std::vector<std::uint8_t> {245, 55, 225, 7}));
}

// A page is runs of one colour broken by anti-aliased edges: runs of every length, starting at
// every offset, with alpha varying inside them, in rows of widths that leave a remainder. Each
// filtered pixel must equal the same pixel filtered alone.
TEST(ColourFilters, RunsAndEdgesFilterAsEachPixelAlone)
{
    // Four colours, taken in turn, one per run.
    const std::uint8_t colours[][3] = {{255, 255, 255}, {0, 0, 0}, {12, 200, 77}, {128, 128, 129}};
    for (const int width : {1, 3, 4, 5, 67}) {
        Bitmap32 page(width, 9);
        // runLeft starts at 1, so the first pixel at once moves to colour 1 with a run of 2. Each
        // later run is one pixel longer than the last and wraps from 37 back to 1.
        std::size_t colour = 0, runLeft = 1, run = 1;
        for (std::size_t i = 0; i < page.pixels.size(); i += 4) {
            if (--runLeft == 0) {
                colour = (colour + 1) % 4;
                run = run % 37 + 1;  // up to runs longer than the blocks the filters take at once
                runLeft = run;
            }
            std::copy(colours[colour], colours[colour] + 3, page.pixels.begin() + static_cast<std::ptrdiff_t>(i));
            // Alpha is the byte offset times 7, cut to 8 bits. It changes from pixel to pixel
            // inside a run, so a filter cannot take a whole run as having one alpha.
            page.pixels[i + 3] = static_cast<std::uint8_t>(i * 7);
        }
        for (const int mode : {kNightColours, kSepiaColours}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " mode " << mode);
            // filtered is a copy, so page keeps the unfiltered bytes that each lone pixel is built
            // from.
            Bitmap32 filtered = page;
            ApplyColourMode(filtered, mode);
            for (std::size_t i = 0; i < page.pixels.size(); i += 4) {
                Bitmap32 alone = OnePixel(page.pixels[i], page.pixels[i + 1], page.pixels[i + 2], page.pixels[i + 3]);
                ApplyColourMode(alone, mode);
                // ASSERT stops at the first pixel that differs, so one fault is reported once and
                // not again for every pixel after it.
                ASSERT_TRUE(std::equal(alone.pixels.begin(), alone.pixels.end(),
                                       filtered.pixels.begin() + static_cast<std::ptrdiff_t>(i)))
                    << "pixel " << i / 4;
            }
        }
    }
}

TEST(ColourFilters, SepiaTintsByLuminanceBitExact)
{
    // White gives the tint itself, 245, 239 and 220, which are the factors the check below
    // multiplies luminance by. Black stays black, and alpha 9 is kept.
    Bitmap32 white = OnePixel(255, 255, 255, 255);
    ApplySepia(white);
    EXPECT_EQ(white.pixels, (std::vector<std::uint8_t> {245, 239, 220, 255}));
    Bitmap32 black = OnePixel(0, 0, 0, 9);
    ApplyColourMode(black, 2);
    EXPECT_EQ(black.pixels, (std::vector<std::uint8_t> {0, 0, 0, 9}));
    Bitmap32 other = OnePixel(255, 255, 255, 1);
    ApplyColourMode(other, 7);  // any mode but 0 and 1 is sepia
    EXPECT_EQ(other.pixels, (std::vector<std::uint8_t> {245, 239, 220, 1}));

    // Every pixel against the formula computed directly, rounding halves to even.
    Bitmap32 many = Pattern(64, 64, 5);
    // Writes all 256 greys into the first four rows, grey v at column v % 64 of row v / 64; grey
    // 130, for example, lands at column 2 of row 2. Every other pixel keeps Pattern's random
    // colours.
    for (int v = 0; v < 256; ++v) {
        std::uint8_t* p = many.Pixel(v % 64, v / 64);
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(v);
        p[3] = static_cast<std::uint8_t>(v * 7);  // runs of greys are taken several at once
    }
    const Bitmap32 before = many;
    ApplySepia(many);
    for (std::size_t i = 0; i < many.pixels.size(); i += 4) {
        // Luminance uses the Rec. 709 weights: 0.2126 for the third byte, 0.7152 for the second
        // and 0.0722 for the first.
        const double l = 0.2126 * before.pixels[i + 2] + 0.7152 * before.pixels[i + 1] + 0.0722 * before.pixels[i];
        // Rounds to the nearest whole number and sends a tie to the even one, so 2.5 gives 2 and
        // 3.5 gives 4, where std::round would give 3 for 2.5.
        const auto even = [](double x) {
            const double f = std::floor(x);
            const double diff = x - f;
            if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2) != 0))
                return f + 1;
            return f;
        };
        // Each colour byte must equal luminance times its tint byte over 255, rounded; for white,
        // 255 * 245 / 255 is 245.
        ASSERT_EQ(many.pixels[i], even(l * 245 / 255)) << i;
        ASSERT_EQ(many.pixels[i + 1], even(l * 239 / 255)) << i;
        ASSERT_EQ(many.pixels[i + 2], even(l * 220 / 255)) << i;
        ASSERT_EQ(many.pixels[i + 3], before.pixels[i + 3]) << i;
    }
}

TEST(BmpStream, TopDown32BitRoundTripAndHeaderFields)
{
    const Bitmap32 image = Pattern(5, 3, 1);
    const std::vector<std::uint8_t> stream = EncodeBmp32TopDown(image);
    // The 54 header bytes come before 5 x 3 pixels of 4 bytes each, 114 bytes in all, so no row
    // padding and no palette is written.
    ASSERT_EQ(stream.size(), 5u * 3 * 4 + 54);
    EXPECT_EQ(stream[0], 'B');
    EXPECT_EQ(stream[1], 'M');
    const auto read = ReadBmpStream(stream);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 5);
    // The negative height marks rows stored top-down, and the pixel bytes follow in the bitmap's
    // own order.
    EXPECT_EQ(read->height, -3);
    EXPECT_EQ(read->bitsPerPixel, 32);
    EXPECT_EQ(read->pixels, image.pixels);
    EXPECT_EQ(Bitmap32FromBmpStream(stream), image);

    // Palette entries counted by the header are skipped; an image size of 0 is computed.
    std::vector<std::uint8_t> withPalette = stream;
    // Inserts eight bytes after the header, room for two 4-byte palette entries, and sets byte 46,
    // the low byte of the BMP header's colour count, to 2. The reader must find the pixels after
    // those entries.
    withPalette.insert(withPalette.begin() + 54, 8, 0xEE);
    withPalette[46] = 2;
    // Zeroes the four-byte image size field at offset 34, so the reader must work out the size
    // itself.
    std::memset(withPalette.data() + 34, 0, 4);
    const auto skipped = ReadBmpStream(withPalette);
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->pixels, image.pixels);

    // A stream one byte short of its pixels, and one of only three bytes, must both give an empty
    // result.
    const std::vector<std::uint8_t> cut(stream.begin(), stream.end() - 1);
    EXPECT_FALSE(ReadBmpStream(cut));
    EXPECT_FALSE(ReadBmpStream({'B', 'M', 0}));
}

TEST(PngCodec, TruecolourLevelNineRoundTripsPixelExact)
{
    const Bitmap32 image = Pattern(37, 23, 2);
    const std::vector<std::uint8_t> png = SaveBitmap32AsPng(image);
    // The 8-byte signature plus the IHDR chunk (4 length, 4 type, 13 data and 4 CRC bytes) make 33
    // bytes, the least a PNG can start with.
    ASSERT_GT(png.size(), 33u);
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_EQ(std::memcmp(png.data(), signature, 8), 0);
    // IHDR data starts at offset 16 and width and height take bytes 16 to 23, so bit depth is at
    // 24, colour type at 25 and interlace at 28.
    EXPECT_EQ(png[24], 8);  // bit depth
    EXPECT_EQ(png[25], 2);  // truecolour, no alpha
    EXPECT_EQ(png[28], 0);  // not interlaced
    const auto back = LoadPngIntoBitmap32(png.data(), png.size());
    ASSERT_TRUE(back);
    // The file is saved without alpha yet reads back equal, which holds because Pattern sets every
    // alpha byte to 255.
    EXPECT_EQ(*back, image);
    // With the last 20 bytes gone, the image ends inside its final chunks, and loading must fail.
    EXPECT_FALSE(LoadPngIntoBitmap32(png.data(), png.size() - 20));
}

TEST(PngCodec, AlphaChannelIsCopied)
{
    // Qt saves an RGBA image as a PNG that has an alpha channel.
    QImage source(2, 1, QImage::Format_RGBA8888);
    source.setPixelColor(0, 0, QColor(10, 20, 30, 40));
    source.setPixelColor(1, 0, QColor(50, 60, 70, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, "PNG"));
    const auto back = LoadPngIntoBitmap32(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          static_cast<std::size_t>(bytes.size()));
    ASSERT_TRUE(back);
    // The bytes come back in the order of the QColor arguments, with alpha last and unchanged.
    EXPECT_EQ(back->pixels, (std::vector<std::uint8_t> {10, 20, 30, 40, 50, 60, 70, 255}));
}

TEST(PageCacheFile, NamesHaveAtLeastTwoDigits)
{
    // Numbers below 10 get a leading zero; larger ones are written out in full.
    EXPECT_EQ(PageCacheFileName(7), "07");
    EXPECT_EQ(PageCacheFileName(17), "17");
    EXPECT_EQ(PageCacheFileName(100), "100");
}

TEST(PageCacheFile, ExactHeaderThenPngAndPixelExactRoundTrip)
{
    const fs::path dir = test::MakeTempDir("cache");
    const fs::path path = dir / PageCacheFileName(7);
    const Bitmap32 image = Pattern(512, 512, 3);
    // Page size 300 x 400 goes into the header alongside the 512 x 512 bitmap.
    ASSERT_TRUE(WritePageCacheFile(image, path.string(), 300, 400));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left

    const std::vector<std::uint8_t> bytes = ReadAll(path);
    ASSERT_GT(bytes.size(), 32u);
    // The header's length field counts every byte after the 24-byte header.
    const std::uint32_t length = static_cast<std::uint32_t>(bytes.size() - 24);
    const std::vector<std::uint8_t> header(bytes.begin(), bytes.begin() + 24);
    // Six little-endian 32-bit fields: kind 1, the PNG length, bitmap width 512, height -512 in
    // two's complement, then page width 300 (0x012C) and page height 400 (0x0190).
    const std::vector<std::uint8_t> expected = {1,
                                                0,
                                                0,
                                                0,
                                                static_cast<std::uint8_t>(length),
                                                static_cast<std::uint8_t>(length >> 8),
                                                static_cast<std::uint8_t>(length >> 16),
                                                static_cast<std::uint8_t>(length >> 24),
                                                0x00,
                                                0x02,
                                                0,
                                                0,  // 512
                                                0x00,
                                                0xFE,
                                                0xFF,
                                                0xFF,  // -512
                                                0x2C,
                                                0x01,
                                                0,
                                                0,  // 300
                                                0x90,
                                                0x01,
                                                0,
                                                0};  // 400
    EXPECT_EQ(header, expected);
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The PNG starts right after the header.
    EXPECT_EQ(std::memcmp(bytes.data() + 24, signature, 8), 0);

    // Reading back gives the bitmap and all four header sizes, with the height still negative.
    const auto read = ReadPageCacheFile(path.string());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bitmap, image);
    EXPECT_EQ(read->header.bitmapWidth, 512);
    EXPECT_EQ(read->header.bitmapHeight, -512);
    EXPECT_EQ(read->header.pageWidth, 300);
    EXPECT_EQ(read->header.pageHeight, 400);
}

TEST(PageCacheFile, AFileThatDoesNotCheckOutIsDeleted)
{
    const Bitmap32 image = Pattern(64, 128, 4);
    const fs::path dir = test::MakeTempDir("cache");
    // Each case damages a freshly written file. Its lambda captures nothing, so it converts to
    // this plain function pointer.
    struct Case {
        const char* name;
        void (*damage)(const fs::path&);
    };
    const Case cases[] = {
        {"cut off in the PNG", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) - 10); }},
        {"cut off in the header", [](const fs::path& p) { fs::resize_file(p, 20); }},
        {"kind is not 1",
         [](const fs::path& p) {
             // Opening for both reading and writing keeps the file's length and overwrites in
             // place; put at offset 0 changes the kind field.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.put(2);
         }},
        {"PNG bytes broken",
         [](const fs::path& p) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             // Offset 24 + 40 is inside the PNG, past its signature and IHDR, so the cache header
             // stays valid and only image data is broken.
             f.seekp(24 + 40);
             f << "garbage garbage garbage";
         }},
        {"size differs from the header",
         [](const fs::path& p) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             // Byte 8 is the low byte of the bitmap width, so writing 128 there makes the header's
             // width disagree with the PNG while the file stays whole.
             f.seekp(8);
             f.put(static_cast<char>(128));
         }},
    };
    for (const Case& c : cases) {
        // Every case writes the same name again; the case before it has already deleted the file.
        const fs::path path = dir / "05";
        ASSERT_TRUE(WritePageCacheFile(image, path.string(), 30, 40));
        c.damage(path);
        // A file cut to 20 bytes has no full header, so only longer files are checked. For those,
        // the header alone still reads, even though the rest is damaged.
        if (fs::file_size(path) >= 24) {
            const auto header = ReadPageCacheHeader(path.string());
            ASSERT_TRUE(header) << c.name;
            EXPECT_EQ(header->pageWidth, 30) << c.name;  // sizes still reported
        }
        // In every case the full read fails and the file is removed.
        EXPECT_FALSE(ReadPageCacheFile(path.string())) << c.name;
        EXPECT_FALSE(fs::exists(path)) << c.name;
    }
}

TEST(PageCacheFile, APageSizeNoPageHasIsRefused)
{
    // The header's page size lays the row out before the page renders: 1 x 100000 would make
    // a row tens of millions of units high.
    struct Case {
        int width, height;
        bool accepted;
    };
    // 10 x 320 is accepted while 10 x 321 and 400 x 1 are refused, and 14400 on a side is accepted
    // while 14401 is not. Zero or negative sides are refused too.
    const Case cases[] = {
        {300, 400, true},   {595, 842, true},    {14400, 14400, true}, {10, 320, true},
        {1, 100000, false}, {0, 400, false},     {300, 0, false},      {-300, 400, false},
        {300, -400, false}, {14401, 400, false}, {10, 321, false},     {400, 1, false},
    };
    // One path serves every case: an accepted file stays and is overwritten by the next write, and
    // a refused one is deleted.
    const fs::path path = test::MakeTempDir("cache") / "05";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // The bitmap is always 64 x 64; only the page size in the header changes.
        ASSERT_TRUE(WritePageCacheFile(Pattern(64, 64, 1), path.string(), c.width, c.height));
        const auto read = ReadPageCacheFile(path.string());
        EXPECT_EQ(read.has_value(), c.accepted);
        EXPECT_EQ(fs::exists(path), c.accepted);  // a refused file goes, and the page renders anew
    }
}

// Draws a page into a texture's top-left corner as the renderer does: nothing else is touched.
void DrawPageInto(Bitmap32& texture, const Bitmap32& page)
{
    // Copies each page row into the same row of the texture, so the texture must be at least as
    // wide and tall as the page. Bytes to the right of the page and below it are left as they
    // were.
    for (int y = 0; y < page.height; ++y)
        std::memcpy(texture.Row(y), page.Row(y), page.RowBytes());
}

TEST(ColourFilters, RecycledTextureGivesTheSamePixelsAsAFreshOne)
{
    // The render thread draws page after page into one buffer; what the previous page left
    // outside the next one must never show, whatever the sizes and modes.
    struct Step {
        int width, height, mode;
    };
    struct Case {
        Step first, second;
    };
    const Case cases[] = {
        {{100, 50, kNightColours}, {100, 50, kNightColours}},  // same size and mode
        {{100, 50, kDayColours}, {90, 40, kDayColours}},  // smaller: the old page's edge is outside now
        {{100, 50, kSepiaColours}, {100, 40, kSepiaColours}},  // only shorter
        {{90, 40, kSepiaColours}, {100, 50, kSepiaColours}},  // larger
        {{100, 50, kDayColours}, {100, 50, kNightColours}},  // another mode's white outside
        {{100, 50, kNightColours}, {100, 50, kDayColours}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first.width << "x" << c.first.height << " mode " << c.first.mode
                                        << ", then " << c.second.width << "x" << c.second.height << " mode "
                                        << c.second.mode);
        // Both textures get the same second page, so any difference comes from what the first page
        // and its mode left behind.
        const Bitmap32 secondPage = Pattern(c.second.width, c.second.height, 4);
        // The recycled texture is built with 0 and the fresh one with 255. Equality therefore
        // means the texture filter rewrites the area outside the page to what the whole filter
        // gives the fresh texture.
        Bitmap32 recycled(128, 64, 0);
        DrawPageInto(recycled, Pattern(c.first.width, c.first.height, 3));
        ApplyColourModeToTexture(recycled, c.first.width, c.first.height, c.first.mode);
        DrawPageInto(recycled, secondPage);
        ApplyColourModeToTexture(recycled, c.second.width, c.second.height, c.second.mode);

        Bitmap32 fresh(128, 64, 255);
        DrawPageInto(fresh, secondPage);
        // The reference filters the whole fresh texture, including the area outside the page.
        ApplyColourMode(fresh, c.second.mode);
        EXPECT_EQ(recycled, fresh);
    }
}

TEST(ColourFilters, TextureShortcutGivesTheSamePixelsAsTheWholeFilter)
{
    for (const int mode : {kDayColours, kNightColours, kSepiaColours}) {
        Bitmap32 texture(128, 64, 255);
        CopyIntoTopLeft(Pattern(100, 50, 9), texture);
        Bitmap32 whole = texture;
        // whole is filtered before the bytes outside the page are changed below.
        ApplyColourMode(whole, mode);
        // Whatever lay outside the page before is replaced.
        for (int y = 50; y < 64; ++y)
            texture.Pixel(3, y)[1] = 7;
        // Column 3 in rows 50 to 63 lies below the page and column 120 of row 10 lies to its
        // right; both must still end up equal to whole.
        texture.Pixel(120, 10)[0] = 9;
        ApplyColourModeToTexture(texture, 100, 50, mode);
        EXPECT_EQ(texture, whole) << mode;
    }
}

// The page's rows given as 3-byte bands, as the renderer draws them, with rows longer than the
// page: the texture of the whole pass over the same page drawn opaque at 4 bytes, in every mode,
// for widths below, at and across the groups of pixels written at once, into a texture that held
// anything before.
TEST(ColourFilters, RgbBandsGiveTheWholePass)
{
    struct Case {
        int width, height, bandRows, strideExtra;
    };
    // Band heights both divide the height and leave a shorter last band, some strides carry extra
    // bytes after each row, and the widths go down to 1.
    const Case cases[] = {{100, 50, 7, 5}, {100, 50, 64, 0}, {11, 9, 2, 0},
                          {10, 9, 4, 3},   {1, 3, 1, 0},     {64, 64, 16, 1}};
    for (const int mode : {kDayColours, kNightColours, kSepiaColours}) {
        for (const Case c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << mode << ", " << c.width << " x " << c.height << " in bands of " << c.bandRows);
            // Rows of colours, of paper and of greys: each way the filters take.
            Bitmap32 page = Pattern(c.width, c.height, 6);
            // Rows where y % 3 is 1 become paper, 255 in all three bytes; rows where it is 2
            // become greys of x % 256. Every third row keeps Pattern's colours.
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; y % 3 != 0 && x < c.width; ++x)
                    std::memset(page.Pixel(x, y), y % 3 == 1 ? 255 : x % 256, 3);
            // The reference draws the page opaque at 4 bytes, since Pattern's alpha is 255, and
            // filters it with the one-call texture filter.
            Bitmap32 whole(128, 64, 0);
            DrawPageInto(whole, page);
            ApplyColourModeToTexture(whole, c.width, c.height, mode);

            // The texture fed by bands starts as random bytes, so anything the pass leaves
            // unwritten shows up as a difference.
            Bitmap32 texture = Pattern(128, 64, 7);
            TextureColourPass pass(texture, c.width, c.height, mode);
            // The stride is longer than the row's 3 * width bytes by strideExtra. The gap is
            // filled with 0xAB, which must never reach the texture.
            const std::size_t stride = static_cast<std::size_t>(c.width) * 3 + static_cast<std::size_t>(c.strideExtra);
            for (int top = 0; top < c.height; top += c.bandRows) {
                // The last band takes whatever rows are left: 50 rows in bands of 7 end with a
                // band of 1.
                const int rows = std::min(c.bandRows, c.height - top);
                std::vector<std::uint8_t> band(stride * static_cast<std::size_t>(rows), 0xAB);
                for (int y = 0; y < rows; ++y)
                    for (int x = 0; x < c.width; ++x)
                        std::memcpy(&band[stride * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 3],
                                    page.Pixel(x, top + y), 3);
                pass.RgbRows(top, rows, band.data(), stride);
            }
            // Finish completes the texture, after which padding.colour must match too.
            pass.Finish();
            EXPECT_EQ(texture, whole);
            EXPECT_EQ(texture.padding.colour, whole.padding.colour);
        }
    }
}

// The page's rows given as greys, 1 byte a pixel, as the renderer draws a page of black and grey:
// the texture the same greys give as 3-byte bands, in every mode, with every grey, with runs of
// paper and without, for widths below, at and across the groups of pixels written at once.
TEST(ColourFilters, GreyBandsGiveWhatTheirGreysInRgbGive)
{
    for (const int mode : {kDayColours, kNightColours, kSepiaColours}) {
        for (const int width : {1, 31, 100, 301}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << width << " wide");
            constexpr int kRows = 6;
            // Each grey row is followed by 3 extra bytes of 0xAB.
            const std::size_t stride = static_cast<std::size_t>(width) + 3;
            std::vector<std::uint8_t> grey(stride * kRows, 0xAB);
            // Row 0 is all paper. Row 1 alternates 40-pixel stretches of paper with the grey x,
            // cut to a byte. Rows 2 to 5 take (x * 7 + y * 61) % 256.
            for (int y = 0; y < kRows; ++y)
                for (int x = 0; x < width; ++x)
                    grey[stride * static_cast<std::size_t>(y) + static_cast<std::size_t>(x)] =
                        static_cast<std::uint8_t>(y == 0       ? 255
                                                      : y == 1 ? (x / 40 % 2 == 0 ? 255 : x)
                                                               : (x * 7 + y * 61) % 256);
            // The RGB rows repeat each grey byte three times, gap bytes included, so the RGB
            // stride is three times the grey one.
            std::vector<std::uint8_t> rgb(stride * 3 * kRows);
            for (std::size_t i = 0; i < grey.size(); ++i)
                std::memset(&rgb[3 * i], grey[i], 3);

            // Both textures start from the same random Pattern, which is wider than any page
            // tested.
            Bitmap32 fromRgb = Pattern(512, 8, 7);
            TextureColourPass rgbPass(fromRgb, width, kRows, mode);
            rgbPass.RgbRows(0, kRows, rgb.data(), stride * 3);
            rgbPass.Finish();
            Bitmap32 fromGrey = Pattern(512, 8, 7);
            TextureColourPass greyPass(fromGrey, width, kRows, mode);
            // Grey rows are given in two bands, 4 rows and then 2; the second band starts at row
            // 4, with its pointer moved 4 strides on.
            greyPass.GreyRows(0, 4, grey.data(), stride);
            greyPass.GreyRows(4, kRows - 4, grey.data() + 4 * stride, stride);
            greyPass.Finish();
            EXPECT_EQ(fromGrey, fromRgb);
            EXPECT_EQ(fromGrey.padding.colour, fromRgb.padding.colour);
        }
    }
}

// The colour pass given the page's rows a band at a time, as the renderer finishes them, gives
// the texture of the pass over the whole page, whatever the band height and whatever the buffer
// held; until it is finished nothing is believed of the padding.
TEST(ColourFilters, PassInBandsGivesTheWholePass)
{
    for (const int mode : {kDayColours, kNightColours, kSepiaColours}) {
        // -1 leaves the texture as it was built. Adding 0 turns each constant into an int, so the
        // braced list has a single element type.
        for (const int previousMode : {-1, 0 + kDayColours, 0 + kNightColours, 0 + kSepiaColours}) {
            for (const int bandRows : {1, 7, 50, 64}) {
                SCOPED_TRACE(testing::Message()
                             << "mode " << mode << " after " << previousMode << ", bands of " << bandRows);
                Bitmap32 texture(128, 64, 0);
                if (previousMode >= 0) {
                    // The previous page, 110 x 60, is larger than the next one, so it leaves
                    // filtered bytes beyond the 100 x 50 page.
                    DrawPageInto(texture, Pattern(110, 60, 3));
                    ApplyColourModeToTexture(texture, 110, 60, previousMode);
                }
                DrawPageInto(texture, Pattern(100, 50, 4));
                // whole is copied after the second page is drawn, so both textures start from the
                // same bytes.
                Bitmap32 whole = texture;
                ApplyColourModeToTexture(whole, 100, 50, mode);

                TextureColourPass pass(texture, 100, 50, mode);
                // Rows takes no data: the rows must already be drawn into the texture, unlike
                // RgbRows and GreyRows, which are handed the bytes.
                for (int top = 0; top < 50; top += bandRows)
                    pass.Rows(top, std::min(bandRows, 50 - top));
                // Until Finish, padding width reads -1.
                EXPECT_EQ(texture.padding.width, -1);
                pass.Finish();
                EXPECT_EQ(texture, whole);
                EXPECT_EQ(texture.padding.width, whole.padding.width);
                EXPECT_EQ(texture.padding.height, whole.padding.height);
                EXPECT_EQ(texture.padding.colour, whole.padding.colour);
            }
        }
    }
}
