#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>

#include "core/db/LocalDatabase.h"
#include "tests/e2e/app/ReaderHarness.h"

namespace quillby::e2e {
namespace {

using namespace std::chrono_literals;

nlohmann::json BookWithFiles(const std::string& bookId, const std::string& name)
{
    return {{"book_id", bookId}, {"book_name", name}, {"book_author", "Someone"}, {"file_type", "nuv"},
            {"page_count", 7},   {"pack_size", 10},   {"has_files", true}};
}

// Clicks the cover of `bookId` once the shelf shows it.
void ClickCover(ReaderProcess& reader, const std::string& bookId)
{
    const auto shelf = reader.WaitUntil("covers ImageEnViewShelf", [&](const std::string& covers) {
        return covers.find(bookId + ":") != std::string::npos;
    });
    ASSERT_TRUE(shelf) << reader.Command("covers ImageEnViewShelf");
    const std::vector<std::string> covers = Split(*shelf, ',');
    const auto at = std::find(covers.begin(), covers.end(), bookId + ":0");
    ASSERT_NE(at, covers.end()) << *shelf;
    ASSERT_EQ(reader.Command("emit ImageEnViewShelf coverClicked " + std::to_string(at - covers.begin())), "OK");
}

// A logout in the middle of a download that hangs still returns to the login at once, and the
// next user of the same process inherits nothing of the previous one: not the shelf, not the
// search text, not the download queue.
TEST(SignInAgainE2eTest, LogoutDuringAHangingDownloadLeavesNothingForTheNextUser)
{
    StoreProcess store;
    const std::string stalledBook = "700001";
    const std::string queuedBook = "700002";
    const std::string otherUsersBook = "700003";
    store.ControlSend(
        "POST", "books",
        nlohmann::json {
            {"username", "demo"},
            {"upsert", {BookWithFiles(stalledBook, "Hangs Midway"), BookWithFiles(queuedBook, "Waits Its Turn")}}}
            .dump());
    // The second account keeps one small book of its own, so its shelf is known exactly. The
    // control endpoint takes small bodies: its other books go a few hundred at a time.
    for (int first = 500000; first < 510000; first += 500) {
        std::vector<std::string> ids;
        for (int id = first; id < first + 500; ++id)
            ids.push_back(std::to_string(id));
        store.ControlSend("POST", "books", nlohmann::json {{"username", "bigshelf"}, {"remove", ids}}.dump());
    }
    store.ControlSend(
        "POST", "books",
        nlohmann::json {{"username", "bigshelf"}, {"upsert", {BookWithFiles(otherUsersBook, "Someone Elses")}}}.dump());
    ASSERT_EQ(nlohmann::json::parse(store.ControlGet("account?username=bigshelf")).at("books").size(), 1u);
    const std::string stalledPack = "/download/primary/books/" + stalledBook + "/0000" + stalledBook + "_0.nuv";
    store.ControlSend(
        "POST", "faults",
        nlohmann::json {{"path", stalledPack}, {"kind", "stall"}, {"after_bytes", 500}, {"stall_ms", 120000}}.dump());

    ReaderProcess reader(store);
    reader.Start();
    SignIn(reader);

    const std::string idleSearchText = reader.Command("text EditSearchShelf");
    ASSERT_EQ(idleSearchText.rfind("ERR", 0), std::string::npos) << idleSearchText;
    ClickCover(reader, stalledBook);
    auto requested = [&](const std::string& path) {
        return store.ControlGet("requests").find("\"path\":\"" + path + "\"") != std::string::npos;
    };
    ASSERT_TRUE(reader.WaitUntil(
        "state", [&](const std::string&) { return requested(stalledPack); }, 30s));
    ClickCover(reader, queuedBook);
    ASSERT_EQ(reader.Command("type EditSearchShelf Hangs"), "OK");
    ASSERT_EQ(reader.Command("text EditSearchShelf"), "Hangs");

    const auto logoutStart = std::chrono::steady_clock::now();
    ASSERT_EQ(reader.Command("menu Logout1"), "OK");
    ASSERT_TRUE(reader.WaitFor("state", "login", 60s)) << reader.Command("msgbox");
    ASSERT_TRUE(reader.WaitFor("visible FormLogin", "1"));
    const auto logoutTime =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - logoutStart);
    std::cout << "logout during a hanging download: the login showed after " << logoutTime.count() << " ms"
              << std::endl;
    EXPECT_EQ(UserField("enc_token"), "No Token");
    EXPECT_EQ(UserField("user_name"), "");

