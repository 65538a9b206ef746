/*
 * Tests the texture factory against fixture books written to temporary folders, with uploads going
 * to an in-memory store instead of a graphics device. Each test opens a book, asks for page or
 * thumbnail textures with Acquire, then pumps the factory's hand-over queue on the test thread
 * with DrainUntil until the expected deliveries arrive. OnTextureReady records each delivered
 * texture and its page in arrival order, and tests inspect the uploaded bitmaps, the page-cache
 * files on disk and the hook calls. The cache folder must be set before OpenBook, because opening
 * a book reads and clears that folder.
 */
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engines/textures/ColourFilters.h"
#include "engines/textures/PageCacheFile.h"
#include "engines/textures/TTextureFactory.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/render/PackFixture.h"

namespace fs = std::filesystem;
using namespace quillby;
using namespace std::chrono_literals;

namespace {

// Textures in memory: what the factory uploaded, by name.
class MemoryTextureStore : public ITextureStore {
public:
    // Pre-increments before storing, so the first name is 1 and 0 is never handed out; the tests
    // rely on a TextureName of 0 meaning nothing has been uploaded yet.
    unsigned CreateTexture(const Bitmap32& bitmap) override
    {
        images[++last] = bitmap;
        return last;
    }
    // Erasing a name that was never created leaves the map unchanged.
    void DeleteTexture(unsigned name) override { images.erase(name); }

    // Keyed by texture name; each entry holds its own copy of the uploaded bitmap, so tests can
    // compare it after the factory lets go.
    std::map<unsigned, Bitmap32> images;
    unsigned last = 0;
};

// The colour of a fixture page's marker at its centre in a delivered texture.
std::array<std::uint8_t, 3> MarkerColourIn(const Bitmap32& image, int renderWidth, int renderHeight, int markerPage)
{
    // Samples 20 fixture units inside the marker's top-left corner, scaled from fixture page
    // coordinates to the render size with integer division; a 150-wide render scales x by 150 over
    // the fixture page width.
    const test::PageMarker m = test::MarkerOf(markerPage);
    const std::uint8_t* p = image.Pixel((m.left + 20) * renderWidth / test::kFixturePageWidth,
                                        (m.top + 20) * renderHeight / test::kFixturePageHeight);
    // Only red, green and blue are returned; alpha is not compared.
    return {p[0], p[1], p[2]};
}

// Allows each channel to differ by at most 1, which absorbs rounding from scaling and colour
// filters.
bool Near(const std::array<std::uint8_t, 3>& a, const std::array<std::uint8_t, 3>& b)
{
    // The bytes promote to int before subtracting, so a negative difference is seen by abs rather
    // than wrapping.
    for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 1)
            return false;
    return true;
}

// Builds a fresh factory per test and collects what it delivers, in the order it was delivered.
class FactoryTest : public ::testing::Test {
public:
    void SetUp() override
    {
        auto owned = std::make_unique<MemoryTextureStore>();
        // A raw view of the store kept before ownership moves to the factory; it stays valid only
        // until TearDown resets the factory.
        store = owned.get();
        // The second constructor argument is given a callable that does nothing.
        factory = std::make_unique<TTextureFactory>(std::move(owned), [] {});
        // Called as textures arrive; the two vectors keep arrival order so tests can assert on the
        // render sequence.
        factory->OnTextureReady = [this](TTextureFactory&, TNuvTexture* t) {
            ready.push_back(t);
            readyPages.push_back(t->Page);
        };
    }

    // Destroys the factory while the fixture's vectors still exist, since the ready callback
    // captures this.
    void TearDown() override { factory.reset(); }

    // Defaults to a 25-page book in packs of 10 pages; the book folder is a fresh temporary folder
    // named after the id.
    BookGeometry OpenFixture(const std::string& id, int pageCount = 25, int packSize = 10)
    {
        BookGeometry book {id, pageCount, packSize, false, (test::MakeTempDir("book") / id).string()};
        // Pages without a background of their own: the white around the markers is the renderer's.
        test::WriteFixtureBook(book, test::FixturePaper::None);
        // The trailing slash is part of the folder string passed to the factory, and the cache
        // folder lies inside the book folder.
        factory->SetCacheFolder(book.bookFolder + "/temp/");
        factory->OpenBook(book);
        return book;
    }

