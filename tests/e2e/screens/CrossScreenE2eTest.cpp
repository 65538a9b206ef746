#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "core/db/LocalDatabase.h"
#include "tests/e2e/app/ReaderHarness.h"
#include "tests/support/TestEnvironment.h"

namespace quillby::e2e {
namespace {

using namespace std::chrono_literals;

// Demo books: a small page-image book and a small EPUB book.
const std::string kPageBook = "100101";
const std::string kEpubBook = "100202";

enum class Screen { PageImage, Epub, MyCloud, StorePage };

struct Order {
    const char* name;
    std::vector<Screen> screens;
};

void PrintTo(const Order& order, std::ostream* out)
{
    *out << order.name;
}

// Enough colours for a drawn page or browser page; an empty native window or a blank page shows
// one or two.
bool Drawn(const std::string& colours)
{
    return colours.rfind("ERR", 0) != 0 && std::stoi(colours) >= 8;
}

class CrossScreenE2eTest : public ::testing::TestWithParam<Order> {
protected:
    StoreProcess store;

    static void OpenBook(ReaderProcess& reader, const std::string& bookId)
    {
        const auto covers = reader.WaitUntil("covers ImageEnViewShelf", [&](const std::string& answer) {
            return answer.find(bookId + ":") != std::string::npos;
        });
        ASSERT_TRUE(covers) << reader.Command("covers ImageEnViewShelf");
        const std::vector<std::string> ids = Split(*covers, ',');
        const auto at =
            std::find_if(ids.begin(), ids.end(), [&](const std::string& id) { return id.rfind(bookId + ":", 0) == 0; });
        const std::string position = std::to_string(at - ids.begin());
        if (*at == bookId + ":0") {
            // The first click fetches the book, the second opens it.
            ASSERT_EQ(reader.Command("emit ImageEnViewShelf coverClicked " + position), "OK");
            ASSERT_TRUE(reader.WaitUntil(
                "covers ImageEnViewShelf",
                [&](const std::string& answer) { return answer.find(bookId + ":1") != std::string::npos; }, 60s));
        }
        ASSERT_EQ(reader.Command("emit ImageEnViewShelf coverClicked " + position), "OK");
    }

    static void BackToShelf(ReaderProcess& reader, const std::string& button)
    {
        ASSERT_EQ(reader.Command("click " + button), "OK");
        ASSERT_TRUE(reader.WaitFor("visible ImageEnViewShelf", "1")) << button;
    }

    // Back from a book the shelf is built again: by recent activity (the shelf's sort after
    // sign-in) the book stands first, and its row, which the rebuild painted, is no longer new.
    static void BackFromBook(ReaderProcess& reader, const std::string& button, const std::string& bookId)
    {
        BackToShelf(reader, button);
        // First, or behind books opened in the same second only.
        const auto first = [&](const std::string& covers) {
            const LocalDatabase database;
            const std::string opened = database.GetBookField("demo", "last_open_date", bookId);
            for (const std::string& cover : Split(covers, ',')) {
                const std::string id = cover.substr(0, cover.find(':'));
                if (id == bookId)
                    return true;
                if (database.GetBookField("demo", "last_open_date", id) != opened)
                    return false;
            }
            return false;
        };
        EXPECT_TRUE(reader.WaitUntil("covers ImageEnViewShelf", first))
            << reader.Command("covers ImageEnViewShelf").substr(0, 120);
        EXPECT_EQ(LocalDatabase().GetBookField("demo", "is_new", bookId), "0");
    }

