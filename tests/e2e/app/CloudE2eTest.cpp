#include <gtest/gtest.h>

#include <QUrl>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>

#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "core/paths/DataFolders.h"
#include "tests/e2e/app/ReaderHarness.h"
#include "tests/support/TestEnvironment.h"

namespace quillby::e2e {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

const char* const kView = "moveToCloudWebViewBrowser";

// My Cloud in the whole program against the local store: a book leaves the shelf for the store's
// My Cloud list, comes back through the list's own link, and the search on that page asks the
// store with the typed text escaped.
class CloudE2eTest : public ::testing::Test {
protected:
    StoreProcess store;

    json Account() const { return json::parse(store.ControlGet("account?username=demo")); }
    bool InCloud(const std::string& bookId) const
    {
        const json cloud = Account().at("cloud");
        return std::find(cloud.begin(), cloud.end(), bookId) != cloud.end();
    }
    // The store requests of the log, those of `path` (and `storeMethod`, when given) only.
    std::vector<json> Requests(const std::string& path, const std::string& storeMethod = {}) const
    {
        std::vector<json> found;
        for (const json& entry : json::parse(store.ControlGet("requests")))
            if (entry.value("path", "") == path &&
                (storeMethod.empty() || entry.value("store_method", "") == storeMethod))
                found.push_back(entry);
        return found;
    }
    // Waits for a message box whose text starts with `start` and answers it.
    static void Answer(ReaderProcess& reader, const std::string& start, const std::string& answer)
    {
        const auto shown =
            reader.WaitUntil("msgbox", [&](const std::string& text) { return text.rfind(start, 0) == 0; });
        ASSERT_TRUE(shown) << reader.Command("msgbox");
        ASSERT_EQ(reader.Command(answer), "OK");
    }
    static std::vector<std::string> CoverIds(const std::string& covers)
    {
        std::vector<std::string> ids;
        if (!covers.empty())
            for (const std::string& cover : Split(covers, ','))
                ids.push_back(cover.substr(0, cover.find(':')));
        return ids;
    }
};

TEST_F(CloudE2eTest, AMovedBookComesBackThroughMyCloudsRestoreLink)
{
    ReaderProcess reader(store);
    reader.Start();
    SignIn(reader);
    const auto shelf = reader.WaitUntil("covers ImageEnViewShelf", [](const std::string& covers) {
        return !covers.empty() && covers.rfind("ERR", 0) != 0;
    });
    ASSERT_TRUE(shelf);
    const std::string bookId = CoverIds(*shelf).front();
    ASSERT_FALSE(InCloud(bookId));

    // The cover's own menu moves it to My Cloud.
    store.ControlSend("DELETE", "requests", "");
    ASSERT_EQ(reader.Command("emit ImageEnViewShelf contextRequested 0"), "OK");
    ASSERT_EQ(reader.Command("menu moveToCloudPopUpMenuMyShelfItem"), "OK");
    Answer(reader, "Move to Cloud will delete selected book(s) in this device.", "msgbox-yes");
    Answer(reader, "Move selected book(s) to Cloud Success !", "msgbox-ok");
    const auto moved = reader.WaitUntil("covers ImageEnViewShelf", [&](const std::string& covers) {
        const std::vector<std::string> ids = CoverIds(covers);
        return covers.rfind("ERR", 0) != 0 && std::find(ids.begin(), ids.end(), bookId) == ids.end();
    });
    ASSERT_TRUE(moved) << reader.Command("covers ImageEnViewShelf");
    EXPECT_TRUE(InCloud(bookId));
    const std::vector<json> deletes = Requests("/private/nuv/api/released/index.php", "deleteFromMyBook");
    ASSERT_EQ(deletes.size(), 1u);
    const json payload = json::parse(deletes[0].at("parts").at(2).at("text").get<std::string>());
    EXPECT_EQ(payload.at("book_id_list"), json::array({bookId}));
    const std::string token = payload.at("token").get<std::string>();

    // My Cloud lists it, asked for with the signed-in user's token.
    ASSERT_EQ(reader.Command("click ButtonGroupLibraryItems1"), "OK");
    const std::string listed = "document.querySelector('li[data-book-id=\"" + bookId + "\"] a') ? 'listed' : ''";
    ASSERT_TRUE(reader.WaitFor(std::string("js ") + kView + " " + listed, "listed", 40s));
    const std::vector<json> lists = Requests("/nuvsite.php");
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists.front().at("target").get<std::string>(),
              "/nuvsite.php?action=ListMyDeleteBook&token=" +
                  QUrl::toPercentEncoding(QString::fromStdString(token)).toStdString());