    // Runs the hand-overs on this (the user-interface) thread until `done` holds.
    bool DrainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
    {
        // Checks `done` before every wait, so an already satisfied condition returns at once;
        // returning false on the deadline lets an ASSERT fail instead of hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // Each pass waits up to 20 ms for hand-overs and runs those that arrived.
            factory->HandOver().WaitAndDrain(20ms);
        }
        return true;
    }

    MemoryTextureStore* store = nullptr;
    std::unique_ptr<TTextureFactory> factory;
    std::vector<TNuvTexture*> ready;
    std::vector<int> readyPages;
};

}  // namespace

TEST_F(FactoryTest, LowestQueuedPageRendersFirst)
{
    OpenFixture("100");
    TNuvTexture* a = factory->Acquire(nullptr, 9, 150, 200, false, false);
    TNuvTexture* b = factory->Acquire(nullptr, 3, 150, 200, false, false);
    TNuvTexture* c = factory->Acquire(nullptr, 7, 150, 200, false, false);
    // Pages asked for in the order 9, 3, 7 are kept sorted in the queue.
    EXPECT_EQ(factory->QueuedPages(), (std::vector<int> {3, 7, 9}));
    ASSERT_TRUE(DrainUntil([&] { return readyPages.size() == 3; }));
    EXPECT_EQ(readyPages, (std::vector<int> {3, 7, 9}));
    EXPECT_TRUE(factory->QueuedPages().empty());
    for (TNuvTexture* t : {a, b, c}) {
        ASSERT_NE(t->TextureName, 0u);
        const Bitmap32& image = store->images.at(t->TextureName);
        // A 150 x 200 render goes into a 256 x 256 texture, 256 being the smallest power of two
        // holding 200.
        EXPECT_EQ(image.width, 256);
        EXPECT_EQ(image.height, 256);
        EXPECT_TRUE(Near(MarkerColourIn(image, 150, 200, t->Page), test::MarkerOf(t->Page).rgb)) << t->Page;
        // The first two points lie inside the 150 x 200 render; the other three lie beyond its
        // width, its height or in the far corner, and all must be opaque white.
        for (const auto& [x, y] : {std::pair {2, 2}, std::pair {148, 198},  // the page's paper
                                   std::pair {200, 100}, std::pair {100, 230}, std::pair {255, 255}})  // outside
            EXPECT_EQ((std::array<std::uint8_t, 4> {image.Pixel(x, y)[0], image.Pixel(x, y)[1], image.Pixel(x, y)[2],
                                                    image.Pixel(x, y)[3]}),
                      (std::array<std::uint8_t, 4> {255, 255, 255, 255}));
        // The extents give the used fraction of the texture: 150/256 across and 200/256 down.
        EXPECT_DOUBLE_EQ(t->UExtent, 150.0 / 256);
        EXPECT_DOUBLE_EQ(t->VExtent, 200.0 / 256);
        // PageWidth and PageHeight are the page's own 300 x 400 size, not the render size.
        EXPECT_EQ(t->PageWidth, 300);
        EXPECT_EQ(t->PageHeight, 400);
    }
    EXPECT_TRUE(factory->BookOpened());
}

TEST_F(FactoryTest, APagesThumbnailRendersBeforeThePage)
{
    OpenFixture("100");
    factory->Acquire(nullptr, 5, 300, 400, false, false);
    factory->Acquire(nullptr, 5, 512, 512, true, false);
    factory->Acquire(nullptr, 4, 300, 400, false, false);
    // Page 5's thumbnail was asked for after page 5 itself, yet both page-5 entries sort after
    // page 4.
    EXPECT_EQ(factory->QueuedPages(), (std::vector<int> {4, 5, 5}));
    ASSERT_TRUE(DrainUntil([&] { return ready.size() == 3; }));
    // The thumbnail of page 5 is delivered second, ahead of the page texture that was requested
    // before it.
    ASSERT_EQ(readyPages, (std::vector<int> {4, 5, 5}));
    EXPECT_FALSE(ready[0]->Thumbnail);
    EXPECT_TRUE(ready[1]->Thumbnail);
    EXPECT_FALSE(ready[2]->Thumbnail);
}

