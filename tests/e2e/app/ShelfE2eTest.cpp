/*
 * Runs the reader against the teststore to check the shelf: the list view against the account and
 * the local database, cover files and downloads through the cover view, and a download interrupted
 * by a kill. Each test signs in through ReaderProcess and steers the store with control requests
 * that upsert books, inject faults, or read and clear the request log. It then polls hook answers
 * with WaitUntil until they match. The cover hook answers as comma-separated "id:flag" entries,
 * where 1 marks a downloaded book. A finished fetch shows as a download_date other than "0" in the
 * local database.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/db/LocalDatabase.h"
#include "core/paths/DataFolders.h"
#include "tests/e2e/app/ReaderHarness.h"

namespace quillby::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The fixture member is built anew for each test, so every test gets a store of its own.
class ShelfE2eTest : public ::testing::Test {
protected:
    StoreProcess store;

    // The demo account's book ids as the store lists them.
    std::size_t DemoBookCount() const
    {
        // Counts the entries of the account's "books" array; `at` throws when the answer has no
        // such key.
        return nlohmann::json::parse(store.ControlGet("account?username=demo")).at("books").size();
    }
};

// The list shows the account's books after sign-in, and a book the store adds later appears after
// a press on Sync.
TEST_F(ShelfE2eTest, ListShowsTheAccountsBooksAndSyncBringsANewOne)
{
    // Written to the settings file before the process starts; the rows this test reads come from
    // ListViewMyShelf.
    SetSettingValue("nuv view", "1");
    ReaderProcess reader(store);
    reader.Start();
    SignIn(reader);

    const std::size_t count = DemoBookCount();
    ASSERT_GT(count, 0u);
    const auto listed = reader.WaitUntil("rows ListViewMyShelf", [count](const std::string& rows) {
        // Rows are separated by ';'. An empty answer or one starting with "ERR" never matches, and
        // the row count must equal the store's: three books give "a;b;c".
        return !rows.empty() && rows.rfind("ERR", 0) != 0 && Split(rows, ';').size() == count;
    });
    ASSERT_TRUE(listed) << reader.Command("rows ListViewMyShelf");
    // Every book the local database holds for demo must have its name somewhere in the listed
    // rows. This is a substring match, so a name contained in a longer one also passes.
    for (const DbRow& row : LocalDatabase().Open().Query("SELECT book_name FROM mybooks WHERE user_name = ?", {"demo"}))
        EXPECT_NE(listed->find(row[0]), std::string::npos) << row[0];

    const nlohmann::json added = {{"book_id", "990001"},      {"book_name", "Added At The Store"},
                                  {"book_author", "Someone"}, {"file_type", "nuv"},
                                  {"page_count", 7},          {"pack_size", 10}};
    // The book is added at the store only; the reader can learn of it only through the Sync press
    // below.
    store.ControlSend("POST", "books", nlohmann::json {{"username", "demo"}, {"upsert", {added}}}.dump());
    ASSERT_EQ(reader.Command("click ButtonSync"), "OK");
    const auto synced = reader.WaitUntil("rows ListViewMyShelf", [](const std::string& rows) {
        return rows.find("Added At The Store") != std::string::npos;
    });
    EXPECT_TRUE(synced) << reader.Command("rows ListViewMyShelf");
    // Every counted caption shows the new count.
    const std::string counted = "(" + std::to_string(count + 1) + ")";
    for (const char* caption : {"ButtonGroupLibraryItems0", "ButtonGroupCollectionItems0"})
        EXPECT_TRUE(reader.WaitUntil(std::string("text ") + caption,
                                     [&](const std::string& text) { return text.ends_with(counted); }))
            << caption << ": " << reader.Command(std::string("text ") + caption) << " for " << counted;

    reader.Command("close FormMain");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

// On the cover shelf the fetched covers arrive on disk, and a click on a cover that is not
// downloaded fetches the book: its row is stamped and the cover shows it as downloaded.
TEST_F(ShelfE2eTest, CoversArriveAndAClickOnACoverDownloadsTheBook)
{
    ReaderProcess reader(store);
    reader.Start();
    SignIn(reader);

    // Waits until at least one cover is not downloaded, which guarantees the search loop below
    // finds a book to click.
    const auto shelf = reader.WaitUntil(
        "covers ImageEnViewShelf", [](const std::string& covers) { return covers.find(":0") != std::string::npos; });
    ASSERT_TRUE(shelf) << reader.Command("covers ImageEnViewShelf");
    const std::vector<std::string> covers = Split(*shelf, ',');

    // Every book's small cover is fetched after the synchronisation.
    const std::string smallCovers = GetThumbnailFolder() + "small/";
    const auto allCovers = reader.WaitUntil(
        "state",
        [&](const std::string&) {
            for (const std::string& cover : covers) {
                // Small covers are named by book id: the entry "123:0" needs small/123.jpg. The
                // "state" command only paces the poll, and its answer is ignored.
                if (!fs::exists(smallCovers + cover.substr(0, cover.find(':')) + ".jpg"))
                    return false;
            }
            return true;
        },
        60s);
    EXPECT_TRUE(allCovers) << "covers missing in " << smallCovers;

    // The first book not on disk is clicked.
    int position = 0;
    // Stays inside the vector only because the wait above proved that some entry ends in ":0".
    while (covers[static_cast<std::size_t>(position)].ends_with(":1"))
        ++position;
    const std::string& cover = covers[static_cast<std::size_t>(position)];
    const std::string bookId = cover.substr(0, cover.find(':'));
    // Emitting the signal with the index bypasses the screen and xdotool; the index must follow
    // the order of the covers answer.
    ASSERT_EQ(reader.Command("emit ImageEnViewShelf coverClicked " + std::to_string(position)), "OK");
    const auto downloaded = reader.WaitUntil(
        "covers ImageEnViewShelf",
        [&](const std::string& answer) {
            const std::vector<std::string> now = Split(answer, ',');
            return static_cast<int>(now.size()) > position && now[static_cast<std::size_t>(position)] == bookId + ":1";
        },
        60s);
    EXPECT_TRUE(downloaded) << reader.Command("covers ImageEnViewShelf");
    const std::string stamp = LocalDatabase().GetBookField("demo", "download_date", bookId);
    // A finished download leaves a 14-character stamp, while a book that is not downloaded holds
    // "0".
    EXPECT_EQ(stamp.size(), 14u) << stamp;

    // Its files go missing: the next click queues it again and the cover shows it as not downloaded
    // at once, while the store keeps the run waiting; a click on the queued book takes it off the
    // queue, and one more fetches it again.
    fs::remove_all(fs::path(GetResourceFolder()) / "demo" / bookId);
    // One stall on the start call keeps the queued run waiting, so the second click reaches the
    // book while it is still queued.
    store.ControlSend("POST", "faults",
                      nlohmann::json {{"method", "bookDownloadStartNuv"}, {"kind", "stall"}, {"times", 1}}.dump());
    // Polls until the cover at `position` reads the book id followed by the given suffix, such as
    // ":0" or ":1".
    const auto coverState = [&](const char* state) {
        return reader.WaitUntil("covers ImageEnViewShelf", [&](const std::string& answer) {
            const std::vector<std::string> now = Split(answer, ',');
            return static_cast<int>(now.size()) > position && now[static_cast<std::size_t>(position)] == bookId + state;
        });
    };
    const std::string click = "emit ImageEnViewShelf coverClicked " + std::to_string(position);
    ASSERT_EQ(reader.Command(click), "OK");
    EXPECT_TRUE(coverState(":0")) << reader.Command("covers ImageEnViewShelf");
    // Queuing the book resets its download date to "0" straight away.
    EXPECT_EQ(LocalDatabase().GetBookField("demo", "download_date", bookId), "0");
    ASSERT_EQ(reader.Command(click), "OK");
    EXPECT_TRUE(coverState(":0"));
    // Clearing the faults lets the third click's fetch run through to the end.
    store.ControlSend("DELETE", "faults", "");
    ASSERT_EQ(reader.Command(click), "OK");
    EXPECT_TRUE(reader.WaitUntil(
        "covers ImageEnViewShelf",
        [&](const std::string&) { return LocalDatabase().GetBookField("demo", "download_date", bookId) != "0"; }, 60s));
    EXPECT_TRUE(coverState(":1")) << reader.Command("covers ImageEnViewShelf");
    EXPECT_EQ(reader.Command("msgbox"), "");  // the cancelled run left no message

    reader.Command("close FormMain");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

// A reader killed in the middle of a pack leaves nothing under a final name; the next run fetches
// only the packs that are missing and clears the killed run's temporaries.
TEST_F(ShelfE2eTest, KilledMidTransferTheNextRunFetchesOnlyWhatIsMissing)
{
    // 25 pages in packs of 10 make three packs, numbered _0, _1 and _2.
    const std::string bookId = "700001";  // 25 pages in packs of 10
    const nlohmann::json book = {{"book_id", bookId},  {"book_name", "Three Packs"}, {"book_author", "Someone"},
                                 {"file_type", "nuv"}, {"page_count", 25},           {"pack_size", 10},
                                 {"has_files", true}};
    store.ControlSend("POST", "books", nlohmann::json {{"username", "demo"}, {"upsert", {book}}}.dump());
    // Pack file names are "0000", then the book id, "_" and the pack index.
    const std::string secondPack = "/download/primary/books/" + bookId + "/0000" + bookId + "_1.nuv";
    // Stalling after 500 bytes leaves the second pack partly received at the moment of the kill.
    store.ControlSend("POST", "faults",
                      nlohmann::json {{"path", secondPack}, {"kind", "stall"}, {"after_bytes", 500}}.dump());

    auto clickBook = [&](ReaderProcess& reader) {
        const auto shelf = reader.WaitUntil("covers ImageEnViewShelf", [&](const std::string& covers) {
            return covers.find(bookId + ":") != std::string::npos;
        });
        ASSERT_TRUE(shelf);
        const std::vector<std::string> covers = Split(*shelf, ',');
        // The book must still be undownloaded; an entry ending in ":1" fails the assert.
        const auto at = std::find(covers.begin(), covers.end(), bookId + ":0");
        ASSERT_NE(at, covers.end()) << *shelf;
        // ASSERT inside the lambda returns from the lambda only, so the caller carries on after a
        // failure.
        ASSERT_EQ(reader.Command("emit ImageEnViewShelf coverClicked " + std::to_string(at - covers.begin())), "OK");
    };
    auto requested = [&](const std::string& path) {
        return store.ControlGet("requests").find("\"path\":\"" + path + "\"") != std::string::npos;
    };
    const fs::path folder = fs::path(GetResourceFolder()) / "demo" / bookId;
    // Lists regular files ending in ".nuv", sorted. A missing folder gives an empty list, because
    // the error ends the loop.
    auto finalNames = [&] {
        std::vector<std::string> names;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (it->is_regular_file() && name.ends_with(".nuv"))
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    };

    {
        ReaderProcess reader(store);
        reader.Start();
        SignIn(reader);
        clickBook(reader);
        // The kill waits until the store has logged a request for the second pack, by which time
        // the first pack has arrived and the second has stalled.
        const auto stalled = reader.WaitUntil(
            "state", [&](const std::string&) { return requested(secondPack); }, 30s);
        ASSERT_TRUE(stalled) << reader.Command("msgbox");
        reader.Kill();
    }
    // After the kill, only the first pack carries a final name and the book is still marked
    // undownloaded.
    EXPECT_EQ(finalNames(), std::vector<std::string> {"0000" + bookId + "_0.nuv"});
    EXPECT_EQ(LocalDatabase().GetBookField("demo", "download_date", bookId), "0");

    store.ControlSend("DELETE", "faults", "");
    // Clearing the request log makes requested() below see only the second run's fetches.
    store.ControlSend("DELETE", "requests", "");
    ReaderProcess again(store);
    again.Start();
    // No SignIn here: the credential stored by the first run is restored, so the reader goes
    // straight to running.
    ASSERT_TRUE(again.WaitFor("state", "running", 40s));
    clickBook(again);
    const auto done = again.WaitUntil(
        "state",
        [&](const std::string&) { return LocalDatabase().GetBookField("demo", "download_date", bookId) != "0"; }, 60s);
    ASSERT_TRUE(done);
    EXPECT_EQ(finalNames(),
              (std::vector<std::string> {"0000" + bookId + "_0.nuv", "0000" + bookId + "_1.nuv",
                                         "0000" + bookId + "_2.nuv"}));
    // The first pack, already on disk, must not be requested again.
    EXPECT_FALSE(requested("/download/primary/books/" + bookId + "/0000" + bookId + "_0.nuv"));
    std::size_t files = 0;
    // Counts all regular files, whatever their names; exactly three means only the packs remain.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 3u) << "a temporary of the killed run is left";

    again.Command("close FormMain");
    EXPECT_EQ(again.WaitForExit(), 0);
}

}  // namespace
}  // namespace quillby::e2e