    const nlohmann::json before = nlohmann::json::parse(store.ControlGet("requests"));
    const int lastSeq = before.empty() ? 0 : before.back().at("seq").get<int>();
    store.ControlSend("DELETE", "faults", "");
    SignIn(reader, "bigshelf", "big12345");

    // Only the new user's book is on the shelf, and the search box is idle again.
    EXPECT_TRUE(reader.WaitFor("covers ImageEnViewShelf", otherUsersBook + ":0"))
        << reader.Command("covers ImageEnViewShelf").substr(0, 200);
    // The box shows its idle text once the window has settled its focus: a slow machine gets there later.
    EXPECT_TRUE(reader.WaitFor("text EditSearchShelf", idleSearchText)) << reader.Command("text EditSearchShelf");

    // The new user's download runs; an inherited queue would have started with the old books.
    ClickCover(reader, otherUsersBook);
    const auto downloaded = reader.WaitUntil(
        "state",
        [&](const std::string&) {
            return LocalDatabase().GetBookField("bigshelf", "download_date", otherUsersBook) != "0";
        },
        60s);
    ASSERT_TRUE(downloaded) << reader.Command("msgbox");
    const nlohmann::json after = nlohmann::json::parse(store.ControlGet("requests?since=" + std::to_string(lastSeq)));
    for (const nlohmann::json& request : after) {
        const std::string text = request.dump();
        EXPECT_EQ(text.find(stalledBook), std::string::npos) << text;
        EXPECT_EQ(text.find(queuedBook), std::string::npos) << text;
    }

    reader.Command("close FormMain");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

// The offer for the books of the old archive is made once per sign-in: a book that turns up in
// the archive after it was made is offered again after a logout and the next sign-in.
TEST(SignInAgainE2eTest, TheArchiveOfferIsMadeAgainAfterALogout)
{
    StoreProcess store;
    ReaderProcess reader(store);
    reader.Start();
    SignIn(reader);
    ASSERT_TRUE(reader.WaitUntil("covers ImageEnViewShelf", [](const std::string& covers) {
        return !covers.empty() && covers.rfind("ERR", 0) != 0;
    }));
    EXPECT_EQ(reader.Command("visible FormArchiveToCloud"), "0");

    LocalDatabase().Open().Execute("INSERT INTO mybooks (user_name, book_id, book_name, is_active) VALUES (?, ?, ?, 0)",
                                   {"demo", "799999", "Left In The Archive"});
    ASSERT_EQ(reader.Command("menu Logout1"), "OK");
    ASSERT_TRUE(reader.WaitFor("visible FormLogin", "1"));
    // The offer comes while the shelf is set up, before the window runs.
    ASSERT_EQ(reader.Command("type Edit_User demo"), "OK");
    ASSERT_EQ(reader.Command("type Edit_Password demo1234"), "OK");
    ASSERT_EQ(reader.Command("click Button_Login"), "OK");
    ASSERT_TRUE(reader.WaitFor("visible FormArchiveToCloud", "1", 40s)) << reader.Command("state");

    // Back to the shelf: nothing goes to the store.
    ASSERT_EQ(reader.Command("click MoveAllBooksToShelfRdBtn"), "OK");
    ASSERT_EQ(reader.Command("click RzBitBtn2"), "OK");
    ASSERT_TRUE(reader.WaitUntil("msgbox", [](const std::string& text) { return !text.empty(); }));
    ASSERT_EQ(reader.Command("msgbox-ok"), "OK");
    ASSERT_TRUE(reader.WaitFor("state", "running", 40s));
    EXPECT_EQ(LocalDatabase().GetBookField("demo", "is_active", "799999"), "1");

    reader.Command("close FormMain");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

}  // namespace
}  // namespace quillby::e2e