TEST_F(FactoryTest, ReuseByPageWidthAndKindWithReferenceCounts)
{
    OpenFixture("101");
    TNuvTexture* first = factory->Acquire(nullptr, 5, 900, 1200, false, false);
    TNuvTexture* second = factory->Acquire(nullptr, 5, 900, 1200, false, false);
    // Same page, same width and same kind gives back the existing texture, and its count goes up.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->RefCount, 2);
    // Reacquiring in place of itself keeps the count.
    EXPECT_EQ(factory->Acquire(first, 5, 900, 1200, false, false), first);
    EXPECT_EQ(first->RefCount, 2);

    TNuvTexture* thumb = factory->Acquire(nullptr, 5, 900, 900, true, false);
    EXPECT_NE(thumb, first);  // a thumbnail never stands in for a page texture
    EXPECT_EQ(factory->Acquire(nullptr, 5, 900, 1200, false, false), first);
    EXPECT_EQ(first->RefCount, 3);
    factory->Release(first);

    TNuvTexture* wider = factory->Acquire(nullptr, 5, 901, 1200, false, false);
    EXPECT_NE(wider, first);

    // The last argument forces a new texture even though `first` matches; `first` is still
    // released, dropping its count to 1.
    TNuvTexture* forced = factory->Acquire(first, 5, 900, 1200, false, true);
    EXPECT_NE(forced, first);
    EXPECT_EQ(first->RefCount, 1);

    factory->Release(first);
    // After the release `first` has no references left, so Purge removes it while the referenced
    // textures stay.
    factory->Purge();
    auto alive = [&](const TNuvTexture* t) {
        for (const auto& owned : factory->Textures())
            if (owned.get() == t)
                return true;
        return false;
    };
    EXPECT_FALSE(alive(first));
    EXPECT_TRUE(alive(wider));
    EXPECT_TRUE(alive(forced));
    EXPECT_TRUE(alive(thumb));
    // Four textures were queued for page 5; purging `first` leaves three entries.
    EXPECT_EQ(factory->QueuedPages(), (std::vector<int> {5, 5, 5}));  // the purged one left the queue
}

TEST_F(FactoryTest, ThumbnailPlaceholderAndUntintedCache)
{
    const BookGeometry book = OpenFixture("102");
    // Sepia is set before the request, so the uploaded thumbnail is tinted while the cache stays
    // in day colours.
    factory->SetColorMode(kSepiaColours);
    TNuvTexture* thumb = factory->Acquire(nullptr, 5, 512, 512, true, false);
    ASSERT_TRUE(DrainUntil([&] { return thumb->TextureName != 0; }));
    // Cache files are named by the page number in two digits.
    const fs::path cacheFile = fs::path(factory->CacheFolder()) / "05";
    ASSERT_TRUE(fs::exists(cacheFile));
    const auto cached = ReadPageCacheFile(cacheFile.string(), false);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->header.pageWidth, 300);
    EXPECT_TRUE(Near(MarkerColourIn(cached->bitmap, 512, 512, 5), test::MarkerOf(5).rgb));  // day colours on disk
    Bitmap32 sepia = cached->bitmap;
    ApplySepia(sepia);
    // The uploaded texture is exactly the cached bitmap with sepia applied, so the tint happens
    // after reading the cache, not before writing it.
    EXPECT_EQ(store->images.at(thumb->TextureName), sepia);

    // While the page texture renders it shows the thumbnail.
    TNuvTexture* page = factory->Acquire(nullptr, 5, 150, 200, false, false);
    // A page texture shows the thumbnail's texture as a placeholder and knows the page width
    // before its own render.
    EXPECT_EQ(page->PlaceholderName, thumb->TextureName);
    EXPECT_EQ(page->PageWidth, 300);
    ASSERT_TRUE(DrainUntil([&] { return page->TextureName != 0; }));
    // The placeholder name is cleared once the page texture has its own image.
    EXPECT_EQ(page->PlaceholderName, 0u);

    // Reopened in night mode with the packs gone: the thumbnail knows its page's size at once
    // and is read from the cache, not rendered; a page asked for before it arrived shows it.
    factory->CloseBook();
    factory->SetColorMode(kNightColours);
    BookGeometry packsGone = book;
    // Only the book folder changes, so no packs can be found while the cache folder set earlier
    // still holds the page-5 file.
    packsGone.bookFolder += "-gone";
    factory->OpenBook(packsGone);
    TNuvTexture* again = factory->Acquire(nullptr, 5, 512, 512, true, false);
    TNuvTexture* waiting = factory->Acquire(nullptr, 5, 150, 200, false, false);
    EXPECT_EQ(again->PageWidth, 300);
    EXPECT_EQ(waiting->PageWidth, 300);
    // The thumbnail is served from the cache and never queued; only the page texture waits for a
    // render.
    EXPECT_EQ(factory->QueuedPages(), (std::vector<int> {5}));  // the page only
    ASSERT_TRUE(DrainUntil([&] { return again->TextureName != 0; }));
    EXPECT_EQ(waiting->PlaceholderName, again->TextureName);
    // With no packs the page never renders and keeps showing the thumbnail.
    EXPECT_EQ(waiting->TextureName, 0u);
    Bitmap32 night = cached->bitmap;
    ApplyNightColours(night);
    // The same cached day bitmap now comes out with night colours, so the mode is applied again on
    // every read.
    EXPECT_EQ(store->images.at(again->TextureName), night);
}

