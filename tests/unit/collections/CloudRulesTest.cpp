/*
 * Tests the cloud-move rules: how book ids are joined for the store, how its JSON reply is read,
 * and which ids a selection yields. Moves run against a LibraryFixture database through a
 * CloudMoveSteps set whose callbacks log each step. The log shows the order of rows, downloads,
 * files and list rebuilds. Further tests cover loading, searching and restoring archived books,
 * reusing the old-archive collection, and the ArchiveToCloudRun loop, which asks the store about
 * one book at a time.
 */
#include <gtest/gtest.h>

#include "app/cloud/ArchivedBooks.h"
#include "app/cloud/CloudMoves.h"
#include "app/cloud/CloudRules.h"
#include "app/shelf/ShelfSort.h"
#include "tests/unit/collections/LibraryFixture.h"

namespace quillby {
namespace {

// Builds the store's JSON envelope. success is inserted raw, so callers pass either a bare true or
// a quoted string; message goes between quotes unescaped. For example, Reply("true", "X") gives
// {"status":{"success":true,"message":"X"},"data":{}}.
std::string Reply(const std::string& success, const std::string& message)
{
    return R"({"status":{"success":)" + success + R"(,"message":")" + message + R"("},"data":{}})";
}

// Ids are joined by quote-comma-quote with no outer quotes, so the caller supplies the surrounding
// quotes. For example, {"a","b"} becomes a","b, and an empty list gives an empty string.
TEST(CloudRules, IdsAreJoinedForTheStoresList)
{
    EXPECT_EQ(JoinBookIds({}), "");
    EXPECT_EQ(JoinBookIds({"a"}), "a");
    EXPECT_EQ(JoinBookIds({"a", "b"}), "a\",\"b");
    EXPECT_EQ(JoinBookIds({"1", "2", "3"}), "1\",\"2\",\"3");
}

// A reply is readable only when status is an object with both success and message; a success
// without a message is unreadable. removed needs success to be true, either as a boolean or as the
// string in any case, and the message to equal kMoveSuccessCode. code echoes the message whenever
// the reply is readable.
TEST(CloudRules, OnlyTheStoresYesLetsTheBooksGo)
{
    const std::string ok(kMoveSuccessCode);
    const struct {
        std::string body;
        bool readable, removed;
        std::string code;
    } kCases[] = {
        {"", false, false, ""},
        {"<html>busy</html>", false, false, ""},
        {R"({"status":"ok"})", false, false, ""},
        {R"({"status":{"success":true}})", false, false, ""},
        {Reply("true", ok), true, true, ok},
        {Reply("\"TRUE\"", ok), true, true, ok},
        {Reply("\"true\"", ok), true, true, ok},
        {Reply("false", ok), true, false, ok},
        {Reply("true", "MyBooks_deleteFromMyBook_BookNotFound"), true, false, "MyBooks_deleteFromMyBook_BookNotFound"},
        {Reply("false", "MYBOOKInvalidToken"), true, false, "MYBOOKInvalidToken"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.body);
        const CloudReply reply = ReadCloudReply(c.body);
        EXPECT_EQ(reply.readable, c.readable);
        EXPECT_EQ(reply.removed, c.removed);
        EXPECT_EQ(reply.code, c.code);
    }
}

// Ids and flags are paired by position, keeping display order. Ids beyond the end of the flags are
// never selected, so {9,3,5} with {false,true} yields only 3.
TEST(CloudRules, TheSelectionKeepsDisplayOrder)
{
    EXPECT_EQ(SelectedBookIds({"9", "3", "5", "1"}, {true, false, true, true}),
              (std::vector<std::string> {"9", "5", "1"}));
    EXPECT_TRUE(SelectedBookIds({"9", "3"}, {false, false}).empty());
    // A selection shorter than the shelf (a fill in between) reads only what it has.
    EXPECT_EQ(SelectedBookIds({"9", "3", "5"}, {false, true}), (std::vector<std::string> {"3"}));
}

// Reader holds 11, 12 and 13, and a second user also holds 11, so the tests can show that only the
// reader's rows are touched.
class CloudMoveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* id : {"11", "12", "13"})
            lib_.AddBook("reader", id, std::string("Book ") + id, 1);
        lib_.AddBook("other", "11", "Book 11", 1);
    }

    // Steps that record what happened, checking at each file deletion that the row was gone.
    CloudMoveSteps Steps(const std::string& reply)
    {
        // send records the joined ids and returns the canned body. The cancel and file steps log
        // whether the reader's row still existed when they were called.
        CloudMoveSteps steps;
        steps.send = [this, reply](const std::string& joined) {
            sent_.push_back(joined);
            return reply;
        };
        steps.cancelDownload = [this](const std::string& id) {
            events_.push_back("cancel " + id + (RowPresent(id) ? " row" : " gone"));
        };
        steps.deleteFiles = [this](const std::string& id) {
            events_.push_back("files " + id + (RowPresent(id) ? " row" : " gone"));
        };
        steps.rebuildBookList = [this] { events_.push_back("list"); };
        return steps;
    }

    bool RowPresent(const std::string& id) const { return !lib_.Field("reader", "book_id", id).empty(); }

    test::LibraryFixture lib_;
    std::vector<std::string> sent_;
    std::vector<std::string> events_;
};

