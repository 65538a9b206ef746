#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engines/render/BookGeometry.h"
#include "engines/render/TMuRenderer.h"
#include "engines/textures/BmpStream.h"
#include "engines/textures/ColourFilters.h"
#include "engines/textures/TextureImage.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/render/FigurePages.h"
#include "tests/unit/render/FontPackFixture.h"
#include "tests/unit/render/PackFixture.h"
#include "tests/unit/render/Type3PackFixture.h"

namespace fs = std::filesystem;
using namespace quillby;
using quillby::test::MakeTempDir;

namespace {

BookGeometry FixtureBook(const std::string& id, int pageCount, int packSize, bool rtl,
                         test::FixturePaper paper = test::FixturePaper::White)
{
    BookGeometry book {id, pageCount, packSize, rtl, (MakeTempDir("book") / id).string()};
    test::WriteFixtureBook(book, paper);
    return book;
}

std::uint64_t Digest(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t h = 1469598103934665603ULL;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 1099511628211ULL;
    return h;
}

// The pixels `mutool draw -c rgba` (or `colours`) makes of one page at the given size, read from
// its PAM file.
std::vector<std::uint8_t> MutoolPixels(const fs::path& pack, int pageInPack, int width, int height,
                                       const std::string& colours = "rgba")
{
    const fs::path out = MakeTempDir("pam") / "page.pam";
    const std::string command = "mutool draw -q -o '" + out.string() + "' -w " + std::to_string(width) + " -h " +
        std::to_string(height) + " -c " + colours + " '" + pack.string() + "' " + std::to_string(pageInPack);
    EXPECT_TRUE(test::RunCommand(command + " 2>/dev/null")) << command;
    std::ifstream in(out, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text(bytes.begin(), bytes.end());
    const auto end = text.find("ENDHDR\n");
    if (end == std::string::npos)
        return {};
    return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(end + 7), bytes.end());
}

void ExpectMarker(const Bitmap32& image, int bookPage)
{
    const test::PageMarker m = test::MarkerOf(bookPage);
    const double sx = static_cast<double>(image.width) / test::kFixturePageWidth;
    const double sy = static_cast<double>(image.height) / test::kFixturePageHeight;
    const std::uint8_t* centre = image.Pixel(static_cast<int>((m.left + 20) * sx), static_cast<int>((m.top + 20) * sy));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(centre[c], m.rgb[static_cast<std::size_t>(c)], 1) << "page " << bookPage << " channel " << c;
    EXPECT_EQ(centre[3], 255);
    const std::uint8_t* corner = image.Pixel(2, 2);
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 255);
    EXPECT_EQ(corner[2], 255);
    EXPECT_EQ(corner[3], 255);
}

}  // namespace

TEST(PackGeometry, NamesAndPageMappingFollowTheTables)
{
    EXPECT_EQ(PackFileName("4711", 0), "0000004711_0.nuv");
    EXPECT_EQ(PackFileName("4711", 12), "0000004711_12.nuv");
    EXPECT_EQ(PackFileName("1234567890", 3), "1234567890_3.nuv");
    EXPECT_EQ(PackFileName("123456789012", 1), "123456789012_1.nuv");
    EXPECT_EQ(PackFilePath("/books/4711/", "4711", 2), "/books/4711/0000004711_2.nuv");
    EXPECT_EQ(PackFilePath("/books/4711", "4711", 2), "/books/4711/0000004711_2.nuv");

    EXPECT_EQ(PackCount(20, 10), 2);
    EXPECT_EQ(PackCount(25, 10), 3);
    EXPECT_EQ(PagesInPack(25, 10, 2), 5);
    EXPECT_EQ(PagesInPack(20, 10, 1), 10);
    EXPECT_EQ(PagesInPack(20, 10, 2), 0);

    struct Case {
        int pageCount, packSize;
        bool rtl;
        int page;
        std::optional<PackLocation> expected;
    };
    const Case cases[] = {
        {40, 10, false, 1, PackLocation {0, 1}},   {40, 10, false, 23, PackLocation {2, 3}},
        {20, 10, false, 20, PackLocation {1, 10}}, {20, 10, false, 11, PackLocation {1, 1}},
        {25, 10, true, 1, PackLocation {2, 5}},    {25, 10, true, 6, PackLocation {1, 10}},
        {25, 10, true, 25, PackLocation {0, 1}},   {25, 10, true, 15, PackLocation {1, 1}},
        {25, 0, false, 3, std::nullopt},           {25, -1, true, 3, std::nullopt},
        {25, 10, false, 0, std::nullopt},          {25, 10, false, 26, std::nullopt},
    };
    for (const Case& c : cases) {
        const BookGeometry book {"4711", c.pageCount, c.packSize, c.rtl, "/b"};
        EXPECT_EQ(LocatePage(book, c.page), c.expected)
            << c.pageCount << "/" << c.packSize << " rtl " << c.rtl << " page " << c.page;
    }
}

