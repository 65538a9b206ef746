#include <gtest/gtest.h>

#include <QDir>
#include <QProcessEnvironment>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/app/ReaderHarness.h"
#include "tests/e2e/app/RealInput.h"
#include "tests/support/TestEnvironment.h"

// Dialogs on an X server without a window manager (the test's own display has none), driven by
// clicks and keys through the X server: a dialog stays on the screen's picture above the window it
// holds, the window behind it takes no click, and a dialog the user opens can be left again.

namespace quillby::e2e {
namespace {

using namespace std::chrono_literals;

const std::string kEpubBook = "100201";
const std::string kChapter = "js ChromiumEpub1 decodeURIComponent(location.pathname)";

bool Inside(const ScreenPlace& outer, int x, int y)
{
    return x >= outer.x && x < outer.x + outer.width && y >= outer.y && y < outer.y + outer.height;
}

// A click on the main window that a dialog must swallow, and the same click once the dialog has
// gone, which must then act. Input reaches the program in the order the X server got it: had the
// first click acted, the second would undo it.
struct BlockedClick {
    std::string control;  // where to click: a control, or a menu of the menu bar ("MainMenu1 Setting1")
    std::string part;
    std::string line;  // what the click changes
};

class DialogsHoldE2eTest : public ::testing::Test {
protected:
    // The Account menu's title in the menu bar, and the shelf's Edit button.
    const std::vector<BlockedClick> clicks {{"MainMenu1", "Setting1", "visible Setting1"},
                                            {"ButtonShelfEdit", "", "text ButtonShelfEdit"}};

    // Clicks every control of `clicks` while `dialog` holds the program: nothing changes, and
    // the dialog still shows above the window.
    void ExpectClicksSwallowed(ReaderProcess& reader, const std::string& dialog, std::vector<std::string>& before)
    {
        const ScreenPlace over = RealInput::PlaceOf(reader, dialog);
        before.clear();
        for (const BlockedClick& click : clicks) {
            before.push_back(reader.Command(click.line));
            const ScreenPlace place = RealInput::PlaceOf(reader, click.control, click.part);
            ASSERT_FALSE(Inside(over, place.CentreX(), place.CentreY())) << click.control << " lies under " << dialog;
            RealInput::ClickAt(place.CentreX(), place.CentreY());
        }
        // A click still on its way would show in ExpectClicksActAgain: the same click after it
        // would undo what it did.
        EXPECT_EQ(reader.Command("reachable " + dialog), "1") << dialog;
        for (std::size_t i = 0; i < clicks.size(); ++i)
            EXPECT_EQ(reader.Command(clicks[i].line), before[i]) << clicks[i].control << " behind " << dialog;
    }