// An empty selection reports success with the success code, contacts nothing and leaves the
// database as it was.
TEST_F(CloudMoveTest, NoSelectionSendsNothingAndSucceeds)
{
    const std::vector<std::string> before = lib_.Snapshot();
    const CloudReply reply = MoveBooksToCloud(lib_.Db(), "reader", {}, Steps(""), true);
    EXPECT_TRUE(reply.removed);
    EXPECT_EQ(reply.code, kMoveSuccessCode);
    EXPECT_TRUE(sent_.empty());
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(lib_.Snapshot(), before);
}

// Ids go out in the caller's order, 13 then 11. Downloads are cancelled while the rows still
// exist, files are deleted only after the rows are gone, and the list is rebuilt last. Book 12 and
// the other user's 11 remain.
TEST_F(CloudMoveTest, AcceptedBooksLeaveRowsFirstThenFilesThenTheList)
{
    const CloudReply reply =
        MoveBooksToCloud(lib_.Db(), "reader", {"13", "11"}, Steps(Reply("true", std::string(kMoveSuccessCode))), true);
    EXPECT_TRUE(reply.removed);
    EXPECT_EQ(sent_, (std::vector<std::string> {"13\",\"11"}));
    EXPECT_EQ(events_,
              (std::vector<std::string> {"cancel 13 row", "cancel 11 row", "files 13 gone", "files 11 gone", "list"}));
    EXPECT_TRUE(RowPresent("12"));
    EXPECT_EQ(lib_.Field("other", "book_id", "11"), "11");
}

// With the last argument false, deleteFiles is never called, but the row is still removed and the
// list still rebuilt.
TEST_F(CloudMoveTest, TheSingleBookMoveLeavesTheFilesToItsCaller)
{
    MoveBooksToCloud(lib_.Db(), "reader", {"12"}, Steps(Reply("true", std::string(kMoveSuccessCode))), false);
    EXPECT_EQ(sent_, (std::vector<std::string> {"12"}));
    EXPECT_EQ(events_, (std::vector<std::string> {"cancel 12 row", "list"}));
    EXPECT_FALSE(RowPresent("12"));
}