TEST(MuRenderer, EveryPageOfAThreePackBookRendersItsOwnMarker)
{
    // The right-to-left book's pages paint no background: the renderer's white shows.
    for (const bool rtl : {false, true}) {
        const BookGeometry book =
            FixtureBook(rtl ? "77" : "76", 25, 10, rtl, rtl ? test::FixturePaper::None : test::FixturePaper::White);
        TMuRenderer renderer;
        ASSERT_TRUE(renderer.Open(book));
        ASSERT_TRUE(renderer.IsOpen());
        for (int page = 1; page <= book.pageCount; ++page) {
            EXPECT_EQ(renderer.PageSize(page), (PageExtent {300, 400})) << page;
            Bitmap32 image;
            ASSERT_TRUE(renderer.RenderPage(page, 150, 200, image)) << "page " << page << " rtl " << rtl;
            ASSERT_EQ(image.width, 150);
            ASSERT_EQ(image.height, 200);
            ExpectMarker(image, page);
        }
        // Reading another page's size in between does not change which page renders.
        for (int page = 1; page < book.pageCount; ++page) {
            renderer.PageSize(page + 1);
            Bitmap32 image;
            ASSERT_TRUE(renderer.RenderPage(page, 150, 200, image)) << "page " << page << " rtl " << rtl;
            ExpectMarker(image, page);
        }
        EXPECT_EQ(renderer.OpenFiles().size(), 3u);
    }
}

TEST(MuRenderer, PixelsEqualMutoolDrawOfTheSamePage)
{
    const BookGeometry book = FixtureBook("78", 25, 10, true);
    TMuRenderer renderer;
    renderer.Open(book);
    struct Case {
        int page, width, height;
    };
    for (const Case c : {Case {1, 150, 200}, Case {6, 300, 400}, Case {13, 600, 800}, Case {25, 75, 100}}) {
        const auto location = LocatePage(book, c.page);
        ASSERT_TRUE(location);
        Bitmap32 ours;
        ASSERT_TRUE(renderer.RenderPage(c.page, c.width, c.height, ours));
        const std::vector<std::uint8_t> theirs =
            MutoolPixels(test::FixturePackPath(book, location->pack), location->pageInPack, c.width, c.height);
        ASSERT_EQ(theirs.size(), ours.pixels.size()) << "page " << c.page;
        EXPECT_EQ(Digest(ours.pixels.data(), ours.pixels.size()), Digest(theirs.data(), theirs.size()))
            << "page " << c.page;
    }
}

