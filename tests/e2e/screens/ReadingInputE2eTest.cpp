#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/app/ReaderHarness.h"
#include "tests/e2e/app/RealInput.h"

// The reading screens driven as a user drives them: every click and key goes through the X server
// of the test's own display to whichever window it shows or has given the keyboard to, and the
// effect is read from the page, the screen's picture and the controls that show.

namespace quillby::e2e {
namespace {

using namespace std::chrono_literals;

const std::string kPageBook = "100101";  // 7 pages
const std::string kEpubBook = "100201";  // 4 chapters

const std::string kBodyColour = "js ChromiumEpub1 getComputedStyle(document.body).backgroundColor";
const std::string kChapter = "js ChromiumEpub1 decodeURIComponent(location.pathname)";
const std::string kPageScale = "js ChromiumEpub1 String(window.devicePixelRatio)";
const std::string kScrollY = "js ChromiumEpub1 String(Math.round(window.scrollY))";
const std::string kScrollEnd = "js ChromiumEpub1 String(document.documentElement.scrollHeight - window.innerHeight)";
// Where the page's last position report (its title) says it stands: "top", "end" or between.
const std::string kReportedPlace =
    "js ChromiumEpub1 (() => { const m = document.title.match(/^(\\d+)return_page_height1(\\d+)"
    "return_page_height2(\\d+)$/); if (!m) return ''; if (+m[1] === 0) return 'top';"
    " return +m[1] + +m[3] >= +m[2] - 1 ? 'end' : 'between'; })()";

bool Drawn(const std::string& colours)
{
    return colours.rfind("ERR", 0) != 0 && std::stoi(colours) >= 8;
}

class ReadingInputE2eTest : public ::testing::Test {
protected:
    StoreProcess store;
    ReaderProcess reader {store};

    void SetUp() override
    {
        reader.Start();
        SignIn(reader);
    }

    void OpenFromShelf(const std::string& bookId) { RealInput::OpenFromShelf(reader, bookId); }

    std::string Chapter() { return reader.Command(kChapter); }

    // Presses `key`; true once `line` answers `expected`.
    bool PressAndExpect(const std::string& key, const std::string& line, const std::string& expected)
    {
        RealInput::Press(key);
        const bool seen = reader.WaitFor(line, expected);
        EXPECT_TRUE(seen) << key << ": " << line << " answers " << reader.Command(line) << ", not " << expected;
        return seen;
    }

    // Presses `key`; true once the chapter shown is `file`, with its text.
    bool PressAndExpectChapter(const std::string& key, const std::string& file)
    {
        RealInput::Press(key);
        const bool seen = reader
                              .WaitUntil(kChapter,
                                         [&](const std::string& path) {
                                             return path.size() >= file.size() &&
                                                 path.compare(path.size() - file.size(), file.size(), file) == 0;
                                         })
                              .has_value();
        EXPECT_TRUE(seen) << key << " shows " << Chapter() << ", not " << file;
        WaitForChapterText();
        return seen;
    }

    void WaitForChapterText()
    {
        ASSERT_TRUE(
            reader.WaitFor("js ChromiumEpub1 document.body.innerText.trim().length > 0 ? 'text' : ''", "text", 30s));
    }

    // The screen shows the floating control itself where it stands, not the page's window.
    void ExpectShownOverThePage(const std::string& control, const std::string& mode)
    {
        EXPECT_TRUE(reader.WaitUntil(
            "painted " + control,
            [](const std::string& perMille) { return perMille.rfind("ERR", 0) != 0 && std::stoi(perMille) >= 950; }))
            << control << " in " << mode << ": " << reader.Command("painted " + control) << " per mille shown";
    }