    // The page's own link brings it back at the store ...
    const std::string restore = "(function() { var link = document.querySelector('li[data-book-id=\"" + bookId +
        "\"] a'); if (!link) return ''; link.click(); return 'clicked'; })()";
    ASSERT_EQ(reader.Command(std::string("js ") + kView + " " + restore), "clicked");
    const auto restored = reader.WaitUntil(
        "state", [&](const std::string&) { return !InCloud(bookId); }, 40s);
    ASSERT_TRUE(restored);

    // ... and leaving My Cloud synchronises it onto the shelf.
    ASSERT_EQ(reader.Command("click ButtonGroupLibraryItems0"), "OK");
    const auto back = reader.WaitUntil(
        "covers ImageEnViewShelf",
        [&](const std::string& covers) {
            const std::vector<std::string> ids = CoverIds(covers);
            return covers.rfind("ERR", 0) != 0 && std::find(ids.begin(), ids.end(), bookId) != ids.end();
        },
        40s);
    ASSERT_TRUE(back) << reader.Command("covers ImageEnViewShelf");
    // The counted captions follow the synchronisation that brought it back.
    const std::string count = "(" + std::to_string(CoverIds(*back).size()) + ")";
    for (const char* caption : {"ButtonGroupLibraryItems0", "ButtonGroupCollectionItems0"})
        EXPECT_TRUE(reader.WaitUntil(std::string("text ") + caption,
                                     [&](const std::string& text) { return text.ends_with(count); }))
            << caption << ": " << reader.Command(std::string("text ") + caption) << " for " << count;