TEST_F(FactoryTest, BadCacheFilesLeadToANewRender)
{
    OpenFixture("103");
    struct Case {
        const char* name;
        int page;
        bool queuedAtOnce;
        std::function<void(const fs::path&)> spoil;
    };
    // One fault shows in the header's lengths, read on this thread; the other only when the
    // render thread decodes the image.
    const Case cases[] = {
        {"cut off", 4, true, [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }},
        {"image spoilt", 6, false,
         [](const fs::path& file) {
             // Opened for reading and writing so the bytes are overwritten in place without
             // truncating the file.
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(static_cast<std::streamoff>(fs::file_size(file) / 2));
             // 17 is the length of the literal without its terminator; the header is left intact,
             // so the fault only shows when the image is decoded.
             f.write("spoilt image data", 17);
         }},
    };
    for (const Case& c : cases) {
        const fs::path cacheFile = fs::path(factory->CacheFolder()) / PageCacheFileName(c.page);
        // Written aside and copied in whole: the render thread clears leftover temporaries of the
        // cache folder while the book opens.
        const fs::path scratch = test::MakeTempDir("scratch") / "page";
        // The scratch bitmap is filled with 0, so a later marker-colour match proves the page was
        // rendered anew rather than read back.
        ASSERT_TRUE(WritePageCacheFile(Bitmap32(512, 512, 0), scratch.string(), 300, 400));
        c.spoil(scratch);
        fs::copy_file(scratch, cacheFile, fs::copy_options::overwrite_existing);
        TNuvTexture* thumb = factory->Acquire(nullptr, c.page, 512, 512, true, false);
        EXPECT_EQ(thumb->TextureName, 0u) << c.name;
        // Only the damaged header is detected at Acquire; the spoilt image is not queued until
        // decoding fails on the render thread.
        EXPECT_EQ(factory->QueuedPages(), c.queuedAtOnce ? std::vector<int> {c.page} : std::vector<int> {}) << c.name;
        ASSERT_TRUE(DrainUntil([&] { return thumb->TextureName != 0; })) << c.name;
        const auto rewritten = ReadPageCacheFile(cacheFile.string(), false);
        ASSERT_TRUE(rewritten) << c.name;
        EXPECT_TRUE(Near(MarkerColourIn(rewritten->bitmap, 512, 512, c.page), test::MarkerOf(c.page).rgb)) << c.name;
        // The uploaded thumbnail equals the rewritten file, so the fresh render replaced the bad
        // cache entry on disk.
        EXPECT_EQ(store->images.at(thumb->TextureName), rewritten->bitmap) << c.name;
    }
}