    // The same clicks with the dialog gone: each acts once.
    void ExpectClicksActAgain(ReaderProcess& reader, const std::vector<std::string>& before)
    {
        for (std::size_t i = 0; i < clicks.size(); ++i) {
            RealInput::Click(reader, clicks[i].control, clicks[i].part);
            const std::string line = clicks[i].line;
            EXPECT_TRUE(reader.WaitUntil(line, [&](const std::string& now) { return now != before[i]; }))
                << clicks[i].control << ": " << reader.Command(line);
            // The menu closes again, the edit mode ends.
            if (clicks[i].part.empty())
                RealInput::Click(reader, clicks[i].control);
            else
                RealInput::Press("Escape");
            EXPECT_TRUE(reader.WaitFor(line, before[i])) << clicks[i].control;
        }
    }
};

// The sign-in typed into the login dialog, with a newer version on offer: the offer shows above the
// main window at once and after the window's restore, and holds it.
TEST_F(DialogsHoldE2eTest, TheUpdateOfferStaysAboveTheWindowItHoldsAfterATypedSignIn)
{
    StoreProcess store({"--offer-version", "2.1.3.188"});
    ReaderProcess reader(store);
    reader.Start();
    ASSERT_TRUE(reader.WaitFor("state", "login"));
    ASSERT_TRUE(reader.WaitFor("reachable Edit_User", "1"));
    RealInput::Click(reader, "Edit_User");
    RealInput::Type("demo");
    RealInput::Click(reader, "Edit_Password");
    RealInput::Type("demo1234");
    RealInput::Click(reader, "Button_Login");

    ASSERT_TRUE(reader.WaitFor("visible frmAutoUpdt", "1", 60s)) << reader.Command("msgbox");
    // Shown: at once, and on every look over the next 4 s, through the window's restore.
    EXPECT_TRUE(reader.WaitFor("reachable btnDl", "1", 2s)) << reader.Command("reachable btnDl");
    const auto until = std::chrono::steady_clock::now() + 4s;
    int looks = 0;
    while (std::chrono::steady_clock::now() < until) {
        const std::string answer = reader.Command("reachable btnDl");
        ++looks;
        ASSERT_EQ(answer, "1") << "after " << looks << " looks";
    }

    std::vector<std::string> before;
    ExpectClicksSwallowed(reader, "frmAutoUpdt", before);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(reader.Command("close frmAutoUpdt"), "OK");
    ASSERT_TRUE(reader.WaitFor("visible frmAutoUpdt", "0"));
    ASSERT_TRUE(reader.WaitFor("state", "running", 40s));
    ASSERT_TRUE(reader.WaitFor("enabled FormMain", "1"));
    ExpectClicksActAgain(reader, before);

    ASSERT_EQ(reader.Command("close FormMain"), "OK");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

// The store pages in their dialogs hold the program as the profile dialog and About do.
TEST_F(DialogsHoldE2eTest, StorePagesHoldTheProgramWhileTheyShow)
{
    StoreProcess store;
    ReaderProcess reader(store);
    reader.Start();
    SignIn(reader);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(reader.WaitFor("reachable ButtonShelfEdit", "1"));

    const struct {
        const char* item;
        const char* form;
    } pages[] = {{"MySubscliption1", "Subscription"}, {"Contact1", "FormContactNuv"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.form);
        ASSERT_EQ(reader.Command(std::string("menu ") + page.item), "OK");
        ASSERT_TRUE(reader.WaitFor(std::string("visible ") + page.form, "1"));
        // The page has loaded into its browser: the dialog's window is as it stays.
        ASSERT_TRUE(reader.WaitFor(std::string("js ") + page.form + " document.readyState", "complete", 30s));
        ASSERT_TRUE(reader.WaitFor(std::string("reachable ") + page.form, "1"))
            << reader.Command(std::string("reachable ") + page.form);

        std::vector<std::string> before;
        ExpectClicksSwallowed(reader, page.form, before);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(reader.Command(std::string("close ") + page.form), "OK");
        ASSERT_TRUE(reader.WaitFor(std::string("visible ") + page.form, "0"));
        ExpectClicksActAgain(reader, before);
    }
    ASSERT_EQ(reader.Command("close FormMain"), "OK");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

// A footnote opened by a click in the chapter closes with Esc, and the chapter has the keys again.
TEST_F(DialogsHoldE2eTest, EscClosesAFootnoteAndTheChapterHasTheKeysAgain)
{
    StoreProcess store;
    ReaderProcess reader(store);
    reader.Start();
    SignIn(reader);
    ASSERT_FALSE(HasFatalFailure());

    // The book from the shelf: downloaded by one click, opened by the next.
    ASSERT_TRUE(reader.WaitUntil("covers ImageEnViewShelf", [](const std::string& covers) {
        return covers.find(kEpubBook + ":") != std::string::npos;
    }));
    if (reader.Command("covers ImageEnViewShelf").find(kEpubBook + ":0") != std::string::npos) {
        RealInput::Click(reader, "ImageEnViewShelf", kEpubBook);
        ASSERT_TRUE(reader.WaitUntil(
            "covers ImageEnViewShelf",
            [](const std::string& covers) { return covers.find(kEpubBook + ":1") != std::string::npos; }, 60s));
        RealInput::PauseBetweenClicks();
    }
    RealInput::Click(reader, "ImageEnViewShelf", kEpubBook);
    ASSERT_TRUE(reader.WaitFor("visible PanelEpub", "1", 30s));
    const std::string noteLink =
        "js ChromiumEpub1 (function() { var link = document.querySelector('a.noteref');"
        // The link's place holds once the chapter's web fonts are in: until then the text moves.
        " if (!link || document.readyState != 'complete' || document.fonts.status != 'loaded') return '';"
        " var r = link.getBoundingClientRect(), z = window.devicePixelRatio;"
        " return Math.round((r.left + r.width / 2) * z) + ' ' + Math.round((r.top + r.height / 2) * z); })()";
    const auto at = reader.WaitUntil(
        noteLink, [](const std::string& answer) { return !answer.empty() && answer.rfind("ERR", 0) != 0; }, 30s);
    ASSERT_TRUE(at);
    const std::string chapter = reader.Command(kChapter);
    int x = 0;
    int y = 0;
    std::istringstream(*at) >> x >> y;
    const ScreenPlace page = RealInput::PlaceOf(reader, "ChromiumEpub1");
    RealInput::ClickAt(page.x + x, page.y + y);
    ASSERT_TRUE(reader.WaitFor("visible FootnoteDialog", "1")) << *at;
    EXPECT_TRUE(reader.WaitFor("reachable FootnoteDialog", "1"));

    RealInput::Press("Escape");
    EXPECT_TRUE(reader.WaitFor("visible FootnoteDialog", "0"));
    // The book's screen is still there, and the next key turns the chapter.
    EXPECT_EQ(reader.Command("visible PanelEpub"), "1");
    RealInput::Press("Right");
    EXPECT_TRUE(reader.WaitUntil(
        kChapter, [&](const std::string& now) { return now.rfind("ERR", 0) != 0 && !now.empty() && now != chapter; }))
        << "still " << chapter;

    RealInput::Click(reader, "RzBmpButtonEpubBack");
    ASSERT_TRUE(reader.WaitFor("visible ImageEnViewShelf", "1"));
    ASSERT_EQ(reader.Command("close FormMain"), "OK");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

// Without a web browser on the desktop, a store link tells the user so instead of doing nothing.
TEST_F(DialogsHoldE2eTest, AStoreLinkWithoutAWebBrowserSaysSo)
{
    StoreProcess store;
    ReaderProcess reader(store);
    // No program that could open a page: an empty search path, no browser named.
    QProcessEnvironment environment = reader.Process().processEnvironment();
    const std::string empty = test::MakeTempDir("nobrowser").string();
    environment.insert(QStringLiteral("PATH"), QString::fromStdString(empty));
    environment.remove(QStringLiteral("BROWSER"));
    environment.remove(QStringLiteral("DEFAULT_BROWSER"));
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    environment.remove(QStringLiteral("DESKTOP_SESSION"));
    reader.Process().setProcessEnvironment(environment);
    reader.Start();
    SignIn(reader);
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(reader.WaitFor("reachable ButtonWebsite", "1"));
    RealInput::Click(reader, "ButtonWebsite");
    EXPECT_TRUE(reader.WaitFor("msgbox",
                               "No web browser could open the address.\\r"
                               "ไม่มีเว็บเบราว์เซอร์ที่เปิดที่อยู่นี้ได้"))
        << reader.Command("msgbox");
    ASSERT_EQ(reader.Command("msgbox-ok"), "OK");
    ASSERT_TRUE(reader.WaitFor("msgbox", ""));
    ASSERT_EQ(reader.Command("close FormMain"), "OK");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

}  // namespace
}  // namespace quillby::e2e