    reader.Command("close FormMain");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

// The edit group as a user meets it after sign-in: Edit, covers picked by clicks, Move to a
// collection, then Move to Cloud for another pick; the rows and the store's requests follow.
TEST_F(CloudE2eTest, EditModeMovesPickedCoversToACollectionAndToMyCloud)
{
    // A collection of the user's, kept on the device from an earlier session.
    EnsureDataFolder();
    DatabaseLocations locations = DefaultDatabaseLocations();
    locations.templatePath = (test::TestEnvironment::ProgramDir() / "system" / "Excdi2.dll").string();
    UpgradeDatabase(locations);
    LocalDatabase().InsertCollection("demo", "Holiday");
    const std::string collection = LocalDatabase().GetCollectionId("demo", "Holiday");
    ASSERT_FALSE(collection.empty());

    ReaderProcess reader(store);
    reader.Start();
    SignIn(reader);
    const auto shelf = reader.WaitUntil("covers ImageEnViewShelf", [](const std::string& covers) {
        return covers.rfind("ERR", 0) != 0 && Split(covers, ',').size() >= 3;
    });
    ASSERT_TRUE(shelf);
    const std::vector<std::string> ids = CoverIds(*shelf);
    ASSERT_EQ(reader.Command("visible GroupBoxEdit"), "1");
    ASSERT_TRUE(reader.WaitFor("enabled ButtonShelfEdit", "1"));
    const std::string editCaption = reader.Command("text ButtonShelfEdit");

    // Edit, two covers picked, Move to > Holiday.
    ASSERT_EQ(reader.Command("click ButtonShelfEdit"), "OK");
    ASSERT_TRUE(reader.WaitFor("enabled ButtonToArchive", "1"));
    EXPECT_NE(reader.Command("text ButtonShelfEdit"), editCaption);
    ASSERT_EQ(reader.Command("emit ImageEnViewShelf coverClicked 0"), "OK");
    ASSERT_EQ(reader.Command("emit ImageEnViewShelf coverClicked 1"), "OK");
    ASSERT_EQ(reader.Command("click ButtonToArchive"), "OK");
    ASSERT_TRUE(reader.WaitFor("visible PopupMenuMove", "1"));
    ASSERT_EQ(reader.Command("menu Collection1_SubMenu" + collection), "OK");
    reader.Command("key PopupMenuMove escape");
    const auto inCollection = [&](const std::string& bookId) {
        return LocalDatabase().GetBookField("demo", "collection_id", bookId) == collection;
    };
    ASSERT_TRUE(reader.WaitUntil("state", [&](const std::string&) { return inCollection(ids[0]); }));
    EXPECT_TRUE(inCollection(ids[1]));
    for (std::size_t i = 2; i < ids.size(); ++i)
        EXPECT_EQ(LocalDatabase().GetBookField("demo", "collection_id", ids[i]), "0") << ids[i];
    EXPECT_TRUE(reader.WaitFor("text ButtonShelfEdit", editCaption));  // the move ends edit mode
    EXPECT_TRUE(reader.WaitUntil("text CollectionButton_" + collection, [](const std::string& text) {
        return text.ends_with("  (2)");
    })) << reader.Command("text CollectionButton_" + collection);

    // Edit again, the third cover picked, Delete (Move to Cloud).
    const std::string third = CoverIds(reader.Command("covers ImageEnViewShelf")).at(2);
    store.ControlSend("DELETE", "requests", "");
    ASSERT_EQ(reader.Command("click ButtonShelfEdit"), "OK");
    ASSERT_TRUE(reader.WaitFor("enabled moveToCloudGroupBoxBtn", "1"));
    ASSERT_EQ(reader.Command("emit ImageEnViewShelf coverClicked 2"), "OK");
    ASSERT_EQ(reader.Command("click moveToCloudGroupBoxBtn"), "OK");
    Answer(reader, "Move to Cloud will delete selected book(s) in this device.", "msgbox-yes");
    Answer(reader, "Move selected book(s) to Cloud Success !", "msgbox-ok");
    const auto gone = reader.WaitUntil("covers ImageEnViewShelf", [&](const std::string& covers) {
        const std::vector<std::string> now = CoverIds(covers);
        return covers.rfind("ERR", 0) != 0 && std::find(now.begin(), now.end(), third) == now.end();
    });
    ASSERT_TRUE(gone) << reader.Command("covers ImageEnViewShelf");
    EXPECT_TRUE(InCloud(third));
    EXPECT_TRUE(LocalDatabase().GetBookField("demo", "book_id", third).empty());
    const std::vector<json> deletes = Requests("/private/nuv/api/released/index.php", "deleteFromMyBook");
    ASSERT_EQ(deletes.size(), 1u);
    const json payload = json::parse(deletes[0].at("parts").at(2).at("text").get<std::string>());
    EXPECT_EQ(payload.at("book_id_list"), json::array({third}));
    EXPECT_FALSE(InCloud(ids[0]));

    reader.Command("close FormMain");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

// A move to My Cloud cut off by a kill while the store is slow to answer: killed before the store
// took the request, the book stays on the shelf and in My Books; killed after, the next start
// finds the book off the shelf and in My Cloud, and the counts say so. A book left behind by an
// older run can still be moved off the shelf.
TEST_F(CloudE2eTest, AMoveCutOffByAKillEndsOnTheShelfOrInMyCloud)
{
    auto reader = std::make_unique<ReaderProcess>(store);
    reader->Start();
    SignIn(*reader);
    const auto shelf = reader->WaitUntil("covers ImageEnViewShelf", [](const std::string& covers) {
        return !covers.empty() && covers.rfind("ERR", 0) != 0;
    });
    ASSERT_TRUE(shelf);
    const std::size_t booksBefore = CoverIds(*shelf).size();
    const std::string bookId = CoverIds(*shelf).front();
    const auto inMyBooks = [&] {
        const json books = Account().at("books");
        return std::find(books.begin(), books.end(), bookId) != books.end();
    };
    ASSERT_TRUE(inMyBooks());

    const struct {
        const char* name;
        json fault;  // what keeps the store from answering
        bool storeTakesIt;
    } kCases[] = {
        // The store never runs the method: it answers a page of its own, two minutes late.
        {"killed before the store took it",
         {{"method", "deleteFromMyBook"}, {"kind", "html"}, {"delay_ms", 120000}, {"times", 1}},
         false},
        // The store moves the book at once and saves it; its answer would come two minutes late.
        {"killed after the store took it",
         {{"method", "deleteFromMyBook"}, {"kind", "delay"}, {"hold_ms", 120000}, {"times", 1}},
         true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        store.ControlSend("DELETE", "requests", "");
        store.ControlSend("POST", "faults", c.fault.dump());
        const std::vector<std::string> ids = CoverIds(reader->Command("covers ImageEnViewShelf"));
        const auto at = std::find(ids.begin(), ids.end(), bookId);
        ASSERT_NE(at, ids.end());
        ASSERT_EQ(reader->Command("emit ImageEnViewShelf contextRequested " + std::to_string(at - ids.begin())), "OK");
        ASSERT_EQ(reader->Command("menu moveToCloudPopUpMenuMyShelfItem"), "OK");
        Answer(*reader, "Move to Cloud will delete selected book(s) in this device.", "msgbox-yes");
        const auto asked = reader->WaitUntil(
            "state",
            [&](const std::string&) {
                return !Requests("/private/nuv/api/released/index.php", "deleteFromMyBook").empty() &&
                    (!c.storeTakesIt || InCloud(bookId));
            },
            30s);
        ASSERT_TRUE(asked);
        ASSERT_EQ(InCloud(bookId), c.storeTakesIt);
        reader->Kill();
        store.ControlSend("DELETE", "faults", "");

        reader = std::make_unique<ReaderProcess>(store);
        reader->Start();
        ASSERT_TRUE(reader->WaitFor("state", "running", 40s)) << reader->Command("msgbox");
        const std::size_t expected = c.storeTakesIt ? booksBefore - 1 : booksBefore;
        const auto settled = reader->WaitUntil("covers ImageEnViewShelf", [&](const std::string& covers) {
            return covers.rfind("ERR", 0) != 0 && CoverIds(covers).size() == expected;
        });
        ASSERT_TRUE(settled) << reader->Command("covers ImageEnViewShelf");
        const std::vector<std::string> now = CoverIds(*settled);
        EXPECT_EQ(std::find(now.begin(), now.end(), bookId) != now.end(), !c.storeTakesIt);
        EXPECT_EQ(LocalDatabase().GetBookField("demo", "book_id", bookId).empty(), c.storeTakesIt);
        EXPECT_EQ(InCloud(bookId), c.storeTakesIt);
        EXPECT_EQ(inMyBooks(), !c.storeTakesIt);
        const std::string count = "(" + std::to_string(expected) + ")";
        for (const char* caption : {"ButtonGroupLibraryItems0", "ButtonGroupCollectionItems0"})
            EXPECT_TRUE(reader->WaitUntil(std::string("text ") + caption,
                                          [&](const std::string& text) { return text.ends_with(count); }))
                << caption << ": " << reader->Command(std::string("text ") + caption) << " for " << count;
    }
    reader->Command("close FormMain");
    ASSERT_EQ(reader->WaitForExit(), 0);

    // A book an older run left on the shelf after the store had moved it: Move to Cloud again is
    // refused as not found, and the synchronisation after it takes the book off the shelf.
    LocalDatabase().Open().Execute("INSERT INTO mybooks (user_name, book_id, book_name) VALUES (?, ?, ?)",
                                   {"demo", bookId, "Left Behind"});
    reader = std::make_unique<ReaderProcess>(store);
    reader->Start();
    ASSERT_TRUE(reader->WaitFor("state", "running", 40s)) << reader->Command("msgbox");
    const auto stuck = reader->WaitUntil("covers ImageEnViewShelf", [&](const std::string& covers) {
        const std::vector<std::string> ids = CoverIds(covers);
        return std::find(ids.begin(), ids.end(), bookId) != ids.end();
    });
    ASSERT_TRUE(stuck) << reader->Command("covers ImageEnViewShelf");
    const std::vector<std::string> ids = CoverIds(*stuck);
    const auto at = std::find(ids.begin(), ids.end(), bookId);
    ASSERT_EQ(reader->Command("emit ImageEnViewShelf contextRequested " + std::to_string(at - ids.begin())), "OK");
    ASSERT_EQ(reader->Command("menu moveToCloudPopUpMenuMyShelfItem"), "OK");
    Answer(*reader, "Move to Cloud will delete selected book(s) in this device.", "msgbox-yes");
    Answer(*reader, "MyBooks_deleteFromMyBook_BookNotFound", "msgbox-ok");
    const auto cleared = reader->WaitUntil("covers ImageEnViewShelf", [&](const std::string& covers) {
        const std::vector<std::string> now = CoverIds(covers);
        return covers.rfind("ERR", 0) != 0 && std::find(now.begin(), now.end(), bookId) == now.end();
    });
    EXPECT_TRUE(cleared) << reader->Command("covers ImageEnViewShelf");
    EXPECT_TRUE(LocalDatabase().GetBookField("demo", "book_id", bookId).empty());
    EXPECT_TRUE(InCloud(bookId));

    reader->Command("close FormMain");
    EXPECT_EQ(reader->WaitForExit(), 0);
}

TEST_F(CloudE2eTest, ASearchOnMyCloudSendsTheTypedTextEscaped)
{
    ReaderProcess reader(store);
    reader.Start();
    SignIn(reader);
    ASSERT_EQ(reader.Command("click ButtonGroupLibraryItems1"), "OK");
    ASSERT_TRUE(
        reader.WaitFor(std::string("js ") + kView + " document.getElementById('cloud') ? 'shown' : ''", "shown", 40s));

    store.ControlSend("DELETE", "requests", "");
    ASSERT_EQ(reader.Command("type EditSearchShelf 50% off"), "OK");
    ASSERT_EQ(reader.Command("keyup EditSearchShelf"), "OK");
    const std::string expected = "/nuvsite.php?action=ListMyDeleteBook&token=";
    std::string target;
    const auto searched = reader.WaitUntil(
        "state",
        [&](const std::string&) {
            const std::vector<json> lists = Requests("/nuvsite.php");
            if (lists.empty())
                return false;
            target = lists.back().at("target").get<std::string>();
            return true;
        },
        40s);
    ASSERT_TRUE(searched);
    EXPECT_EQ(target.rfind(expected, 0), 0u) << target;
    EXPECT_TRUE(target.ends_with("&filter_value=50%25%20off")) << target;

    reader.Command("close FormMain");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

// Without the debug switch the terminal keeps to the program's own messages: the browser engine's
// set-up report and Chromium's log (the store's certificate, which the page accepts by the
// deployment's CA) stay off it, from the start through the first My Cloud page.
TEST_F(CloudE2eTest, MyCloudOpensWithoutTheBrowserEnginesMessagesOnTheTerminal)
{
    const std::filesystem::path errors = test::MakeTempDir("stderr") / "stderr.txt";
    ReaderProcess reader(store);
    QProcessEnvironment environment = reader.Process().processEnvironment();
    environment.remove(QStringLiteral("QUILLBY_DEBUG"));
    environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    reader.Process().setProcessEnvironment(environment);
    reader.Process().setProcessChannelMode(QProcess::SeparateChannels);
    reader.Process().setStandardErrorFile(QString::fromStdString(errors.string()));
    reader.Start();
    SignIn(reader);
    ASSERT_EQ(reader.Command("click ButtonGroupLibraryItems1"), "OK");
    ASSERT_TRUE(
        reader.WaitFor(std::string("js ") + kView + " document.getElementById('cloud') ? 'shown' : ''", "shown", 40s));
    reader.Command("close FormMain");
    EXPECT_EQ(reader.WaitForExit(), 0);

    std::ifstream in(errors, std::ios::binary);
    const std::string printed {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Chromium's log lines: "[pid:tid:mmdd/hhmmss.micros:LEVEL:file.cc(line)] ...".
    const std::regex chromium(R"(\[\d+:\d+:\d+/\d+\.\d+:[A-Z0-9]+:)");
    EXPECT_FALSE(std::regex_search(printed, chromium)) << printed;
    for (const char* engine : {"qt.webengine", "Init Parameters", "Sandboxing", "handshake failed", "CertVerify"})
        EXPECT_EQ(printed.find(engine), std::string::npos) << engine << " in:\n" << printed;
}

}  // namespace
}  // namespace quillby::e2e