// The books stay, marked as leaving, for the next synchronisation to settle by the store's list:
// a lost answer may come from a store that did move them.
TEST_F(CloudMoveTest, ARefusedOrUnreadableReplyKeepsEverythingButTheMarks)
{
    // Each of an empty body, an unparseable one and a refusal sets moving_to_cloud on exactly the
    // two selected reader rows. The ordered group_concat gives reader11,reader12, so the other
    // user's 11 stays unmarked, and no callback runs.
    for (const std::string& body :
         {std::string(), std::string("not json"), Reply("false", "MyBooks_deleteFromMyBook_BookNotFound")}) {
        SCOPED_TRACE(body);
        events_.clear();
        const std::vector<std::string> before = lib_.Snapshot();
        const CloudReply reply = MoveBooksToCloud(lib_.Db(), "reader", {"11", "12"}, Steps(body), true);
        EXPECT_FALSE(reply.removed);
        EXPECT_TRUE(events_.empty());
        EXPECT_EQ(lib_.Connection().QueryValue("SELECT group_concat(user_name || book_id) FROM (SELECT * FROM "
                                               "mybooks WHERE moving_to_cloud <> 0 ORDER BY user_name, book_id)"),
                  "reader11,reader12");
        // Clears the marks so that the snapshot comparison checks everything else, and so that the
        // next body starts from a clean state.
        lib_.Connection().Execute("UPDATE mybooks SET moving_to_cloud = 0");
        EXPECT_EQ(lib_.Snapshot(), before);
    }
}

// Books 1 to 3 are the reader's archived books, with 2 in collection 4 and distinct last-open
// stamps. Book 4 is active and book 5 belongs to another user. Book 6 is inserted with a NULL
// title, and none of the three appear in any expected result.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lib_.AddBook("reader", "1", "Banana Days", 0, 0, "20230101000000");
        lib_.AddBook("reader", "2", "apple tales", 0, 4, "20230301000000");
        lib_.AddBook("reader", "3", "ไทย Book", 0, 0, "20230201000000");
        lib_.AddBook("reader", "4", "On the shelf", 1);
        lib_.AddBook("other", "5", "Other's archive", 0);
        lib_.Connection().Execute(
            "INSERT INTO mybooks (user_name, book_id, book_name, is_active) VALUES ('reader', '6', NULL, 0)");
    }

    // Loads the reader's archived books, narrowed to one collection when given and sorted by the
    // key, then filters them by the search text.
    std::vector<std::string> Ids(std::optional<long long> collection, ShelfSortKey key, const std::string& search = "")
    {
        return ArchivedIdsMatching(LoadArchivedBooks(lib_.Db(), "reader", collection, SortFor(key)), search);
    }

    test::LibraryFixture lib_;
};

// Recent activity lists the newest stamp first: 2, 3, 1. Title order puts the capitalised 'Banana
// Days' before 'apple tales'. Search ignores case and ignores the placeholder text. A literal %
// matches nothing.
TEST_F(ArchiveTest, ArchivedBooksFollowCollectionSortAndSearch)
{
    EXPECT_EQ(Ids(std::nullopt, ShelfSortKey::RecentActivity), (std::vector<std::string> {"2", "3", "1"}));
    EXPECT_EQ(Ids(std::nullopt, ShelfSortKey::Title), (std::vector<std::string> {"1", "2", "3"}));
    EXPECT_EQ(Ids(0, ShelfSortKey::Title), (std::vector<std::string> {"1", "3"}));
    EXPECT_EQ(Ids(4, ShelfSortKey::Title), (std::vector<std::string> {"2"}));
    const struct {
        std::string search;
        std::vector<std::string> ids;
    } kSearches[] = {
        {"APPLE", {"2"}}, {"ไทย", {"3"}}, {"a", {"1", "2"}}, {"Type to search books", {"1", "2", "3"}}, {"%", {}},
    };
    for (const auto& c : kSearches)
        EXPECT_EQ(Ids(std::nullopt, ShelfSortKey::Title, c.search), c.ids) << c.search;
    // A user name carrying quotes and an always-true clause matches no rows, so the name is
    // compared as a value.
    EXPECT_TRUE(
        ArchivedIdsMatching(
            LoadArchivedBooks(lib_.Db(), "reader\" OR \"1\"=\"1", std::nullopt, SortFor(ShelfSortKey::Title)), "")
            .empty());
}

