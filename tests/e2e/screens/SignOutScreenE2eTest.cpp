#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "core/paths/DataFolders.h"
#include "tests/e2e/app/ReaderHarness.h"
#include "tests/support/TestEnvironment.h"

namespace quillby::e2e {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

// The store answers the synchronisation this late: long enough to look at the screen meanwhile.
const json kSlowSync = {{"method", "syncMyBooks"}, {"kind", "delay"}, {"delay_ms", 3000}, {"times", 1}};

int PerMille(const std::string& answer)
{
    return std::atoi(answer.c_str());
}

bool Shows(ReaderProcess& reader, const std::string& widget)
{
    return reader.Command("visible " + widget) == "1";
}

// What a user's session showed: none of it may show again once they signed out.
struct UserTexts {
    std::string title;  // the main window's
    std::string allBooks;  // the library button's count
    std::string myShelf;  // My Shelf's count
    std::string collectionId;  // a collection of theirs
};

UserTexts ShownTexts(ReaderProcess& reader, const std::string& collectionId)
{
    UserTexts texts;
    EXPECT_TRUE(reader.WaitUntil("text CollectionButton_" + collectionId, [](const std::string& text) {
        return text.ends_with(")");
    })) << reader.Command("text CollectionButton_" + collectionId);
    texts.title = reader.Command("text FormMain");
    texts.allBooks = reader.Command("text ButtonGroupLibraryItems0");
    texts.myShelf = reader.Command("text ButtonGroupCollectionItems0");
    texts.collectionId = collectionId;
    EXPECT_NE(texts.title.find("'s shelf"), std::string::npos) << texts.title;
    EXPECT_TRUE(texts.allBooks.ends_with(")")) << texts.allBooks;
    return texts;
}

// The main window's texts, as the widgets hold them, and the X server's picture of the controls
// that carry them, which must be what those widgets draw now, not what they drew before.
void ExpectNothingOf(ReaderProcess& reader, const UserTexts& left, const char* when)
{
    SCOPED_TRACE(when);
    EXPECT_NE(reader.Command("text FormMain"), left.title);
    if (Shows(reader, "ButtonGroupLibraryItems0")) {
        EXPECT_NE(reader.Command("text ButtonGroupLibraryItems0"), left.allBooks);
    }
    if (Shows(reader, "ButtonGroupCollectionItems0")) {
        EXPECT_NE(reader.Command("text ButtonGroupCollectionItems0"), left.myShelf);
    }
    EXPECT_FALSE(Shows(reader, "CollectionButton_" + left.collectionId));
    EXPECT_FALSE(Shows(reader, "EditUser"));
    if (reader.Command("state") != "running") {
        // Until the next user's shelf is built, the shelf has no book of anybody's.
        EXPECT_EQ(reader.Command("covers ImageEnViewShelf"), "");
        EXPECT_EQ(reader.Command("rows ListViewMyShelf"), "");
    }
    for (const char* group : {"GroupBox1", "GroupBoxCollection"}) {
        if (Shows(reader, group) && !Shows(reader, "Waiting")) {
            EXPECT_GE(PerMille(reader.Command(std::string("painted ") + group)), 990) << group;
        }
    }
}

// Signs in through the login dialog while the store is slow to synchronise: the please-wait form
// is on top of every other window (read back from the X server) until the shelf is built.
void SignInWatchingThePleaseWaitForm(StoreProcess& store, ReaderProcess& reader, const std::string& user,
                                     const std::string& password, const std::function<void()>& eachLook)
{
    ASSERT_TRUE(reader.WaitFor("visible FormLogin", "1"));
    store.ControlSend("POST", "faults", kSlowSync.dump());
    ASSERT_EQ(reader.Command("type Edit_User " + user), "OK");
    ASSERT_EQ(reader.Command("type Edit_Password " + password), "OK");
    ASSERT_EQ(reader.Command("click Button_Login"), "OK");
    ASSERT_TRUE(reader.WaitFor("visible Waiting", "1"));
    int best = 0;
    int looks = 0;
    for (std::string state = reader.Command("state"); state == "login" || state == "restoring" || state == "starting";
         state = reader.Command("state")) {
        if (eachLook)
            eachLook();
        if (state == "restoring" && Shows(reader, "Waiting")) {
            best = std::max(best, PerMille(reader.Command("painted Waiting")));
            ++looks;
        }
        if (best >= 980 && looks >= 10)
            break;
    }
    EXPECT_GE(best, 980) << "the please-wait form is covered";
    ASSERT_TRUE(reader.WaitFor("state", "running", 40s)) << reader.Command("msgbox");
    ASSERT_TRUE(reader.WaitFor("enabled FormMain", "1"));
    EXPECT_FALSE(Shows(reader, "Waiting"));
}

// Sign-outs and sign-ins as another user in one run, by the Logout command and by the store
// rejecting the token while the profile dialog is open: nothing of the user who left stays on any
// window (not the shelf, the counts, the collections, the title, nor the dialog), and the
// please-wait form is on top at every sign-in.
TEST(SignOutScreenE2eTest, TheNextUserSeesNothingOfThePreviousOneAndThePleaseWaitFormOnTop)
{
    StoreProcess store;
    // The second account keeps one small book, so its shelf differs from the first one's.
    for (int from = 500000; from < 510000; from += 500) {
        std::vector<std::string> ids;
        for (int id = from; id < from + 500; ++id)
            ids.push_back(std::to_string(id));
        store.ControlSend("POST", "books", json {{"username", "bigshelf"}, {"remove", ids}}.dump());
    }
    store.ControlSend("POST", "books",
                      json {{"username", "bigshelf"},
                            {"upsert", {{{"book_id", "700003"}, {"book_name", "Someone Elses"}, {"page_count", 7}}}}}
                          .dump());
    // A collection of each user's, kept on the device from an earlier session.
    EnsureDataFolder();
    DatabaseLocations locations = DefaultDatabaseLocations();
    locations.templatePath = (test::TestEnvironment::ProgramDir() / "system" / "Excdi2.dll").string();
    UpgradeDatabase(locations);
    LocalDatabase().InsertCollection("demo", "Holiday");
    LocalDatabase().InsertCollection("bigshelf", "Travel");
    const std::string demoCollection = LocalDatabase().GetCollectionId("demo", "Holiday");
    const std::string bigshelfCollection = LocalDatabase().GetCollectionId("bigshelf", "Travel");

    ReaderProcess reader(store);
    reader.Start();
    ASSERT_NO_FATAL_FAILURE(SignInWatchingThePleaseWaitForm(store, reader, "demo", "demo1234", {}));
    const UserTexts demo = ShownTexts(reader, demoCollection);

    // The Logout command.
    ASSERT_EQ(reader.Command("menu Logout1"), "OK");
    ASSERT_TRUE(reader.WaitFor("state", "login", 30s)) << reader.Command("state");
    ASSERT_TRUE(reader.WaitFor("visible FormLogin", "1"));
    ExpectNothingOf(reader, demo, "at the login after the logout");
    ASSERT_NO_FATAL_FAILURE(SignInWatchingThePleaseWaitForm(store, reader, "bigshelf", "big12345", [&] {
        ExpectNothingOf(reader, demo, "while the next user signs in after the logout");
    }));
    EXPECT_TRUE(reader.WaitFor("covers ImageEnViewShelf", "700003:0"));
    ExpectNothingOf(reader, demo, "on the next user's shelf");
    const UserTexts bigshelf = ShownTexts(reader, bigshelfCollection);
    ASSERT_NE(bigshelf.title, demo.title);

    // The store takes its time and then rejects the token, while the user has the profile open.
    store.ControlSend("POST", "faults",
                      json {{"method", "syncMyBooks"},
                            {"kind", "reply"},
                            {"delay_ms", 3000},
                            {"times", 1},
                            {"body", R"({"status":{"success":"False","message":"MYBOOKInvalidToken"}})"}}
                          .dump());
    ASSERT_EQ(reader.Command("menu Sync1"), "OK");
    ASSERT_EQ(reader.Command("menu EditProfile1"), "OK");
    ASSERT_TRUE(reader.WaitFor("visible EditUser", "1"));
    const auto rejected =
        reader.WaitUntil("msgbox", [](const std::string& text) { return text.rfind("Invalid token!", 0) == 0; });
    ASSERT_TRUE(rejected) << reader.Command("msgbox");
    ASSERT_EQ(reader.Command("msgbox-ok"), "OK");
    ASSERT_TRUE(reader.WaitFor("state", "login", 30s)) << reader.Command("state");
    ASSERT_TRUE(reader.WaitFor("visible FormLogin", "1"));
    ExpectNothingOf(reader, bigshelf, "at the login after the rejected token");
    ASSERT_NO_FATAL_FAILURE(SignInWatchingThePleaseWaitForm(store, reader, "demo", "demo1234", [&] {
        ExpectNothingOf(reader, bigshelf, "while the next user signs in after the rejected token");
    }));
    ExpectNothingOf(reader, bigshelf, "on the next user's shelf after the rejected token");

    reader.Command("close FormMain");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

}  // namespace
}  // namespace quillby::e2e
