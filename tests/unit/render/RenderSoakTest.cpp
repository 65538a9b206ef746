// A soak of the render thread for ThreadSanitizer: books opened and closed, colour changes,
// bursts of requests, releases and purges while the thread renders, and renderers working in
// parallel on their own contexts. It checks that the factory stays consistent; the sanitizer
// checks the threads.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "engines/render/TMuRenderer.h"
#include "engines/textures/TTextureFactory.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/render/PackFixture.h"

using namespace quillby;
using namespace std::chrono_literals;

namespace {

// Counts live textures in a counter that outlives the store.
class CountingStore : public ITextureStore {
public:
    explicit CountingStore(int* live = nullptr) : live_(live) { }
    unsigned CreateTexture(const Bitmap32& bitmap) override
    {
        if (bitmap.Empty())
            return 0;
        if (live_ != nullptr)
            ++*live_;
        return ++last_;
    }
    void DeleteTexture(unsigned) override
    {
        if (live_ != nullptr)
            --*live_;
    }

private:
    int* live_;
    unsigned last_ = 0;
};

std::vector<BookGeometry> SoakBooks()
{
    std::vector<BookGeometry> books;
    const auto root = test::MakeTempDir("soak");
    for (const auto& [id, rtl] : {std::pair {"501", false}, std::pair {"502", true}}) {
        BookGeometry book {id, 14, 4, rtl, (root / id).string()};
        test::WriteFixtureBook(book);
        books.push_back(book);
    }
    return books;
}

// One soak round driven by `pump`, which runs the hand-overs for a little while.
void Soak(TTextureFactory& factory, const std::vector<BookGeometry>& books, const std::function<void()>& pump,
          int rounds)
{
    std::mt19937 random(42);
    std::vector<TNuvTexture*> held;
    int delivered = 0;
    factory.OnTextureReady = [&](TTextureFactory&, TNuvTexture* t) {
        ++delivered;
        ASSERT_GT(t->TextureName, 0u);
    };
    for (int round = 0; round < rounds; ++round) {
        const BookGeometry& book = books[static_cast<std::size_t>(round) % books.size()];
        factory.SetCacheFolder(book.bookFolder + "/temp/");
        factory.OpenBook(book);
        held.clear();
        for (int burst = 0; burst < 4; ++burst) {
            for (int i = 0; i < 6; ++i) {
                const int page = static_cast<int>(random() % 16);  // a few out of range on purpose
                const bool thumb = random() % 3 == 0;
                const int width = thumb ? 64 : 30 + static_cast<int>(random() % 3) * 10;
                held.push_back(factory.Acquire(nullptr, page, width, width * 4 / 3, thumb, random() % 7 == 0));
            }
            pump();
            if (random() % 2 == 0)
                factory.SetColorMode(static_cast<int>(random() % 3));
            for (std::size_t i = 0; i < held.size(); i += 2)
                held[i] = factory.Release(held[i]);
            factory.Purge();
            pump();
        }
        if (round % 3 == 2)
            factory.RetryWaitingPages();
        factory.CloseBook();
        ASSERT_TRUE(factory.Textures().empty());
    }
    // How many results land inside the short pumps depends on the machine's load; one request
    // waited out shows that results do reach the caller. It asks for a page, not a thumbnail: a
    // page is rendered whatever the soak happened to cache.
    factory.OpenBook(books[0]);
    factory.Acquire(nullptr, 1, 60, 80, false, false);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (delivered == 0 && std::chrono::steady_clock::now() < limit)
        pump();
    factory.CloseBook();
    EXPECT_GT(delivered, 0);
}

}  // namespace

TEST(RenderSoak, FactoryDrainedByHand)
{
    const auto books = SoakBooks();
    int live = 0;
    {
        TTextureFactory factory(std::make_unique<CountingStore>(&live), [] {});
        Soak(
            factory, books, [&] { factory.HandOver().WaitAndDrain(5ms); }, 12);
        EXPECT_EQ(live, 0);  // every round closes the book
    }
    EXPECT_EQ(live, 0);
}

TEST(RenderSoak, FactoryOnTheQtEventLoop)
{
    const auto books = SoakBooks();
    TTextureFactory factory(std::make_unique<CountingStore>());
    Soak(
        factory, books, [] { QTest::qWait(5); }, 12);
}

TEST(RenderSoak, RenderersInParallelOnTheirOwnContexts)
{
    const auto books = SoakBooks();
    std::atomic<int> rendered {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            TMuRenderer renderer;
            renderer.Open(books[static_cast<std::size_t>(t) % books.size()]);
            Bitmap32 image;
            for (int i = 0; i < 40; ++i)
                if (renderer.RenderPage(1 + (i * 5 + t) % 14, 40, 53, image))
                    ++rendered;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(rendered.load(), 160);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    quillby::test::TestEnvironment::Install();
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