// Every pack embeds its own copies of the book's fonts, which the renderer shares among the
// packs: each pack's text still renders with that pack's own fonts and widths, pixel for pixel as
// mutool draws the pack alone (on white: its RGB pixels), whichever packs came before it.
TEST(MuRenderer, PacksWithTheirOwnCopiesOfFontsRenderEachWithItsOwn)
{
    using test::PackFonts;
    const BookGeometry book {"79", 12, 2, false, (MakeTempDir("book") / "79").string()};
    test::WriteFontFixtureBook(book,
                               {PackFonts::SansAndBold, PackFonts::MappedSans, PackFonts::ShiftedSans,
                                PackFonts::WideSans, PackFonts::Swapped, PackFonts::SansAndBold});
    TMuRenderer renderer;
    renderer.Open(book);
    std::vector<std::uint64_t> mutool(static_cast<std::size_t>(book.pageCount) + 1);
    for (int page = 1; page <= book.pageCount; ++page) {
        const auto location = LocatePage(book, page);
        ASSERT_TRUE(location);
        const std::vector<std::uint8_t> theirs =
            MutoolPixels(test::FixturePackPath(book, location->pack), location->pageInPack, test::kFontPageWidth,
                         test::kFontPageHeight, "rgb");
        ASSERT_FALSE(theirs.empty());
        mutool[static_cast<std::size_t>(page)] = Digest(theirs.data(), theirs.size());
    }
    // Forwards, then backwards from a freshly opened book, so every kind of pack follows every
    // other kind.
    for (const bool backwards : {false, true}) {
        renderer.Open(book);
        for (int i = 1; i <= book.pageCount; ++i) {
            const int page = backwards ? book.pageCount + 1 - i : i;
            Bitmap32 ours;
            ASSERT_TRUE(renderer.RenderPage(page, test::kFontPageWidth, test::kFontPageHeight, ours));
            std::vector<std::uint8_t> rgb;
            for (std::size_t p = 0; p < ours.pixels.size(); p += 4)
                rgb.insert(rgb.end(), ours.pixels.begin() + static_cast<std::ptrdiff_t>(p),
                           ours.pixels.begin() + static_cast<std::ptrdiff_t>(p + 3));
            EXPECT_EQ(Digest(rgb.data(), rgb.size()), mutool[static_cast<std::size_t>(page)])
                << "page " << page << (backwards ? " backwards" : " forwards");
        }
    }
}

// A page drawn into the corner of a larger texture: the page has the pixels of the page drawn on
// its own (white where it paints nothing), and every pixel outside it keeps what it held.
TEST(MuRenderer, PageIntoATextureCornerLeavesTheRestAlone)
{
    const BookGeometry book = FixtureBook("85", 3, 10, false, test::FixturePaper::None);
    TMuRenderer renderer;
    renderer.Open(book);
    struct Case {
        int width, height, textureWidth, textureHeight;
    };
    for (const Case c : {Case {150, 200, 256, 256}, Case {150, 200, 150, 256}, Case {101, 64, 128, 64}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " in " << c.textureWidth << " x "
                                        << c.textureHeight);
        Bitmap32 alone;
        ASSERT_TRUE(renderer.RenderPage(2, c.width, c.height, alone));
        Bitmap32 texture(c.textureWidth, c.textureHeight, 7);
        ASSERT_TRUE(renderer.RenderPageInto(2, c.width, c.height, texture));
        int outsideChanged = 0;
        for (int y = 0; y < c.textureHeight; ++y) {
            if (y < c.height) {
                EXPECT_EQ(std::memcmp(texture.Row(y), alone.Row(y), alone.RowBytes()), 0) << "row " << y;
            }
            for (int x = y < c.height ? c.width : 0; x < c.textureWidth; ++x)
                outsideChanged += std::memcmp(texture.Pixel(x, y), "\7\7\7\7", 4) != 0;
        }
        EXPECT_EQ(outsideChanged, 0);
    }
}

