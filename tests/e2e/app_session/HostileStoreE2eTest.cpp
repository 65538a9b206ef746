#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <span>

#include "core/paths/DataFolders.h"
#include "core/paths/StaleTemporaries.h"
#include "tests/e2e/app/ReaderHarness.h"
#include "tests/support/TestEnvironment.h"

namespace quillby::e2e {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

const std::string kRefused =
    "The file of this book is damaged and cannot be opened. Choose \"Download\" in the book's menu to try again.";
const std::string kMarkup = "<b>Bold</b><img src=\"file:///etc/hostname\">";

json Book(const std::string& id, const std::string& name, const std::string& type)
{
    return {{"book_id", id},   {"book_name", name}, {"book_author", "Someone"}, {"file_type", type},
            {"page_count", 7}, {"pack_size", 10},   {"has_files", true}};
}

void ClickCover(ReaderProcess& reader, const std::string& bookId)
{
    const auto shelf = reader.WaitUntil("covers ImageEnViewShelf", [&](const std::string& covers) {
        return covers.find(bookId + ":") != std::string::npos;
    });
    ASSERT_TRUE(shelf) << reader.Command("covers ImageEnViewShelf").substr(0, 300);
    const std::vector<std::string> covers = Split(*shelf, ',');
    const auto at = std::find(covers.begin(), covers.end(), bookId + ":0");
    ASSERT_NE(at, covers.end()) << shelf->substr(0, 300);
    ASSERT_EQ(reader.Command("emit ImageEnViewShelf coverClicked " + std::to_string(at - covers.begin())), "OK");
}

// The download requests the store has seen for one book.
int Fetches(const StoreProcess& store, const std::string& bookId)
{
    int count = 0;
    for (const json& entry : json::parse(store.ControlGet("requests")))
        count += entry.value("path", "").rfind("/download/", 0) == 0 &&
            entry.value("path", "").find("/books/" + bookId + "/") != std::string::npos;
    return count;
}

// The token the store handed out: every book request after the sign-in carries it.
std::string TokenSeen(const StoreProcess& store)
{
    for (const json& entry : json::parse(store.ControlGet("requests"))) {
        for (const json& part : entry.value("parts", json::array())) {
            if (part.value("name", "") != "data")
                continue;
            const json data = json::parse(part.value("text", "{}"), nullptr, false);
            if (data.is_object() && data.contains("token") && !data["token"].get<std::string>().empty())
                return data["token"].get<std::string>();
        }
    }
    return {};
}

// A whole session against a store that sends hostile replies: a title of a megabyte with markup,
// markup in a store message, a zip bomb, a container declaring a huge entry and a pack locked
// with a password. Each gives its message once, nothing is fetched in a loop, and the window
// keeps answering. Then the store pages, Buy books with no browser and a logout: standard error,
// where the debug log goes, holds neither the token nor the password.
TEST(HostileStoreE2eTest, HostileRepliesGiveTheirMessagesAndNoSecretIsPrinted)
{
    StoreProcess store;
    const json books {
        {"username", "demo"},
        {"upsert",
         {Book("790001", kMarkup + " " + std::string(1000000, 'T'), "nvbk"), Book("790002", "Locked", "nuv"),
          Book("790003", "Huge", "nvbk"), Book("790004", "Sold", "nuv")}},
        {"add", {"790001", "790002", "790003", "790004"}}};
    // Under a megabyte of request, so the control request goes in one piece.
    const std::string added = store.ControlSend("POST", "books", books.dump());
    ASSERT_NE(added.find("version"), std::string::npos) << added;
    const std::pair<const char*, const char*> files[] = {
        {"790001", "zip_bomb"}, {"790002", "locked_pdf"}, {"790003", "huge_entry"}};
    for (const auto& [id, file] : files) {
        for (const char* host : {"primary", "spare"}) {
            const json fault {
                {"path", std::string("/download/") + host + "/books/" + id + "/"}, {"kind", "file"}, {"file", file}};
            store.ControlSend("POST", "faults", fault.dump());
        }
    }

    const std::filesystem::path errors = test::MakeTempDir("stderr") / "stderr.txt";
    ReaderProcess reader(store);
    QProcessEnvironment environment = reader.Process().processEnvironment();
    environment.insert(QStringLiteral("QUILLBY_DEBUG"), QStringLiteral("1"));
    environment.remove(QStringLiteral("BROWSER"));
    reader.Process().setProcessEnvironment(environment);
    reader.Process().setProcessChannelMode(QProcess::SeparateChannels);
    reader.Process().setStandardErrorFile(QString::fromStdString(errors.string()));
    reader.Start();
    SignIn(reader);
    ASSERT_TRUE(reader.WaitUntil("covers ImageEnViewShelf",
                                 [](const std::string& c) { return c.find("790004:") != std::string::npos; }))
        << reader.Command("covers ImageEnViewShelf") << " / " << reader.Command("msgbox") << " / " << [&] {
               std::ifstream in(errors, std::ios::binary);
               const std::string text {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
               return text.substr(0, 3000);
           }();
    reader.ResetLongestAnswer();

    // A store message with markup in it is shown as its own words.
    const json sold {{"method", "bookDownloadStartNuv"},
                     {"kind", "reply"},
                     {"times", 1},
                     {"body", json {{"status", {{"success", "False"}, {"message", kMarkup}}}}.dump()}};
    store.ControlSend("POST", "faults", sold.dump());
    ClickCover(reader, "790004");
    ASSERT_TRUE(reader.WaitFor("msgbox", "Cannot start download book :" + kMarkup, 30s)) << reader.Command("msgbox");
    ASSERT_EQ(reader.Command("msgbox-ok"), "OK");

    // Files that arrive whole but cannot be used: one message each. The first book tries the
    // primary path and then the spare one, which the later books go to straight away.
    std::vector<int> fetched;
    for (const auto& [id, file] : files) {
        SCOPED_TRACE(file);
        ClickCover(reader, id);
        ASSERT_TRUE(reader.WaitFor("msgbox", kRefused, 60s)) << reader.Command("msgbox");
        ASSERT_EQ(reader.Command("msgbox-ok"), "OK");
        fetched.push_back(Fetches(store, id));
    }
    EXPECT_EQ(fetched, (std::vector<int> {2, 1, 1}));
    // Nothing comes back by itself.
    reader.WaitUntil(
        "msgbox", [](const std::string& text) { return !text.empty(); }, 1500ms);
    EXPECT_EQ(reader.Command("msgbox"), "");
    for (std::size_t i = 0; i < std::size(files); ++i)
        EXPECT_EQ(Fetches(store, files[i].first), fetched[i]) << files[i].second;
    const std::chrono::milliseconds longest = reader.LongestAnswer();
    std::cout << "[ figures ] longest wait for the window's answer through the hostile replies: " << longest.count()
              << " ms (" << reader.LongestCommand() << ")" << std::endl;

    // The store pages, Buy books with no desktop browser, and a logout.
    ASSERT_EQ(reader.Command("menu MySubscliption1"), "OK");
    EXPECT_TRUE(reader.WaitFor("js Subscription document.readyState", "complete", 40s));
    reader.Command("close Subscription");
    ASSERT_EQ(reader.Command("click ButtonWebsite"), "OK");
    reader.WaitUntil(
        "msgbox", [](const std::string& text) { return !text.empty(); }, 1500ms);
    if (!reader.Command("msgbox").empty())
        reader.Command("msgbox-ok");
    ASSERT_EQ(reader.Command("menu Logout1"), "OK");
    ASSERT_TRUE(reader.WaitFor("visible FormLogin", "1"));
    const std::string token = TokenSeen(store);
    reader.Command("close FormLogin");
    EXPECT_EQ(reader.WaitForExit(), 0);

    std::ifstream in(errors, std::ios::binary);
    const std::string printed {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(token.empty());
    EXPECT_NE(printed.find("store: "), std::string::npos) << "the debug log was on";
    for (const std::string& secret : {token, std::string("demo1234"), std::string("ZGVtbzEyMzQ=")}) {
        const auto at = printed.find(secret);
        EXPECT_EQ(at, std::string::npos) << "printed: "
                                         << printed.substr(at == std::string::npos ? 0 : (at > 200 ? at - 200 : 0),
                                                           400);
    }
}

// Containers beyond the bounds, in size or in entries, each give their message. Then one whose
// entry lies about its size within the bound is being unpacked when the window closes: the
// program ends at once instead of writing the gigabyte the entry declares first.
TEST(HostileStoreE2eTest, AClosingWindowStopsTheUnpackingOfAHostileContainer)
{
    StoreProcess store;
    const std::pair<const char*, const char*> files[] = {
        {"790011", "bomb_10g"}, {"790012", "huge_entry"}, {"790013", "many_entries"}, {"790014", "lying_size"}};
    json books {{"username", "demo"}, {"upsert", json::array()}, {"add", json::array()}};
    for (const auto& [id, file] : files) {
        books["upsert"].push_back(Book(id, file, "nvbk"));
        books["add"].push_back(id);
        for (const char* host : {"primary", "spare"}) {
            const json fault {
                {"path", std::string("/download/") + host + "/books/" + id + "/"}, {"kind", "file"}, {"file", file}};
            store.ControlSend("POST", "faults", fault.dump());
        }
    }
    ASSERT_NE(store.ControlSend("POST", "books", books.dump()).find("version"), std::string::npos);

    // The debug log names why each unpacking ended.
    const std::filesystem::path errors = test::MakeTempDir("stderr") / "stderr.txt";
    ReaderProcess reader(store);
    QProcessEnvironment environment = reader.Process().processEnvironment();
    environment.insert(QStringLiteral("QUILLBY_DEBUG"), QStringLiteral("1"));
    reader.Process().setProcessEnvironment(environment);
    reader.Process().setProcessChannelMode(QProcess::SeparateChannels);
    reader.Process().setStandardErrorFile(QString::fromStdString(errors.string()));
    reader.Start();
    SignIn(reader);
    for (const auto& [id, file] : std::span(files).first(3)) {
        SCOPED_TRACE(file);
        ClickCover(reader, id);
        ASSERT_TRUE(reader.WaitFor("msgbox", kRefused, 60s)) << reader.Command("msgbox");
        ASSERT_EQ(reader.Command("msgbox-ok"), "OK");
    }

    // The lying container's staging folder shows that its unpacking has begun.
    const std::filesystem::path book = std::filesystem::path(GetResourceFolder()) / "demo" / "790014";
    const auto unpacking = [&book] {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(book, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().filename().string().starts_with(kEpubStagingPrefix))
                return true;
        }
        return false;
    };
    ClickCover(reader, "790014");
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!unpacking() && std::chrono::steady_clock::now() < deadline && !reader.Ended())
        QThread::msleep(20);
    ASSERT_TRUE(unpacking());

    const auto closed = std::chrono::steady_clock::now();
    ASSERT_EQ(reader.Command("close FormMain"), "OK");
    // Writing the whole declared gigabyte first held the close for over 6 s; a hang would not end.
    const int exitCode = reader.WaitForExit(10s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed);
    std::cout << "[ figures ] from the close during the unpacking to the end of the program: " << took.count() << " ms"
              << std::endl;
    EXPECT_EQ(exitCode, 0);
    std::ifstream in(errors, std::ios::binary);
    const std::string printed {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(printed.find("UnpackEpub: stopped"), std::string::npos) << "the close stopped it in the entry";
    EXPECT_EQ(printed.find("larger than declared"), std::string::npos) << "not the entry's end";
}

}  // namespace
}  // namespace quillby::e2e