TEST_F(FactoryTest, ARenderSizeChosenInThePickHoldsOnlyForThePagesTrueSize)
{
    OpenFixture("110");
    struct Case {
        const char* name;
        int page;
        int headerWidth;  // the page is 300 x 400
        std::size_t hookCalls;
    };
    // With a header width of 300 the hook runs once; with 600 it runs once on the cache's size and
    // again after the true size is known.
    const Case cases[] = {{"the cache's size is the page's", 2, 300, 1}, {"the cache's size is wrong", 3, 600, 2}};
    for (const Case& c : cases) {
        const fs::path scratch = test::MakeTempDir("scratch") / "page";
        ASSERT_TRUE(WritePageCacheFile(Bitmap32(512, 512, 255), scratch.string(), c.headerWidth, 400));
        // No overwrite option is given; each case uses a different page, so the target file does
        // not exist yet.
        fs::copy_file(scratch, fs::path(factory->CacheFolder()) / PageCacheFileName(c.page));
        std::vector<std::array<int, 5>> calls;
        // The hook's arguments come as page, requested height, requested width, page height, page
        // width; the height is set from the page's aspect ratio.
        factory->OnRenderSizeAdjust = [&](TTextureFactory&, int page, int& h, int& w, int ph, int pw) {
            calls.push_back({page, h, w, ph, pw});
            h = static_cast<int>(std::lround(static_cast<double>(ph) / pw * w));
        };
        // The thumbnail is asked for first so its cache header supplies the page size used in the
        // first pick.
        factory->Acquire(nullptr, c.page, 512, 512, true, false);
        TNuvTexture* page = factory->Acquire(nullptr, c.page, 90, 1, false, false);
        ASSERT_TRUE(DrainUntil([&] { return page->TextureName != 0; })) << c.name;
        EXPECT_EQ(calls.size(), c.hookCalls) << c.name;
        ASSERT_FALSE(calls.empty()) << c.name;
        // The last call always carries the true 400 x 300 page size with the requested 1 x 90.
        EXPECT_EQ(calls.back(), (std::array<int, 5> {c.page, 1, 90, 400, 300})) << c.name;
        // 400/300 * 90 rounds to 120, which fits a 128-high texture, giving 120/128.
        EXPECT_DOUBLE_EQ(page->VExtent, 120.0 / 128) << c.name;
        EXPECT_EQ(page->PageWidth, 300) << c.name;
        // Cleared each pass because the hook captures the loop-local `calls` by reference.
        factory->OnRenderSizeAdjust = nullptr;
    }
}

TEST_F(FactoryTest, RenderSizeAdjustSetsTheHeight)
{
    OpenFixture("104");
    std::vector<std::array<int, 5>> calls;
    factory->OnRenderSizeAdjust = [&](TTextureFactory&, int page, int& h, int& w, int ph, int pw) {
        calls.push_back({page, h, w, ph, pw});
        // For page 2: 400 / 300 * 90 = 120, so the render becomes 90 x 120.
        h = static_cast<int>(std::lround(static_cast<double>(ph) / pw * w));
    };
    TNuvTexture* t = factory->Acquire(nullptr, 2, 90, 1, false, false);
    ASSERT_TRUE(DrainUntil([&] { return t->TextureName != 0; }));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::array<int, 5> {2, 1, 90, 400, 300}));
    EXPECT_DOUBLE_EQ(t->VExtent, 120.0 / 128);

    // A hook asking for more than the longest texture side gets the page scaled down into it.
    factory->OnRenderSizeAdjust = [](TTextureFactory&, int, int& h, int&, int, int) { h = 9000; };
    TNuvTexture* tall = factory->Acquire(nullptr, 3, 90, 1, false, false);
    ASSERT_TRUE(DrainUntil([&] { return tall->TextureName != 0; }));
    const Bitmap32& image = store->images.at(tall->TextureName);
    // 90 * 4096 / 9000 = 40.96, rounded to 41, whose smallest power-of-two texture width is 64.
    EXPECT_EQ(image.width, 64);  // 41 x 4096: round(90 * 4096 / 9000) wide
    EXPECT_EQ(image.height, 4096);
    EXPECT_DOUBLE_EQ(tall->UExtent, 41.0 / 64);
    // The scaled height fills the texture exactly, so VExtent is 1.
    EXPECT_DOUBLE_EQ(tall->VExtent, 1.0);
}