// Restoring sets the books active, not downloaded and opened at the given stamp. A nullopt
// collection means 0, My Shelf, while 9 puts book 2 into collection 9. Unlisted books and the
// other user's books stay archived.
TEST_F(ArchiveTest, RestoredBooksComeBackNotDownloadedAndOpenedNow)
{
    RestoreArchivedBooks(lib_.Db(), "reader", {"1", "3"}, "20261214010203", std::nullopt);
    for (const char* id : {"1", "3"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(lib_.Field("reader", "is_active", id), "1");
        EXPECT_EQ(lib_.Field("reader", "download_date", id), "0");
        EXPECT_EQ(lib_.Field("reader", "last_open_date", id), "20261214010203");
        EXPECT_EQ(lib_.Field("reader", "collection_id", id), "0");
    }
    EXPECT_EQ(lib_.Field("reader", "is_active", "2"), "0");
    EXPECT_EQ(lib_.Field("other", "is_active", "5"), "0");

    RestoreArchivedBooks(lib_.Db(), "reader", {"2"}, "20261214010203", 9);
    EXPECT_EQ(lib_.Field("reader", "collection_id", "2"), "9");
}

// The trigger aborts only on book 3, yet the snapshot is unchanged, so any change made to book 1
// in the same call is rolled back as well.
TEST_F(ArchiveTest, ARestoreThatFailsHalfwayChangesNothing)
{
    lib_.Connection().Execute("CREATE TRIGGER refuse BEFORE UPDATE ON mybooks WHEN old.book_id = '3' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const std::vector<std::string> before = lib_.Snapshot();
    EXPECT_THROW(RestoreArchivedBooks(lib_.Db(), "reader", {"1", "3"}, "20261214010203", 2), SqliteError);
    EXPECT_EQ(lib_.Snapshot(), before);
}

// The first call per user creates the collection; a later call returns the same id with created
// false. The other user still gets a collection of their own.
TEST_F(ArchiveTest, TheOldArchiveCollectionIsReused)
{
    const OldArchiveCollection first = EnsureOldArchiveCollection(lib_.Db(), "reader");
    EXPECT_TRUE(first.created);
    const OldArchiveCollection again = EnsureOldArchiveCollection(lib_.Db(), "reader");
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.id, first.id);
    EXPECT_TRUE(EnsureOldArchiveCollection(lib_.Db(), "other").created);
}

// Next yields the ids in order until the run stops. Answered reports whether to delete the book. A
// non-success code skips that book while online but ends the loop while offline. AllMoved holds
// only if every book got the success code.
TEST(ArchiveToCloud, ARefusalStopsTheLoopOnlyWhenOffline)
{
    const std::string ok(kMoveSuccessCode);
    const struct {
        std::vector<std::string> codes;  // the store's answer for each book in turn
        bool online;
        std::vector<std::string> asked, deleted;
        bool allMoved;
    } kCases[] = {
        {{ok, ok, ok}, true, {"a", "b", "c"}, {"a", "b", "c"}, true},
        {{ok, "", ok}, true, {"a", "b", "c"}, {"a", "c"}, false},
        {{"", ok, ok}, false, {"a"}, {}, false},
        {{ok, "x", ok}, false, {"a", "b"}, {"a"}, false},
    };
    for (const auto& c : kCases) {
        std::vector<std::string> asked, deleted;
        ArchiveToCloudRun run({"a", "b", "c"});
        while (const std::optional<std::string> id = run.Next()) {
            asked.push_back(*id);
            // The code for each answer is picked by how many ids have been asked so far, so every
            // case needs as many codes as the run asks for.
            if (run.Answered(c.codes[asked.size() - 1], c.online))
                deleted.push_back(*id);
        }
        EXPECT_EQ(run.AllMoved(), c.allMoved);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(deleted, c.deleted);
    }
}

}  // namespace
}  // namespace quillby