    // Clicks in the contents and in the chapter, then every key of the EPUB screen has its effect.
    void DriveEpubScreenKeys()
    {
        ASSERT_TRUE(reader.WaitFor("visible PanelEpub", "1", 30s));
        WaitForChapterText();
        ASSERT_TRUE(reader.WaitUntil(
            kChapter, [](const std::string& path) { return path.find("chapter") != std::string::npos; }));

        // The contents: the second chapter's entry (after the first chapter and its two sections).
        RealInput::Click(reader, "RzTreeViewEpub", "3");
        ASSERT_TRUE(reader.WaitUntil(kChapter, [](const std::string& path) {
            return path.find("chapter2.xhtml") != std::string::npos;
        })) << Chapter();
        WaitForChapterText();
        // A click in the middle of the page, then the keys.
        RealInput::Click(reader, "ChromiumEpub1");
        PressAndExpectChapter("Right", "chapter3.xhtml");
        PressAndExpectChapter("Left", "chapter2.xhtml");
        PressAndExpect("n", kBodyColour, "rgb(0, 0, 0)");
        PressAndExpect("s", kBodyColour, "rgb(245, 239, 220)");
        PressAndExpect("d", kBodyColour, "rgb(255, 255, 255)");

        const std::string contents = reader.Command("visible RzTreeViewEpub");
        const std::string toggled = contents == "1" ? "0" : "1";
        PressAndExpect("t", "visible RzTreeViewEpub", toggled);
        PressAndExpect("t", "visible RzTreeViewEpub", contents);

        const double scale = std::stod(reader.Command(kPageScale));
        RealInput::Press("KP_Add");
        EXPECT_TRUE(reader.WaitUntil(kPageScale,
                                     [&](const std::string& answer) {
                                         return answer.rfind("ERR", 0) != 0 && !answer.empty() &&
                                             std::stod(answer) > scale;
                                     }))
            << "the page's scale stayed " << reader.Command(kPageScale);
        RealInput::Press("KP_Subtract");
        EXPECT_TRUE(reader.WaitUntil(kPageScale, [&](const std::string& answer) {
            return answer.rfind("ERR", 0) != 0 && !answer.empty() && std::stod(answer) == scale;
        }));

        // Full screen: the way out and the contents button show over the page in every colour.
        PressAndExpect("F11", "visible PanelEpubHead", "0");
        for (const auto& [key, colour] : std::vector<std::pair<std::string, std::string>> {
                 {"n", "rgb(0, 0, 0)"}, {"s", "rgb(245, 239, 220)"}, {"d", "rgb(255, 255, 255)"}}) {
            PressAndExpect(key, kBodyColour, colour);
            WaitForChapterText();
            ExpectShownOverThePage("RzBmpButtonExitFullEpub", colour);
            ExpectShownOverThePage("RzBmpButtonContentTable", colour);
        }
        PressAndExpect("Escape", "visible PanelEpubHead", "1");
        EXPECT_EQ(reader.Command("visible RzBmpButtonExitFullEpub"), "0");
    }

    // The page's scroll position, or -1 when the page does not answer with one.
    int ScrollY()
    {
        const std::string answer = reader.Command(kScrollY);
        return answer.empty() || answer.rfind("ERR", 0) == 0 ? -1 : std::stoi(answer);
    }

    // Presses `key`; true once the page's scroll position takes `accept` and has come to rest (the
    // page scrolls smoothly: the same position read twice in a row).
    bool PressAndExpectScroll(const std::string& key, const std::function<bool(int)>& accept)
    {
        RealInput::Press(key);
        std::string last;
        const auto resting = [&](const std::string& answer) {
            const bool same = answer == last;
            last = answer;
            return same && !answer.empty() && answer.rfind("ERR", 0) != 0 && accept(std::stoi(answer));
        };
        const bool seen = reader.WaitUntil(kScrollY, resting).has_value();
        EXPECT_TRUE(seen) << key << " leaves the page at " << reader.Command(kScrollY);
        return seen;
    }