TEST_F(FactoryTest, StaleResultsNeverReachATexture)
{
    const BookGeometry book = OpenFixture("105");
    struct Case {
        const char* name;
        std::function<void(FactoryTest&, TNuvTexture*&)> duringRender;
    };
    // Each change happens while the first request is being rendered (the adjust hand-over runs
    // on this thread between the page-size query and the rendering).
    const Case cases[] = {
        {"book closed and opened again",
         [&](FactoryTest& f, TNuvTexture*& t) {
             f.factory->CloseBook();
             f.factory->OpenBook(book);
             // Closing drops the old textures; the new request for page 3 is the one that must get
             // a fresh render.
             t = f.factory->Acquire(nullptr, 3, 150, 200, false, false);
         }},
        {"colour mode changed", [](FactoryTest& f, TNuvTexture*&) { f.factory->SetColorMode(kNightColours); }},
        {"texture released and purged",
         [](FactoryTest& f, TNuvTexture*& t) {
             f.factory->Release(t);
             f.factory->Purge();
             // Clearing `current` tells the check below that nothing should be delivered at all.
             t = nullptr;
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from day colours and a freshly opened book so an earlier case cannot
        // affect it.
        factory->CloseBook();
        factory->SetColorMode(kDayColours);
        factory->OpenBook(book);
        ready.clear();
        readyPages.clear();
        // The counter is compared against its value before this case, since it keeps growing
        // across cases.
        const int droppedBefore = factory->DroppedResults();
        TNuvTexture* current = factory->Acquire(nullptr, 3, 150, 200, false, false);
        bool changed = false;
        // The flag makes the change happen only on the first call; the re-render calls the hook
        // again and must not change things twice.
        factory->OnRenderSizeAdjust = [&](TTextureFactory&, int, int&, int&, int, int) {
            if (!changed) {
                changed = true;
                c.duringRender(*this, current);
            }
        };
        // Waiting for the dropped count proves the stale result was thrown away, not merely
        // delayed.
        ASSERT_TRUE(DrainUntil([&] { return factory->DroppedResults() > droppedBefore; })) << c.name;
        if (current != nullptr) {
            // The texture still wanted gets its own, current rendering.
            ASSERT_TRUE(DrainUntil([&] { return current->TextureName != 0; })) << c.name;
            // Only the still-wanted texture is delivered; the stale result never reached any
            // texture.
            EXPECT_EQ(ready, std::vector<TNuvTexture*> {current}) << c.name;
            const auto colour = MarkerColourIn(store->images.at(current->TextureName), 150, 200, 3);
            auto expected = test::MarkerOf(3).rgb;
            // The marker colour is expected inverted channel by channel in night mode, 255 minus
            // each value.
            if (factory->ColorMode() == kNightColours)
                for (auto& v : expected)
                    v = static_cast<std::uint8_t>(255 - v);
            EXPECT_TRUE(Near(colour, expected)) << c.name;
        } else {
            EXPECT_TRUE(ready.empty()) << c.name;
        }
        factory->OnRenderSizeAdjust = nullptr;
    }
}

TEST_F(FactoryTest, MissingPackDoesNotHoldBackLaterPages)
{
    const BookGeometry book = OpenFixture("106");
    const fs::path pack1 = test::FixturePackPath(book, 1);
    const fs::path saved = pack1.string() + ".saved";
    // Page 12 lies in pack 1 and page 22 does not, so only page 12 loses its source.
    fs::rename(pack1, saved);
    TNuvTexture* missing = factory->Acquire(nullptr, 12, 150, 200, false, false);
    TNuvTexture* later = factory->Acquire(nullptr, 22, 150, 200, false, false);
    ASSERT_TRUE(DrainUntil([&] { return later->TextureName != 0; }));
    EXPECT_EQ(missing->TextureName, 0u);
    // The missing page stays queued while a later page in another pack is delivered.
    EXPECT_EQ(factory->QueuedPages(), (std::vector<int> {12}));
    // The pack arrives: the waiting page is tried again on its own.
    fs::rename(saved, pack1);
    // No new Acquire is made; the queued page is retried once the pack file is back.
    ASSERT_TRUE(DrainUntil([&] { return missing->TextureName != 0; }));
    EXPECT_TRUE(Near(MarkerColourIn(store->images.at(missing->TextureName), 150, 200, 12), test::MarkerOf(12).rgb));
}

TEST_F(FactoryTest, DamagedPackIsReportedAndRemoved)
{
    const BookGeometry book = OpenFixture("107");
    const fs::path pack0 = test::FixturePackPath(book, 0);
    // Halving pack 0 loses the end of its data; page 10, its last page, is the one that cannot be
    // rendered.
    fs::resize_file(pack0, fs::file_size(pack0) / 2);
    std::vector<std::pair<std::string, std::string>> damaged;
    // Records every report with the book id and the pack's path, so a second report would show in
    // the comparison.
    factory->OnPackDamaged = [&](const std::string& id, const std::string& path) { damaged.emplace_back(id, path); };
    // Cut off, MuPDF repairs the pack; its last page is gone.
    factory->Acquire(nullptr, 10, 150, 200, false, false);
    TNuvTexture* later = factory->Acquire(nullptr, 15, 150, 200, false, false);
    // Page 15 comes from another pack and still renders, while the damaged pack is reported.
    ASSERT_TRUE(DrainUntil([&] { return later->TextureName != 0 && !damaged.empty(); }));
    EXPECT_EQ(damaged, (std::vector<std::pair<std::string, std::string>> {{"107", pack0.string()}}));
    // The damaged pack file is deleted after being reported.
    EXPECT_FALSE(fs::exists(pack0));
}

TEST_F(FactoryTest, LeftoverTemporaryCacheFilesGoWhenABookOpens)
{
    BookGeometry book {"109", 25, 10, false, (test::MakeTempDir("book") / "109").string()};
    test::WriteFixtureBook(book);
    const fs::path cache = fs::path(book.bookFolder) / "temp";
    fs::create_directories(cache);
    // Files a run left behind when it ended between writing and renaming, and files to keep.
    const std::vector<std::string> leftovers {"07.tmp4242", "123.tmp-Ab12Cd", "05.tmp"};
    // Kept: a finished cache file and ".tmp" names whose stems are not page numbers.
    const std::vector<std::string> kept {"07", "notes.tmp1", "cover.tmp"};
    for (const auto& name : leftovers)
        std::ofstream(cache / name) << "half a file";
    // "07" is written as a valid cache file so it can be told apart from its temporary sibling.
    ASSERT_TRUE(WritePageCacheFile(Bitmap32(512, 512, 255), (cache / "07").string(), 300, 400));
    for (const auto& name : {"notes.tmp1", "cover.tmp"})
        std::ofstream(cache / name) << "not ours";

    // The cache folder is set before the book opens, which is when the clean-up runs.
    factory->SetCacheFolder(cache.string() + "/");
    factory->OpenBook(book);
    // The clean-up comes before the first page of the opening renders.
    TNuvTexture* page = factory->Acquire(nullptr, 3, 150, 200, false, false);
    // Waiting for a delivered page ensures the clean-up, which runs before the first render, has
    // finished.
    ASSERT_TRUE(DrainUntil([&] { return page->TextureName != 0; }));
    for (const auto& name : leftovers)
        EXPECT_FALSE(fs::exists(cache / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(cache / name)) << name;
}

TEST_F(FactoryTest, PagesOutsideTheBookAreNeverQueued)
{
    // With no book open the texture is still returned, but its page is 0, not the one asked for.
    TNuvTexture* noBook = factory->Acquire(nullptr, 4, 150, 200, false, false);
    EXPECT_EQ(noBook->Page, 0);
    OpenFixture("108");
    EXPECT_EQ(factory->PageCount(), 25);
    // Pages 0, 26 and -1 fall outside 1 to 25 and are not queued.
    factory->Acquire(nullptr, 0, 150, 200, false, false);
    factory->Acquire(nullptr, 26, 150, 200, false, false);
    factory->Acquire(nullptr, -1, 150, 200, false, false);
    EXPECT_TRUE(factory->QueuedPages().empty());
    factory->CloseBook();
    // Closing the book drops every texture and the page count.
    EXPECT_TRUE(factory->Textures().empty());
    EXPECT_EQ(factory->PageCount(), 0);
    // No texture is left in the store after the book closes.
    EXPECT_TRUE(store->images.empty());
}