// A page drawn band by band: the bands come top to bottom and cover the page, and their rows
// hold the pixels of one pass (which are mutool's), lines of one text object across band edges
// included. A page in black and greys comes in grey; a page with colour, or with a grey in RGB that
// is not exactly the grey colour space's, comes in RGB, after any bands drawn in grey before the
// colour was met. A page found to have colour is drawn in RGB at once the next time, and so is
// every page of a pack in which two were found.
TEST(MuRenderer, BandsGiveThePixelsOfOnePass)
{
    const BookGeometry book {"86", 8, 4, false, (MakeTempDir("book") / "86").string()};
    test::WriteFontFixtureBook(book, {test::PackFonts::SansAndBold, test::PackFonts::Swapped});
    TMuRenderer renderer;
    renderer.Open(book);
    struct Case {
        int page, width, height;
        bool grey;  // the page comes in grey
        bool severalBands;
        bool greyBandsFirst;  // bands drawn in grey came before the page was drawn again in RGB
    };
    // Bands of two megabytes; one band, without a display list, up to four megabytes. Pages 3 and
    // 4, of the first pack, have colour; page 4 in its lower half, under the bands above it.
    const Case cases[] = {
        {1, 2000, 2400, true, true, false},  {4, 2000, 2400, false, true, true},  {2, 1300, 1800, true, false, false},
        {4, 1300, 1800, false, true, false}, {4, 2000, 2400, false, true, false}, {3, 900, 1200, false, false, false},
        {1, 2000, 2400, false, true, false}, {5, 2000, 2400, true, true, false},  {3, 150, 200, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " at " << c.width << " x " << c.height);
        Bitmap32 onePass;
        ASSERT_TRUE(renderer.RenderPage(c.page, c.width, c.height, onePass));
        int next = 0;
        int bands = 0;
        int rowsDiffering = 0;
        bool grey = false;
        bool greyBandsFirst = false;
        ASSERT_TRUE(renderer.RenderPageInBands(c.page, c.width, c.height, [&](const PageBand& band) {
            // A page drawn again starts again at the top.
            if (band.top == 0 && bands > 0) {
                greyBandsFirst = grey && !band.grey;
                next = bands = rowsDiffering = 0;
            }
            EXPECT_EQ(band.top, next);
            EXPECT_GT(band.rows, 0);
            next = band.top + band.rows;
            ++bands;
            grey = band.grey;
            const int bytesPerPixel = band.grey ? 1 : 3;
            for (int y = band.top; y < band.top + band.rows && y < c.height; ++y) {
                const std::uint8_t* theirs = onePass.Row(y);
                const std::uint8_t* ours = band.pixels + band.stride * static_cast<std::size_t>(y - band.top);
                bool same = true;
                for (int x = 0; x < c.width; ++x)
                    for (int k = 0; k < 3; ++k)
                        same = same && ours[bytesPerPixel * x + (band.grey ? 0 : k)] == theirs[4 * x + k];
                rowsDiffering += !same;
            }
        }));
        EXPECT_EQ(next, c.height);
        EXPECT_EQ(grey, c.grey);
        EXPECT_EQ(bands > 1, c.severalBands);
        EXPECT_EQ(greyBandsFirst, c.greyBandsFirst);
        EXPECT_EQ(rowsDiffering, 0);
    }
}

// The texture drawn with its colours put in band by band is the texture drawn and then filtered,
// padding and what is known of it included, page after page in one recycled buffer.
TEST(MuRenderer, TextureInColoursIsTheTextureDrawnThenFiltered)
{
    const BookGeometry book {"87", 4, 2, false, (MakeTempDir("book") / "87").string()};
    test::WriteFontFixtureBook(book, {test::PackFonts::SansAndBold, test::PackFonts::WideSans});
    TMuRenderer renderer;
    renderer.Open(book);
    struct Step {
        int page, width, height, mode;
    };
    // Pages of 1300 x 1800 are drawn in bands when filtered, smaller ones whole.
    const Step steps[] = {{1, 1300, 1800, kSepiaColours}, {2, 1300, 1800, kSepiaColours},
                          {3, 800, 1100, kNightColours},  {4, 1300, 1800, kDayColours},
                          {1, 600, 900, kSepiaColours},   {2, 1300, 1800, kNightColours},
                          {3, 800, 1100, kSepiaColours}};
    Bitmap32 fused;
    Bitmap32 separate;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "page " << s.page << " at " << s.width << " x " << s.height << " mode "
                                        << s.mode);
        ASSERT_TRUE(RenderTextureImageInColours(renderer, s.page, s.width, s.height, s.mode, fused));
        ASSERT_TRUE(RenderTextureImage(renderer, s.page, s.width, s.height, separate));
        ApplyColourModeToTexture(separate, s.width, s.height, s.mode);
        EXPECT_TRUE(fused == separate);
        EXPECT_EQ(fused.padding.width, separate.padding.width);
        EXPECT_EQ(fused.padding.height, separate.padding.height);
        EXPECT_EQ(fused.padding.colour, separate.padding.colour);
    }
}

