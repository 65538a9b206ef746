#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "tests/e2e/app/ReaderHarness.h"
#include "tests/e2e/app/RealInput.h"

// A page-image book paged with the keys through the X server: the page box, the page the program
// keeps and the page the screen shows stay the same page after every step, and the book opens
// again on the page the reader left it at.

namespace quillby::e2e {
namespace {

using namespace std::chrono_literals;

const std::string kPageBook = "100101";  // 7 pages
constexpr int kPageCount = 7;

// Each page of the local store's demo books carries a disc in a colour of its own, made from the
// book id and the page number (the store's demo pack writer): the page on the screen is the one
// whose disc colour covers most of the book view.
std::array<int, 3> DiscColour(const std::string& bookId, int page)
{
    std::uint32_t h = 2166136261u;
    for (char c : bookId)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    h += static_cast<std::uint32_t>(page) * 7919u;
    const auto channel = [](std::uint32_t v) { return static_cast<int>((0.25 + v % 50 / 100.0) * 255 + 0.5); };
    return {channel(h), channel(h / 50), channel(h / 2500)};
}

class PageStepsE2eTest : public ::testing::Test {
protected:
    StoreProcess store;
    ReaderProcess reader {store};

    void SetUp() override
    {
        reader.Start();
        SignIn(reader);
    }

    // A click on the book's cover, downloading it first when it is not on the device yet.
    void OpenFromShelf(const std::string& bookId)
    {
        RealInput::OpenFromShelf(reader, bookId);
        ASSERT_TRUE(reader.WaitFor("visible PanelReader", "1", 30s));
    }

    // The page whose disc shows most over the book view in the X server's picture; 0 for none.
    int PageOnScreen()
    {
        const ScreenPlace view = RealInput::PlaceOf(reader, "PanelBookView");
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, view.x, view.y, view.width, view.height)
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        std::array<int, kPageCount + 1> count {};
        for (int page = 1; page <= kPageCount; ++page) {
            const std::array<int, 3> disc = DiscColour(kPageBook, page);
            for (int y = 0; y < shot.height(); y += 2)
                for (int x = 0; x < shot.width(); x += 2) {
                    const QRgb pixel = shot.pixel(x, y);
                    if (std::abs(qRed(pixel) - disc[0]) <= 4 && std::abs(qGreen(pixel) - disc[1]) <= 4 &&
                        std::abs(qBlue(pixel) - disc[2]) <= 4)
                        ++count[page];
                }
        }
        // A disc is some thousands of pixels across at any fit; a page's outline in another page's
        // colour a few hundred.
        int shown = 0;
        for (int page = 1; page <= kPageCount; ++page)
            if (count[page] >= 500 && count[page] > count[shown])
                shown = page;
        return shown;
    }

    // Once the screen has settled on `page`, the page box shows it too.
    void ExpectPageShownAndInTheBox(int page, const std::string& after)
    {
        int shown = PageOnScreen();
        for (const auto giveUp = std::chrono::steady_clock::now() + 20s;
             shown != page && std::chrono::steady_clock::now() < giveUp; shown = PageOnScreen())
            std::this_thread::sleep_for(20ms);  // the X server's picture tells no one when it changes
        EXPECT_EQ(shown, page) << "after " << after;
        EXPECT_TRUE(reader.WaitFor("text EditPageNumber", std::to_string(page)))
            << "after " << after << " the page box shows " << reader.Command("text EditPageNumber") << " over page "
            << shown;
    }
};

TEST_F(PageStepsE2eTest, ThePageBoxAndThePageKeptFollowThePageShownAfterSectionSteps)
{
    OpenFromShelf(kPageBook);
    ASSERT_FALSE(HasFatalFailure());
    ExpectPageShownAndInTheBox(1, "opening");
    RealInput::Click(reader, "PanelBookView");

    // Page Down and Page Up step through a page fitted to the window by a little less than its
    // height, then Right turns to the page after the one shown.
    const std::pair<const char*, int> steps[] = {{"Next", 2}, {"Next", 3}, {"Prior", 2}, {"Next", 3}, {"Right", 4}};
    for (const auto& [key, page] : steps) {
        RealInput::Press(key);
        ExpectPageShownAndInTheBox(page, key);
    }

    RealInput::Click(reader, "ButtonBack");
    ASSERT_TRUE(reader.WaitFor("visible ImageEnViewShelf", "1"));
    OpenFromShelf(kPageBook);
    ASSERT_FALSE(HasFatalFailure());
    ExpectPageShownAndInTheBox(4, "opening the book again");
}

}  // namespace
}  // namespace quillby::e2e