    // A click in the chapter, then the keys the key routing leaves to the page: they scroll it, the
    // font box keeps its font, Down at the chapter's end opens the next chapter and Up at its top
    // the previous one, at its end.
    void ScrollTheChapterByKeys()
    {
        ASSERT_TRUE(reader.WaitFor("visible PanelEpub", "1", 30s));
        WaitForChapterText();
        ASSERT_TRUE(reader.WaitUntil(kChapter, [](const std::string& path) {
            return path.find("chapter1.xhtml") != std::string::npos;
        })) << Chapter();
        const std::string font = reader.Command("text RzComboBoxEpubFont");
        ASSERT_FALSE(font.empty());
        ASSERT_EQ(ScrollY(), 0);
        const int end = std::stoi(reader.Command(kScrollEnd));
        ASSERT_GT(end, 400) << "the chapter must be longer than the window";

        RealInput::Click(reader, "ChromiumEpub1");
        enum class Goes { Down, Up, ToEnd, ToTop };
        const std::vector<std::pair<std::string, Goes>> keys = {
            {"Down", Goes::Down},  {"Page_Down", Goes::Down}, {"space", Goes::Down}, {"Up", Goes::Up},
            {"Page_Up", Goes::Up}, {"End", Goes::ToEnd},      {"Home", Goes::ToTop}, {"End", Goes::ToEnd},
        };
        for (const auto& [key, goes] : keys) {
            const int before = ScrollY();
            PressAndExpectScroll(key, [&, goes = goes](int y) {
                switch (goes) {
                case Goes::Down:
                    return y > before;
                case Goes::Up:
                    return y < before;
                case Goes::ToEnd:
                    return y >= end - 1;
                case Goes::ToTop:
                    return y == 0;
                }
                return false;
            });
            EXPECT_EQ(reader.Command("text RzComboBoxEpubFont"), font) << key;
        }
        ASSERT_FALSE(HasFailure());

        // The program knows the page is at its end once the page has reported it.
        ASSERT_TRUE(reader.WaitFor(kReportedPlace, "end"));
        PressAndExpectChapter("Down", "chapter2.xhtml");
        ASSERT_TRUE(reader.WaitFor(kReportedPlace, "top"));
        PressAndExpectChapter("Up", "chapter1.xhtml");
        EXPECT_TRUE(reader.WaitFor(kReportedPlace, "end")) << "the previous chapter opens at its end";
        EXPECT_EQ(reader.Command("text RzComboBoxEpubFont"), font);
    }

    void BackToShelf(const std::string& button)
    {
        RealInput::Click(reader, button);
        ASSERT_TRUE(reader.WaitFor("visible ImageEnViewShelf", "1")) << button;
    }