// Pages as books print them, with pictures, grey and colour figures, a colour page among grey
// ones: every page has mutool's pixels (in night and sepia, mutool's filtered) on both paths a page
// takes, filtered as it is drawn for the screen, drawn in day colours and filtered after for the
// page cache; at a size drawn in bands in RGB (1580 wide, bands of about 442 rows, across which the
// figures reach), then smaller in one renderer as zooming out does, at 790 (one band) and at the
// thumbnails' 512.
TEST(MuRenderer, PicturePagesHaveMutoolsPixelsOnEveryPathInEveryMode)
{
    using test::FigurePage;
    const BookGeometry book {"88", 6, 3, false, (MakeTempDir("book") / "88").string()};
    test::WriteFigureBook(book,
                          {FigurePage::ColourTitle, std::nullopt, FigurePage::GreyFigures, std::nullopt,
                           FigurePage::ColourFigures, FigurePage::GreyFigures});
    using Path = bool (*)(TMuRenderer&, int page, int width, int height, int mode, Bitmap32& texture);
    const std::pair<const char*, Path> paths[] = {
        {"screen",
         [](TMuRenderer& r, int page, int width, int height, int mode, Bitmap32& texture) {
             return RenderTextureImageInColours(r, page, width, height, mode, texture);
         }},
        {"page cache",
         [](TMuRenderer& r, int page, int width, int height, int mode, Bitmap32& texture) {
             if (!RenderTextureImageInColours(r, page, width, height, kDayColours, texture))
                 return false;
             ApplyColourModeToTexture(texture, width, height, mode);
             return true;
         }},
    };
    struct Size {
        int width, height;
    };
    TMuRenderer renderer;
    renderer.Open(book);
    Bitmap32 texture;
    for (const Size size : {Size {1580, 2370}, Size {790, 1185}, Size {512, 768}}) {
        for (int page = 1; page <= book.pageCount; ++page) {
            const auto location = LocatePage(book, page);
            ASSERT_TRUE(location);
            const std::vector<std::uint8_t> theirs = MutoolPixels(test::FixturePackPath(book, location->pack),
                                                                  location->pageInPack, size.width, size.height, "rgb");
            ASSERT_EQ(theirs.size(), static_cast<std::size_t>(size.width) * size.height * 3);
            Bitmap32 day(size.width, size.height, 255);
            for (std::size_t i = 0; i < theirs.size() / 3; ++i)
                std::memcpy(&day.pixels[i * 4], &theirs[i * 3], 3);
            for (const int mode : {kDayColours, kNightColours, kSepiaColours}) {
                Bitmap32 expected = day;
                ApplyColourMode(expected, mode);
                for (const auto& [name, render] : paths) {
                    SCOPED_TRACE(testing::Message()
                                 << "page " << page << " at " << size.width << " in mode " << mode << ", " << name);
                    ASSERT_TRUE(render(renderer, page, size.width, size.height, mode, texture));
                    int differing = 0;
                    int firstRow = -1;
                    int most = 0;
                    for (int y = 0; y < size.height; ++y)
                        for (int x = 0; x < size.width; ++x) {
                            const std::uint8_t* ours = texture.Pixel(x, y);
                            const std::uint8_t* reference = expected.Pixel(x, y);
                            if (std::memcmp(ours, reference, 4) == 0)
                                continue;
                            ++differing;
                            firstRow = firstRow < 0 ? y : firstRow;
                            for (int k = 0; k < 4; ++k)
                                most = std::max(most, std::abs(ours[k] - reference[k]));
                        }
                    EXPECT_EQ(differing, 0) << "first in row " << firstRow << ", up to " << most << " off";
                }
            }
        }
    }
}