    static void Show(ReaderProcess& reader, Screen screen)
    {
        switch (screen) {
        case Screen::PageImage:
            OpenBook(reader, kPageBook);
            ASSERT_TRUE(reader.WaitFor("visible PanelReader", "1", 30s));
            EXPECT_TRUE(reader.WaitUntil("pixels BookView", Drawn, 30s)) << reader.Command("pixels BookView");
            EXPECT_EQ(reader.Command("text EditPageNumber"), "1");
            BackFromBook(reader, "ButtonBack", kPageBook);
            break;
        case Screen::Epub:
            OpenBook(reader, kEpubBook);
            ASSERT_TRUE(reader.WaitFor("visible PanelEpub", "1", 30s));
            EXPECT_TRUE(reader.WaitFor("js ChromiumEpub1 document.body.innerText.trim().length > 0 ? 'text' : ''",
                                       "text", 30s));
            EXPECT_TRUE(reader.WaitUntil("pixels ChromiumEpub1", Drawn, 30s)) << reader.Command("pixels ChromiumEpub1");
            BackFromBook(reader, "RzBmpButtonEpubBack", kEpubBook);
            break;
        case Screen::MyCloud:
            ASSERT_EQ(reader.Command("click ButtonGroupLibraryItems1"), "OK");
            EXPECT_TRUE(reader.WaitFor("js moveToCloudWebViewBrowser document.getElementById('cloud') ? 'shown' : ''",
                                       "shown", 40s));
            EXPECT_TRUE(reader.WaitUntil("pixels moveToCloudWebViewBrowser", Drawn, 30s))
                << reader.Command("pixels moveToCloudWebViewBrowser");
            BackToShelf(reader, "ButtonGroupLibraryItems0");
            break;
        case Screen::StorePage:
            ASSERT_EQ(reader.Command("menu Contact1"), "OK");
            // A dialog of its own: its page is read through the page's script.
            EXPECT_TRUE(reader.WaitFor("js Chromium1 document.querySelector('form') ? 'form' : ''", "form", 40s));
            ASSERT_EQ(reader.Command("close FormContactNuv"), "OK");
            ASSERT_TRUE(reader.WaitFor("visible FormContactNuv", "0"));
            break;
        }
    }
};

// Whatever the order of the screens, the program lives and each screen shows its content.
TEST_P(CrossScreenE2eTest, EveryScreenShowsItsContentInOneRun)
{
    ReaderProcess reader(store);
    const std::filesystem::path messages = test::MakeTempDir("stderr") / "nuv.txt";
    reader.Process().setStandardErrorFile(QString::fromStdString(messages.string()));
    // The debug switch keeps the browser engine's own messages on, which the check below reads.
    QProcessEnvironment environment = reader.Process().processEnvironment();
    environment.insert(QStringLiteral("QUILLBY_DEBUG"), QStringLiteral("1"));
    reader.Process().setProcessEnvironment(environment);
    reader.Start();
    SignIn(reader);
    for (Screen screen : GetParam().screens) {
        Show(reader, screen);
        ASSERT_FALSE(HasFatalFailure()) << "at screen " << static_cast<int>(screen);
        ASSERT_FALSE(reader.Ended()) << "the program ended";
    }
    reader.Command("close FormMain");
    EXPECT_EQ(reader.WaitForExit(), 0);

    // No frame was lost to an OpenGL context that could not be made current on its window.
    std::ifstream printed(messages);
    for (std::string line; std::getline(printed, line);) {
        std::cerr << line << '\n';
        EXPECT_EQ(line.find("non-opengl surface"), std::string::npos);
        EXPECT_EQ(line.find("make context current"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, CrossScreenE2eTest,
    ::testing::Values(Order {"PageImageFirst",
                             {Screen::PageImage, Screen::Epub, Screen::PageImage, Screen::MyCloud, Screen::StorePage}},
                      Order {"PageImageThenMyCloud", {Screen::PageImage, Screen::MyCloud, Screen::Epub}},
                      Order {"EpubFirst", {Screen::Epub, Screen::PageImage, Screen::MyCloud, Screen::Epub}},
                      Order {"MyCloudFirst", {Screen::MyCloud, Screen::PageImage, Screen::Epub, Screen::PageImage}},
                      Order {"StorePageFirst", {Screen::StorePage, Screen::PageImage, Screen::Epub}}),
    [](const ::testing::TestParamInfo<Order>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillby::e2e