    void ReadPageImageBook()
    {
        OpenFromShelf(kPageBook);
        ASSERT_TRUE(reader.WaitFor("visible PanelReader", "1", 30s));
        ASSERT_TRUE(reader.WaitUntil("pixels BookView", Drawn, 30s));
        RealInput::Click(reader, "PanelBookView");
        PressAndExpect("Right", "text EditPageNumber", "2");
        BackToShelf("ButtonBack");
    }
};

TEST_F(ReadingInputE2eTest, EpubKeysActWhereverTheLastClickLeftTheFocusAndAfterOpeningAgain)
{
    OpenFromShelf(kEpubBook);
    DriveEpubScreenKeys();
    ASSERT_FALSE(HasFatalFailure());
    BackToShelf("RzBmpButtonEpubBack");
    OpenFromShelf(kEpubBook);
    DriveEpubScreenKeys();
}

TEST_F(ReadingInputE2eTest, EpubKeysActAfterAPageImageBookWasRead)
{
    ReadPageImageBook();
    ASSERT_FALSE(HasFatalFailure());
    OpenFromShelf(kEpubBook);
    DriveEpubScreenKeys();
}

TEST_F(ReadingInputE2eTest, AClickInTheChapterGivesThePageItsScrollKeysInAFreshProgram)
{
    OpenFromShelf(kEpubBook);
    ScrollTheChapterByKeys();
}

TEST_F(ReadingInputE2eTest, AClickInTheChapterGivesThePageItsScrollKeysAfterAPageImageBookWasRead)
{
    ReadPageImageBook();
    ASSERT_FALSE(HasFatalFailure());
    OpenFromShelf(kEpubBook);
    ScrollTheChapterByKeys();
}

TEST_F(ReadingInputE2eTest, AClickOnThePageGivesItTheKeysAndDigitsGoToThePageBox)
{
    OpenFromShelf(kPageBook);
    ASSERT_TRUE(reader.WaitFor("visible PanelReader", "1", 30s));
    ASSERT_TRUE(reader.WaitUntil("pixels BookView", Drawn, 30s));
    ASSERT_EQ(reader.Command("text EditPageNumber"), "1");

    // Typing in the page box, then a click on the page: the page has the keys.
    RealInput::Click(reader, "EditPageNumber");
    RealInput::Type("5");
    ASSERT_TRUE(reader.WaitUntil("text EditPageNumber",
                                 [](const std::string& text) { return text.find('5') != std::string::npos; }));
    const std::string typed = reader.Command("text EditPageNumber");
    RealInput::Click(reader, "PanelBookView");
    RealInput::Press("Right");
    // The view turned to page 2 and its page shows in the box; Right typed nothing into the box.
    EXPECT_TRUE(reader.WaitFor("text EditPageNumber", "2"))
        << reader.Command("text EditPageNumber") << " after " << typed;

    // A digit typed now starts the page box afresh, and the next one follows it there.
    RealInput::Type("4");
    EXPECT_TRUE(reader.WaitFor("text EditPageNumber", "4"));
    RealInput::Press("BackSpace");
    RealInput::Type("6");
    RealInput::Press("Return");
    EXPECT_TRUE(reader.WaitFor("text EditPageNumber", "6")) << reader.Command("text EditPageNumber");

    // Full screen: the way out shows over the book view, and Esc leaves.
    RealInput::Press("F11");
    ASSERT_TRUE(reader.WaitFor("visible PanelFullScreenButton", "1"));
    EXPECT_TRUE(reader.WaitUntil("painted ButtonCloseFullScreen", [](const std::string& perMille) {
        return perMille.rfind("ERR", 0) != 0 && std::stoi(perMille) >= 950;
    })) << reader.Command("painted ButtonCloseFullScreen");
    RealInput::Press("Escape");
    EXPECT_TRUE(reader.WaitFor("visible PanelHeadReader", "1"));
}

TEST_F(ReadingInputE2eTest, ADoubleClickOnACoverNotDownloadedQueuesItOnce)
{
    const std::string bookId = "100202";
    const auto covers = reader.WaitUntil("covers ImageEnViewShelf", [&](const std::string& answer) {
        return answer.find(bookId + ":0") != std::string::npos;
    });
    ASSERT_TRUE(covers);
    // The store is slow to start the download: both clicks land while the book is on the queue.
    store.ControlSend(
        "POST", "faults",
        nlohmann::json {{"method", "bookDownloadStartNuv"}, {"kind", "delay"}, {"delay_ms", 1500}, {"times", 1}}
            .dump());
    const ScreenPlace cover = RealInput::PlaceOf(reader, "ImageEnViewShelf", bookId);
    RealInput::DoubleClickAt(cover.CentreX(), cover.CentreY());
    EXPECT_TRUE(reader.WaitUntil(
        "covers ImageEnViewShelf",
        [&](const std::string& answer) { return answer.find(bookId + ":1") != std::string::npos; }, 60s))
        << reader.Command("covers ImageEnViewShelf");
    int starts = 0;
    for (const auto& request : nlohmann::json::parse(store.ControlGet("requests")))
        starts += request.value("store_method", "") == "bookDownloadStartNuv" ? 1 : 0;
    EXPECT_EQ(starts, 1);
}

}  // namespace
}  // namespace quillby::e2e