TEST(MuRenderer, BmpStreamHoldsExactlyTheImage)
{
    const BookGeometry book = FixtureBook("79", 3, 10, false);
    TMuRenderer renderer;
    renderer.Open(book);
    std::vector<std::uint8_t> stream;
    ASSERT_TRUE(renderer.RenderPage(2, 30, 40, stream));
    EXPECT_EQ(stream.size(), 30u * 40 * 4 + 54);
    const auto back = Bitmap32FromBmpStream(stream);
    ASSERT_TRUE(back);
    Bitmap32 direct;
    renderer.RenderPage(2, 30, 40, direct);
    EXPECT_EQ(*back, direct);
    std::vector<std::uint8_t> untouched {1, 2, 3};
    EXPECT_FALSE(renderer.RenderPage(9, 30, 40, untouched));  // beyond the book
    EXPECT_EQ(untouched.size(), 3u);
}

TEST(MuRenderer, OpeningASixthPackClosesTheLeastRecentlyUsedOne)
{
    const BookGeometry book = FixtureBook("80", 12, 2, false);  // six packs of two pages
    TMuRenderer renderer;
    renderer.Open(book);
    Bitmap32 image;
    for (int pack = 0; pack < 5; ++pack)
        ASSERT_TRUE(renderer.RenderPage(pack * 2 + 1, 10, 10, image));
    ASSERT_EQ(renderer.OpenFiles().size(), 5u);
    // Rendering pack 0 again makes pack 1 the least recently used; a page of an open pack
    // neither opens nor closes anything.
    ASSERT_TRUE(renderer.RenderPage(2, 10, 10, image));
    EXPECT_EQ(renderer.OpenFiles().size(), 5u);
    ASSERT_TRUE(renderer.RenderPage(11, 10, 10, image));
    std::vector<std::string> open;
    for (const auto& f : renderer.OpenFiles())
        open.push_back(fs::path(f->FilePath()).filename().string());
    EXPECT_EQ(open,
              (std::vector<std::string> {"0000000080_0.nuv", "0000000080_2.nuv", "0000000080_3.nuv", "0000000080_4.nuv",
                                         "0000000080_5.nuv"}));
}

TEST(MuRenderer, MissingPackBorrowsSizeAndRendersNothing)
{
    const BookGeometry book = FixtureBook("81", 25, 10, false);
    fs::remove(test::FixturePackPath(book, 1));
    TMuRenderer renderer;
    renderer.Open(book);
    EXPECT_EQ(renderer.FindPackFile(12), -1);
    EXPECT_EQ(renderer.PageSize(12), (PageExtent {0, 0}));  // nothing open yet
    Bitmap32 image;
    EXPECT_TRUE(renderer.RenderPage(1, 10, 10, image));
    EXPECT_EQ(renderer.PageSize(12), (PageExtent {300, 400}));  // borrowed from pack 0
    EXPECT_FALSE(renderer.RenderPage(12, 10, 10, image));
    EXPECT_TRUE(renderer.RenderPage(21, 10, 10, image));  // a later pack still renders

    TMuRenderer noPackSize;
    noPackSize.Open(BookGeometry {"81", 25, 0, false, book.bookFolder});
    EXPECT_EQ(noPackSize.FindPackFile(1), -1);
    EXPECT_FALSE(noPackSize.IsOpen());

    // Pack paths are built from the id: an id that is not all digits opens nothing.
    TMuRenderer badId;
    badId.Open(BookGeometry {"../81", 25, 10, false, book.bookFolder});
    EXPECT_FALSE(badId.IsOpen());
    EXPECT_FALSE(badId.RenderPage(1, 10, 10, image));
}

