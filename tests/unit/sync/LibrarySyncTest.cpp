/*
 * Exercises LibrarySync::ApplyReply against a temporary upgraded database. Book builds one store
 * entry with every member as text, and Reply wraps entries in the status, data and update
 * envelope. Each test checks the SyncOutcome kind and counts, the mybooks rows, the
 * mybooks_version stored in users, and the TBookList that ApplyReply appends to or edits. Cases
 * cover first and repeat syncs, replies that must change nothing, odd JSON forms, edition
 * comparison, unusable ids, rollback, the count, duplicates, pending moves to My Cloud and the
 * entry cap.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "app/sync/LibrarySync.h"
#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/db/DbTestSupport.h"

namespace quillby {
namespace {

using json = nlohmann::json;
using Kind = SyncOutcome::Kind;

// members are merged over the defaults with update, so a member given as null replaces its default
// with null rather than removing it.
json Book(const std::string& id, json members = json::object())
{
    json book = {{"book_id", id},
                 {"book_edition", "1"},
                 {"book_name", "Book " + id},
                 {"book_author", "Author"},
                 {"publisher_id", "7"},
                 {"publisher_name", "Pub"},
                 {"category_id", "3"},
                 {"category_name", "Novels"},
                 {"is_sample", "0"},
                 {"pack_size", "10"},
                 {"buy_date", "2024-05-06 07:08:09"},
                 {"page_count", "25"},
                 {"file_type", "NUV"},
                 {"has_struct", "0"}};
    book.update(members);
    return book;
}

// A null count becomes the array's size; pass a number or a non-number to test a count that
// disagrees with the list.
std::string Reply(const json& books, const std::string& version = "v2", json count = nullptr,
                  const std::string& update = "1", json success = true)
{
    return json {
        {"status", {{"success", success}, {"message", "OK"}}},
        {"data", {{"count", count.is_null() ? json(books.size()) : count}, {"version", version}, {"books", books}}},
        {"update", update}}
        .dump();
}

class LibrarySyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path folder = test::MakeTempDir("sync");
        path_ = (folder / "tomeva.dll").string();
        test::CopyTemplate(path_);
        UpgradeDatabase({path_, test::TemplateDatabasePath().string(), {}});
        database_ = std::make_unique<LocalDatabase>(path_);
    }

    SqliteConnection Db() { return SqliteConnection(path_); }
    std::string Value(const std::string& sql) { return Db().QueryValue(sql); }
    // Counts rows of every user, so a row written under the wrong user still shows up.
    int Rows() { return std::stoi(Value("SELECT COUNT(*) FROM mybooks")); }
    SyncOutcome Sync(const std::string& reply, const std::string& user = "reader")
    {
        // A new LibrarySync is built on each call, but books_ is shared, so the in-memory list
        // carries over between syncs in one test.
        return LibrarySync(*database_, user).ApplyReply(reply, books_);
    }
    // Counts every write to mybooks from here on.
    void CountWrites()
    {
        // Both triggers add one row to writes, so COUNT(*) of writes is the number of inserts and
        // updates made after this call.
        Db().ExecuteScript("CREATE TABLE writes (n INTEGER);"
                           "CREATE TRIGGER w1 AFTER UPDATE ON mybooks BEGIN INSERT INTO writes VALUES (1); END;"
                           "CREATE TRIGGER w2 AFTER INSERT ON mybooks BEGIN INSERT INTO writes VALUES (1); END;");
    }

    std::string path_;
    std::unique_ptr<LocalDatabase> database_;
    TBookList books_;
};

TEST_F(LibrarySyncTest, FirstSyncWritesTheRowsTheReplyMapsTo)
{
    // Entries cover a quoted title with a Thai subscription name, null file type and publisher id,
    // a short buy date with an empty offset, and one with nothing changed.
    const json books =
        json::array({Book("11", {{"book_name", "A \"quoted\" title"}, {"subs_name", "ฉบับที่ 1"}}),
                     Book("12", {{"file_type", nullptr}, {"publisher_id", nullptr}}),
                     Book("13", {{"buy_date", "2024-05"}, {"book_id_offset", ""}}), Book("14", json::object())});
    const SyncOutcome outcome = Sync(Reply(books, "v-0123456789012345678901"));
    ASSERT_EQ(outcome.kind, Kind::Updated);
    EXPECT_EQ(outcome.inserted, 4);
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(Value("SELECT mybooks_version FROM users"), "v-0123456789012345678901");

    SqliteConnection db = Db();
    const DbRow row = db.Query("SELECT user_name, book_edition, book_name, author, publisher_id, publisher_name, "
                               "category_id, category_name, last_open_date, is_sample, has_new_edition, buy_date, "
                               "file_type, page_count, pack_size, is_active, is_new, download_date, refresh_name "
                               "FROM mybooks WHERE book_id = '11'")
                          .at(0);
    // last_open_date is buy_date with separators removed ("2024-05-06 07:08:09" gives
    // "20240506070809"). page_count is stored as "0" although the entry says 25, and is_active and
    // is_new start at "1".
    EXPECT_EQ(row,
              (DbRow {"reader", "1", "A \"quoted\" title", "Author", "7", "Pub", "3", "Novels", "20240506070809", "0",
                      "0", "2024-05-06 07:08:09", "NUV", "0", "1", "1", "1", "0", "0"}));
    EXPECT_EQ(Value("SELECT subs_name FROM mybooks WHERE book_id = '11'"), "ฉบับที่ 1");
    // Null members fall back to defaults: file type "NUV" and publisher id "0".
    EXPECT_EQ(Value("SELECT file_type || '|' || publisher_id FROM mybooks WHERE book_id = '12'"), "NUV|0");
    // A short buy date is cut down the same way ("2024-05" gives "202405"), and an empty offset is
    // stored as "0".
    EXPECT_EQ(Value("SELECT last_open_date || '|' || book_id_offset FROM mybooks WHERE book_id = '13'"), "202405|0");

    // The appended records carry what was received, page count and pack size included.
    ASSERT_EQ(books_.size(), 4u);
    // Unlike the row, the in-memory record keeps the received page count of 25.
    EXPECT_EQ(books_[0].PageCount, "25");
    EXPECT_EQ(books_[0].PackSize, "10");
    EXPECT_EQ(books_[1].FileType, "NUV");
}

TEST_F(LibrarySyncTest, AnIdenticalSecondSyncWritesNothing)
{
    const json books = json::array({Book("21"), Book("22", {{"book_name", "Two \"2\""}})});
    ASSERT_EQ(Sync(Reply(books)).kind, Kind::Updated);
    CountWrites();
    Db().Execute("UPDATE users SET mybooks_version = '0'");  // the store then sends the whole list again
    const SyncOutcome again = Sync(Reply(books, "v3"));
    EXPECT_EQ(again.kind, Kind::Updated);
    // Same content means no row write at all, yet the new version is still stored; users carries
    // no counting trigger.
    EXPECT_EQ(again.inserted + again.updated, 0);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM writes"), "0");
    EXPECT_EQ(Value("SELECT mybooks_version FROM users"), "v3");
}

TEST_F(LibrarySyncTest, RepliesThatChangeNothing)
{
    // The baseline for every case is one row, version v1 and one listed book.
    ASSERT_EQ(Sync(Reply(json::array({Book("31")}), "v1")).kind, Kind::Updated);
    const std::string invalidToken = json {
        {"status", {{"success", false}, {"message", "MYBOOKInvalidToken"}}},
        {"data", {{"count", 1}, {"version", "v9"}, {"books", json::array({Book("39")})}}},
        {"update", "1"}}.dump();
    const struct {
        const char* name;
        std::string reply;
        Kind kind;
    } cases[] = {
        {"empty", "", Kind::Failed},
        {"not JSON", "<html>502</html>", Kind::Failed},
        {"an array", "[1,2]", Kind::Failed},
        {"no message", R"({"status":{"success":true},"data":{"count":0}})", Kind::Failed},
        {"no data", R"({"status":{"success":true,"message":"OK"}})", Kind::Unchanged},
        {"empty data", R"({"status":{"success":true,"message":"OK"},"data":{},"update":"1"})", Kind::Unchanged},
        {"no update", R"({"status":{"success":true,"message":"OK"},"data":{"count":0,"version":"v9"}})", Kind::Failed},
        {"count not a number", Reply(json::array({Book("39")}), "v9", "many"), Kind::Failed},
        {"update 0", Reply(json::array({Book("39")}), "v9", nullptr, "0"), Kind::Unchanged},
        {"success false", Reply(json::array({Book("39")}), "v9", nullptr, "1", false), Kind::Unchanged},
        {"invalid token", invalidToken, Kind::InvalidToken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SyncOutcome outcome = Sync(c.reply);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(Rows(), 1);
        EXPECT_EQ(Value("SELECT mybooks_version FROM users"), "v1");
        EXPECT_EQ(books_.size(), 1u);
    }
    // An update of "1" with a count of 0 stores the version and nothing else.
    EXPECT_EQ(Sync(Reply(json::array(), "v2")).kind, Kind::Updated);
    EXPECT_EQ(Value("SELECT mybooks_version FROM users"), "v2");
    EXPECT_EQ(Rows(), 1);
}

// The reply is read as it streams past, never as a tree; members in every JSON form read as a
// parsed tree reads them (numbers and true/false as text, the last of repeated members, objects
// and arrays as missing), and nothing nested deeper is taken for a book or a member.
TEST_F(LibrarySyncTest, MembersInEveryJsonFormReadAsText)
{
    // data appears twice and the later one wins, so version is v5 and book 70 is never seen. The
    // count of 5 stops the loop after five entries, leaving 54 out. A numeric id 51 still reads as
    // the text "51".
    const std::string reply = R"({"status":{"success":true,"message":"OK"},"update":"1",
        "data":{"count":9,"version":"v0","books":[{"book_id":"70"}]},
        "data":{"count":5,"version":"v5","books":[
          {"book_id":51,"book_edition":2.5,"is_sample":true,"book_name":{"book_name":"nested"},
           "book_author":["A"],"publisher_name":"Old","publisher_name":"New","page_count":null,
           "extra":{"book_id":"666","books":[{"book_id":"667"}]}},
          "not a book",
          [{"book_id":"668"}],
          {"book_id":"52","subs_name":"\u0e09\"q\"","pack_size":-3,"book_id_offset":""},
          {"book_id":"53"},
          {"book_id":"54"}]}})";
    const SyncOutcome outcome = Sync(reply);
    ASSERT_EQ(outcome.kind, Kind::Updated);
    EXPECT_EQ(outcome.inserted, 3);  // five rounds: 51, two entries that are no books, 52, 53
    EXPECT_EQ(Value("SELECT mybooks_version FROM users"), "v5");
    EXPECT_EQ(Value("SELECT group_concat(book_id, ',') FROM (SELECT book_id FROM mybooks ORDER BY book_id)"),
              "51,52,53");
    // 2.5 and true are read as their text, "True" for true. An object name and an array author
    // read as missing, so empty, and the second publisher_name wins.
    EXPECT_EQ(Value("SELECT book_edition || '|' || is_sample || '|' || book_name || '|' || author || '|' || "
                    "publisher_name FROM mybooks WHERE book_id = '51'"),
              "2.5|True|||New");
    ASSERT_EQ(books_.size(), 3u);
    // A null page_count is read as missing and becomes "0".
    EXPECT_EQ(books_[0].PageCount, "0");
    // The JSON escapes for the Thai letter and the quotes come out decoded.
    EXPECT_EQ(books_[1].SubsName, "ฉ\"q\"");
    // A negative number is kept as text, and an empty offset again becomes "0".
    EXPECT_EQ(books_[1].PackSize, "-3");
    EXPECT_EQ(books_[1].BookIdOffset, "0");
}

TEST_F(LibrarySyncTest, KnownBooksAreRewrittenOnlyWhenSomethingChanged)
{
    // Baseline editions: 41 at 9, 42 and 43 at 1 with 43 a sample, 44 at 2.
    ASSERT_EQ(Sync(Reply(json::array({Book("41", {{"book_edition", "9"}}), Book("42"), Book("43", {{"is_sample", "1"}}),
                                      Book("44", {{"book_edition", "2"}})})))
                  .kind,
              Kind::Updated);
    const SyncOutcome outcome =
        Sync(Reply(json::array({Book("41", {{"book_edition", "10"}}),  // newer as a number
                                Book("42", {{"book_name", "Renamed"}}),  // files stay
                                Book("43", {{"is_sample", "0"}}),  // the sample was bought
                                Book("44", {{"book_edition", "1"}})})));  // older: nothing at all
    ASSERT_EQ(outcome.kind, Kind::Updated);
    // Three rows change. 41 goes from 9 to 10, compared as numbers, and is marked outdated with
    // has_new_edition 1. 42 only gets its new name, and 43 is outdated because it is no longer a
    // sample. 44's older edition leaves its row untouched.
    EXPECT_EQ(outcome.updated, 3);
    EXPECT_EQ(outcome.outdatedBooks, (std::vector<std::string> {"41", "43"}));
    EXPECT_EQ(Value("SELECT group_concat(book_id || ':' || book_edition || ':' || has_new_edition || ':' || "
                    "book_name, ' ') FROM (SELECT * FROM mybooks ORDER BY book_id)"),
              "41:10:1:Book 41 42:1:0:Renamed 43:1:0:Book 43 44:2:0:Book 44");
    EXPECT_EQ(FindBook(books_, "41")->BookEdition, "10");  // the record follows the row
}

TEST(LibrarySync, EditionsCompareAsNumbersWhenBothAreDigits)
{
    const struct {
        const char* received;
        const char* stored;
        bool newer;
    } cases[] = {{"10", "9", true}, {"9", "10", false}, {"2", "1", true},      {"1", "2", false},
                 {"1", "1", false}, {"010", "9", true}, {"0009", "10", false}, {"b", "a", true},
                 {"1a", "1", true}, {"1", "1a", false}, {"", "0", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerEdition(c.received, c.stored), c.newer) << c.received << " vs " << c.stored;
}

TEST_F(LibrarySyncTest, EntriesWithoutAPlainIdAreSkippedAndTouchNothing)
{
    ASSERT_EQ(Sync(Reply(json::array({Book("51"), Book("52")}))).kind, Kind::Updated);
    SqliteConnection(path_).Execute(
        "INSERT INTO mybooks (user_name, book_id, book_name) VALUES ('author', '51', 'Theirs')");
    // Ids with spaces, dots, slashes or nothing at all are skipped, as are entries with no id, a
    // null id or no object. Only 53 is inserted, and the other user's row 51 keeps its name.
    json hostile = json::array({Book("1 OR 1=1", {{"book_name", "x"}}), Book("..", {{"book_name", "x"}}),
                                Book("../../x", {{"book_name", "x"}}), Book("", {{"book_name", "x"}}), Book("53")});
    hostile.push_back(json {{"book_name", "no id"}});
    hostile.push_back(json {{"book_id", nullptr}});
    hostile.push_back("not an object");
    const SyncOutcome outcome = Sync(Reply(hostile, "v3"));
    ASSERT_EQ(outcome.kind, Kind::Updated);
    EXPECT_EQ(outcome.inserted, 1);
    EXPECT_EQ(outcome.updated, 0);
    EXPECT_TRUE(outcome.outdatedBooks.empty());
    EXPECT_EQ(Value("SELECT group_concat(user_name || ':' || book_id || ':' || book_name, ' ') FROM "
                    "(SELECT * FROM mybooks ORDER BY user_name, book_id)"),
              "author:51:Theirs reader:51:Book 51 reader:52:Book 52 reader:53:Book 53");

    // The other user's sync sees and changes only their own row.
    TBookList theirs;
    // LoadBookList for "author" sees only that user's row, not reader's book 51.
    LibrarySync(*database_, "author").LoadBookList(theirs, false);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0].BookName, "Theirs");
}

TEST_F(LibrarySyncTest, AFailingStatementRollsTheWholeRunBack)
{
    ASSERT_EQ(Sync(Reply(json::array({Book("61")}), "v1")).kind, Kind::Updated);
    // The trigger aborts the insert of 63 after 61 was updated and 62 inserted in the same run.
    // Everything goes back: 61 keeps edition 1, 62 is absent, version stays v1 and the list is
    // unchanged.
    Db().ExecuteScript("CREATE TRIGGER refuse BEFORE INSERT ON mybooks WHEN NEW.book_id = '63' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const SyncOutcome outcome =
        Sync(Reply(json::array({Book("61", {{"book_edition", "2"}}), Book("62"), Book("63")}), "v2"));
    EXPECT_EQ(outcome.kind, Kind::Failed);
    EXPECT_TRUE(outcome.outdatedBooks.empty());
    EXPECT_EQ(Value("SELECT group_concat(book_id || ':' || book_edition) FROM mybooks"), "61:1");
    EXPECT_EQ(Value("SELECT mybooks_version FROM users"), "v1");
    ASSERT_EQ(books_.size(), 1u);
    EXPECT_EQ(books_[0].BookEdition, "1");
}

// The book list's ids and names in order: "id:name ...".
std::string Listed(const TBookList& books)
{
    std::string text;
    for (const TBook& book : books)
        text += (text.empty() ? "" : " ") + book.BookId + ":" + book.BookName;
    return text;
}

TEST_F(LibrarySyncTest, TheLoopRunsNoFurtherThanTheBooksThereAre)
{
    // A count larger than the list stops at the list's end; a count of 1 takes only 73 and leaves
    // 74 out.
    const SyncOutcome outcome = Sync(Reply(json::array({Book("71"), Book("72")}), "v1", 5));
    EXPECT_EQ(outcome.kind, Kind::Updated);
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Sync(Reply(json::array({Book("73"), Book("74")}), "v2", 1)).inserted, 1);
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(Listed(books_), "71:Book 71 72:Book 72 73:Book 73");
}

// A book the reply lists twice is one row and one book of the list, with what its last entry
// says, in the place of its first; entries without an id leave no gap.
TEST_F(LibrarySyncTest, ABookListedTwiceIsOneBookInThePlaceOfItsFirstEntry)
{
    const json first = json::array({Book("81"), json {{"book_name", "no id"}}, Book("82"),
                                    Book("81", {{"book_name", "Renamed"}, {"book_edition", "2"}}), Book("83")});
    // 81 is inserted once and then updated by its second entry, keeping its first place in the
    // list. The id-less entry is skipped without leaving a gap.
    SyncOutcome outcome = Sync(Reply(first, "v1"));
    ASSERT_EQ(outcome.kind, Kind::Updated);
    EXPECT_EQ(outcome.inserted, 3);
    EXPECT_EQ(outcome.updated, 1);
    EXPECT_EQ(Listed(books_), "81:Renamed 82:Book 82 83:Book 83");
    EXPECT_EQ(Value("SELECT group_concat(book_id || ':' || book_name || ':' || book_edition, ' ') FROM "
                    "(SELECT * FROM mybooks ORDER BY book_id)"),
              "81:Renamed:2 82:Book 82:1 83:Book 83:1");

    // Known books first, then the new ones in the reply's order; the count leaves the last out.
    const json second = json::array({Book("85"), Book("82", {{"book_name", "Changed"}}), Book("84"),
                                     Book("85", {{"book_name", "Again"}}), Book("86")});
    // The count of 4 leaves 86 out. 82 is renamed in place; 85 and 84 are new and appended in
    // reply order. 85's second entry counts as an update, giving inserted 2 and updated 2.
    outcome = Sync(Reply(second, "v2", 4));
    ASSERT_EQ(outcome.kind, Kind::Updated);
    EXPECT_EQ(outcome.inserted, 2);
    EXPECT_EQ(outcome.updated, 2);
    EXPECT_EQ(Listed(books_), "81:Renamed 82:Changed 83:Book 83 85:Again 84:Book 84");
    EXPECT_EQ(Rows(), 5);
}

// A move to My Cloud whose answer was never applied leaves its mark; only the store's whole list,
// read in full, settles it: a marked book it no longer holds was moved, the others stay.
TEST_F(LibrarySyncTest, BooksLeavingForMyCloudFollowOnlyAWholeListReadInFull)
{
    const json kept = json::array({Book("92"), Book("93"), Book("94"), Book("95")});
    ASSERT_EQ(Sync(Reply(json::array({Book("91"), Book("92"), Book("93"), Book("94"), Book("95")}), "v1")).kind,
              Kind::Updated);
    // Another user's row for book 91 must keep its mark however reader's sync ends.
    Db().Execute("INSERT INTO mybooks (user_name, book_id) VALUES ('other', '91')");
    const LibrarySync reader(*database_, "reader");
    EXPECT_TRUE(reader.MarksMovingToCloud().empty());
    Db().Execute("UPDATE mybooks SET moving_to_cloud = 3 WHERE book_id IN ('91', '92')");
    const MovingToCloudMarks marked = reader.MarksMovingToCloud();
    // MarksMovingToCloud returns reader's marked ids with their mark values only, and is empty
    // before any mark is set.
    EXPECT_EQ(marked, (MovingToCloudMarks {{"91", "3"}, {"92", "3"}}));
    const auto marks = [&] {
        return Value("SELECT group_concat(user_name || ':' || book_id || ':' || moving_to_cloud) FROM "
                     "(SELECT * FROM mybooks ORDER BY user_name, book_id)");
    };
    const std::string allMarked = "other:91:3,reader:91:3,reader:92:3,reader:93:0,reader:94:0,reader:95:0";
    const auto with = [&](json entry) {
        json books = kept;
        books.insert(books.begin(), std::move(entry));
        return books;
    };

    const struct {
        const char* name;
        std::string reply;
        // wholeList is the set of marks taken when the request went out, or null when none was
        // taken. Each reply here is partial, cut, off-count, unchanged or without that snapshot,
        // so it must settle nothing.
        const MovingToCloudMarks* wholeList;
    } kUnsettled[] = {
        {"a list sent for a stored version", Reply(kept, "v2"), nullptr},
        {"one book short of its count", Reply(kept, "v2", 5), &marked},
        {"half its count", Reply(json::array({Book("92"), Book("93")}), "v2", 4), &marked},
        {"the book's id not digits", Reply(with(Book("91x")), "v2"), &marked},
        {"the book without an id", Reply(with(json {{"book_name", "Book 91"}})), &marked},
        {"the book's entry null", Reply(with(nullptr)), &marked},
        {"books an object", Reply(json::object(), "v2", 14), &marked},
        {"books empty with a count", Reply(json::array(), "v2", 14), &marked},
        {"a count smaller than the list", Reply(kept, "v2", 3), &marked},
        {"the text cut", Reply(kept, "v2").substr(0, 200), &marked},
        {"an unchanged library", Reply(json::array(), "v1", nullptr, "0"), &marked},
    };
    for (const auto& c : kUnsettled) {
        SCOPED_TRACE(c.name);
        const SyncOutcome outcome = reader.ApplyReply(c.reply, books_, c.wholeList);
        EXPECT_TRUE(outcome.movedToCloud.empty());
        EXPECT_EQ(marks(), allMarked);
        // Book 91 stays both in the database and in the in-memory list after every unsettled
        // reply.
        EXPECT_NE(FindBook(books_, "91"), nullptr);
    }

    // A mark made after the request went out (another move of book 93) is that move's to settle.
    Db().Execute("UPDATE mybooks SET moving_to_cloud = 4 WHERE book_id = '93'");
    // Read in full with the snapshot, the list lacks 91, so reader's row and list entry for 91 go.
    // 92 is present, so its mark is cleared to 0. 93's mark of 4 is newer than the snapshot's and
    // stays, and the other user's 91 keeps its mark.
    const SyncOutcome settled = reader.ApplyReply(Reply(kept, "v4"), books_, &marked);
    ASSERT_EQ(settled.kind, Kind::Updated);
    EXPECT_EQ(settled.movedToCloud, (std::vector<std::string> {"91"}));
    EXPECT_EQ(marks(), "other:91:3,reader:92:0,reader:93:4,reader:94:0,reader:95:0");
    EXPECT_EQ(reader.MarksMovingToCloud(), (MovingToCloudMarks {{"93", "4"}}));
    EXPECT_EQ(Listed(books_), "92:Book 92 93:Book 93 94:Book 94 95:Book 95");
}

// Whatever the store sends, a reply costs memory in proportion to the books it really lists: an
// entry that is no book, or that repeats the book before it word for word, is only counted, and a
// reply past the most entries a library may have changes nothing.
TEST_F(LibrarySyncTest, JunkEntriesCostNothingAndTooManyChangeNothing)
{
    std::string zeros;
    // This builds exactly kMostSyncReplyEntries non-book entries; the three books added below push
    // the reply past the cap.
    for (std::size_t i = 0; i < kMostSyncReplyEntries; ++i)
        zeros += i == 0 ? "0" : ",0";
    const std::string head = R"({"status":{"success":"True","message":"OK"},"update":"1","data":{"count":)";
    const auto withBooks = [&](const std::string& entries, std::size_t count) {
        return head + std::to_string(count) + R"(,"version":"v2","books":[)" + entries + "]}}";
    };
    const std::string book = Book("31").dump();

    SyncOutcome outcome = Sync(withBooks(zeros + "," + book + "," + book + "," + book, kMostSyncReplyEntries + 3));
    // Past the cap the reply is TooLarge: no rows, no list entries, and the version stays "0".
    EXPECT_EQ(outcome.kind, Kind::TooLarge);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Value("SELECT mybooks_version FROM users"), "0");

    std::string repeated = book;
    for (int i = 1; i < 1000; ++i)
        repeated += "," + book;
    // 1999 non-book entries and 1000 identical copies of book 31, under a count of 2000, yield one
    // insert and no update. Neither the junk nor the copies add rows or list entries.
    outcome = Sync(withBooks(zeros.substr(0, 1999) + "," + repeated, 2000));
    ASSERT_EQ(outcome.kind, Kind::Updated);
    EXPECT_EQ(outcome.inserted, 1);
    EXPECT_EQ(outcome.updated, 0);
    EXPECT_EQ(Listed(books_), "31:Book 31");
}

TEST_F(LibrarySyncTest, TheBookListIsBuiltOncePerUserUnlessCleared)
{
    ASSERT_EQ(Sync(Reply(json::array({Book("81"), Book("82")}))).kind, Kind::Updated);
    TBookList list;
    const LibrarySync sync(*database_, "reader");
    // With false, a list already built for this user is kept as is, so deleting row 81 does not
    // shrink it. Passing true rebuilds it from the rows.
    sync.LoadBookList(list, false);
    ASSERT_EQ(list.size(), 2u);
    SqliteConnection(path_).Execute("DELETE FROM mybooks WHERE book_id = '81'");
    sync.LoadBookList(list, false);
    EXPECT_EQ(list.size(), 2u);
    sync.LoadBookList(list, true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].BookId, "82");
    // A rebuilt record takes page count as stored, "0", not the 25 the reply carried.
    EXPECT_EQ(list[0].PageCount, "0");  // as stored: the download fills it
}

}  // namespace
}  // namespace quillby