namespace {

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Overwrites bytes in place, keeping the file's length (and so every other offset).
void Patch(const fs::path& p, const std::string& from, const std::string& to)
{
    ASSERT_EQ(from.size(), to.size());
    std::string bytes = ReadAll(p);
    const auto at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
    WriteAll(p, bytes);
}

// The offset after "startxref", moved by `delta` bytes.
void MoveStartXref(const fs::path& p, int delta)
{
    std::string bytes = ReadAll(p);
    const auto at = bytes.rfind("startxref\n");
    ASSERT_NE(at, std::string::npos);
    const auto number = at + 10;
    const auto end = bytes.find('\n', number);
    const long offset = std::stol(bytes.substr(number, end - number));
    bytes.replace(number, end - number, std::to_string(offset + delta));
    WriteAll(p, bytes);
}

// The cross-reference entry of the first page object, one byte off.
void MoveFirstPageObject(const fs::path& p)
{
    const std::string bytes = ReadAll(p);
    const auto kids = bytes.find('[', bytes.find("/Kids"));
    ASSERT_NE(kids, std::string::npos);
    const int object = std::stoi(bytes.substr(kids + 1));
    const auto table = bytes.rfind("xref\n0 ");
    ASSERT_NE(table, std::string::npos);
    const auto entries = bytes.find('\n', table + 5) + 1;
    const auto entry = entries + static_cast<std::size_t>(object) * 20;  // entries are 20 bytes each
    const long offset = std::stol(bytes.substr(entry, 10));
    std::string moved = std::to_string(offset + 1);
    moved.insert(0, 10 - moved.size(), '0');
    Patch(p, bytes.substr(entry, 10), moved);
}

// The page tree keeps its count but lists only the first page: the others cannot be loaded.
void DropAllButTheFirstKid(const fs::path& p)
{
    const std::string bytes = ReadAll(p);
    const auto kids = bytes.find('[', bytes.find("/Kids"));
    ASSERT_NE(kids, std::string::npos);
    const auto first = bytes.find(" R", kids) + 2;
    const auto close = bytes.find(']', first);
    Patch(p, bytes.substr(first, close - first), std::string(close - first, ' '));
}

}  // namespace

TEST(MuRenderer, DamagedPackIsClosedRemovedAndReported)
{
    struct Case {
        const char* name;
        void (*damage)(const fs::path&);
        int page;  // a page of pack 1 that shows the damage
    };
    const Case cases[] = {
        {"not a PDF", [](const fs::path& p) { WriteAll(p, "this is no PDF at all"); }, 15},
        // MuPDF repairs it, but the last pages' objects are gone.
        {"cut off", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) * 3 / 4); }, 20},
        {"page count does not fit",
         [](const fs::path& p) {
             BookGeometry other {"99", 3, 3, false, p.parent_path().string() + "/other"};
             test::WriteFixtureBook(other);
             fs::copy_file(test::FixturePackPath(other, 0), p, fs::copy_options::overwrite_existing);
         },
         15},
        {"pages missing from the page tree", DropAllButTheFirstKid, 15},
    };
    for (const Case& c : cases)
        for (const bool sizeFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (sizeFirst ? ", found by the size" : ", found by rendering"));
            const BookGeometry book = FixtureBook("82", 25, 10, false);
            const fs::path damaged = test::FixturePackPath(book, 1);
            c.damage(damaged);
            TMuRenderer renderer;
            renderer.Open(book);
            std::vector<std::string> reported;
            renderer.SetOnPackDamaged([&](const std::string& path, const std::string&) { reported.push_back(path); });
            Bitmap32 image;
            EXPECT_TRUE(renderer.RenderPage(1, 10, 10, image));
            if (sizeFirst) {
                // Once the damage is found the size is borrowed from pack 0, as for a missing pack.
                EXPECT_EQ(renderer.PageSize(c.page), (PageExtent {300, 400}));
                EXPECT_FALSE(renderer.RenderPage(c.page, 10, 10, image));
            } else {
                EXPECT_FALSE(renderer.RenderPage(c.page, 10, 10, image));
                EXPECT_EQ(renderer.PageSize(c.page), (PageExtent {300, 400}));
            }
            EXPECT_EQ(reported, std::vector<std::string> {damaged.string()});
            EXPECT_FALSE(fs::exists(damaged));
            EXPECT_EQ(renderer.OpenFiles().size(), 1u);
            EXPECT_TRUE(renderer.RenderPage(21, 10, 10, image));
        }
}

TEST(MuRenderer, PackThatMuPdfRepairsRendersAsItIs)
{
    // Deleting such a pack would only bring the same bytes down again, and again.
    struct Case {
        const char* name;
        void (*damage)(const fs::path&);
    };
    const Case cases[] = {
        {"startxref a little off", [](const fs::path& p) { MoveStartXref(p, 3); }},
        {"startxref into the middle of an object", [](const fs::path& p) { MoveStartXref(p, -60); }},
        {"an object's offset a little off", MoveFirstPageObject},
        {"zero bytes after %%EOF", [](const fs::path& p) { WriteAll(p, ReadAll(p) + std::string(4096, '\0')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BookGeometry book = FixtureBook("83", 25, 10, false);
        std::vector<Bitmap32> intact;
        {
            TMuRenderer renderer;
            renderer.Open(book);
            for (int page = 11; page <= 20; ++page) {
                intact.emplace_back();
                ASSERT_TRUE(renderer.RenderPage(page, 60, 80, intact.back()));
            }
        }
        const fs::path repaired = test::FixturePackPath(book, 1);
        c.damage(repaired);
        TMuRenderer renderer;
        renderer.Open(book);
        bool reported = false;
        renderer.SetOnPackDamaged([&](const std::string&, const std::string&) { reported = true; });
        for (int page = 11; page <= 20; ++page) {
            EXPECT_EQ(renderer.PageSize(page), (PageExtent {300, 400})) << page;
            Bitmap32 image;
            ASSERT_TRUE(renderer.RenderPage(page, 60, 80, image)) << page;
            EXPECT_EQ(image, intact[static_cast<std::size_t>(page - 11)]) << page;
        }
        ASSERT_EQ(renderer.OpenFiles().size(), 1u);
        EXPECT_TRUE(renderer.OpenFiles().front()->WasRepaired());
        EXPECT_FALSE(reported);
        EXPECT_TRUE(fs::exists(repaired));
    }
}

// A Type 3 font draws its glyphs from content of its own, which may paint colours whatever the
// text's colour: a page set in black in such a font comes in RGB, in its glyphs' colours.
TEST(MuRenderer, Type3GlyphsWithColoursOfTheirOwnComeInColour)
{
    const BookGeometry book {"89", 1, 1, false, (MakeTempDir("book") / "89").string()};
    test::WriteType3FixtureBook(book);
    TMuRenderer renderer;
    renderer.Open(book);
    // Large enough to be drawn in grey, were nothing on it in colour.
    constexpr int kWidth = 2000;
    constexpr int kHeight = 2400;
    Bitmap32 onePass;
    ASSERT_TRUE(renderer.RenderPage(1, kWidth, kHeight, onePass));
    // The middle of the first glyph's red block.
    const int x = (test::kType3GlyphLeft + test::kType3GlyphSize / 2) * kWidth / 300;
    const int y = (test::kType3GlyphTop + test::kType3GlyphSize * 2 / 3) * kHeight / 400;
    const std::uint8_t* red = onePass.Pixel(x, y);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 60);
    bool grey = true;
    int rowsDiffering = 0;
    ASSERT_TRUE(renderer.RenderPageInBands(1, kWidth, kHeight, [&](const PageBand& band) {
        grey = band.grey;
        for (int row = band.top; !band.grey && row < band.top + band.rows && row < kHeight; ++row) {
            const std::uint8_t* ours = band.pixels + band.stride * static_cast<std::size_t>(row - band.top);
            bool same = true;
            for (int column = 0; column < kWidth; ++column)
                same = same && std::memcmp(ours + 3 * column, onePass.Pixel(column, row), 3) == 0;
            rowsDiffering += !same;
        }
    }));
    EXPECT_FALSE(grey);
    EXPECT_EQ(rowsDiffering, 0);
}
