/*
 * Tests the collection helpers: button captions, escaping of menu mnemonics, menu hints that carry
 * a collection id, the library button's caption and the proposal of a free collection name. The
 * data tests use a LibraryFixture in which another user owns a same-named collection. They check
 * insert, lookup, rename, counting and delete with awkward names, and compare whole-database
 * snapshots to show that nothing outside the reader's intended rows changes. Deletion is shown to
 * return books and drop the row together or not at all.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/collections/CollectionRules.h"
#include "tests/unit/collections/LibraryFixture.h"

namespace quillby {
namespace {

// Collection buttons put two spaces before the count, CountedCaption one. Escaping doubles each
// ampersand and leaves quotes, Thai text and the empty string as they are.
TEST(CollectionTexts, CaptionsKeepTheirBlanksAndNamesShowVerbatim)
{
    EXPECT_EQ(CollectionButtonCaption("Novels", 0), "Novels  (0)");
    EXPECT_EQ(CollectionButtonCaption("R&D", 12), "R&D  (12)");
    EXPECT_EQ(CountedCaption("My Shelf", 3), "My Shelf (3)");

    const struct {
        std::string name, shown;
    } kNames[] = {{"R&D", "R&&D"}, {"&&", "&&&&"}, {"a\"b", "a\"b"}, {"&", "&&"}, {"ไทย&", "ไทย&&"}, {"", ""}};
    for (const auto& c : kNames)
        EXPECT_EQ(EscapeMnemonics(c.name), c.shown) << c.name;
}

// Id "0", My Shelf, is written as 0000 and read back as "0". Parsing returns nullopt when the
// prefix differs; the show prefix fails on a move hint.
TEST(CollectionTexts, HintsCarryTheIdAndMyShelfIsFourZeros)
{
    EXPECT_EQ(CollectionHint(kMoveMenuHintPrefix, "0"), "SubMenu0000");
    EXPECT_EQ(CollectionHint(kShowMenuHintPrefix, "0"), "SubMainMenuCollection0000");
    EXPECT_EQ(CollectionHint(kMoveMenuHintPrefix, "17"), "SubMenu17");

    const struct {
        std::string hint;
        std::string_view prefix;
        std::optional<std::string> id;
    } kHints[] = {
        {"SubMenu0000", kMoveMenuHintPrefix, "0"},
        {"SubMenu17", kMoveMenuHintPrefix, "17"},
        {"SubMainMenuCollection0000", kShowMenuHintPrefix, "0"},
        {"SubMainMenuCollection42", kShowMenuHintPrefix, "42"},
        // At most ten characters are read after the prefix.
        {"SubMenu123456789012", kMoveMenuHintPrefix, "1234567890"},
        {"Other17", kMoveMenuHintPrefix, std::nullopt},
        {"SubMenu17", kShowMenuHintPrefix, std::nullopt},
    };
    for (const auto& c : kHints)
        EXPECT_EQ(CollectionIdFromHint(c.hint, c.prefix), c.id) << c.hint;
}

// A search count, Found (2), is shown only when both flags are set. With the first flag set and
// the second clear there is no caption at all. With the first flag clear the total, All (9), is
// shown.
TEST(CollectionTexts, LibraryButtonCountsTheSearchOnlyOnTheShelfPages)
{
    const struct {
        LibraryCaptionInput input;
        std::optional<std::string> caption;
    } kCases[] = {
        {{false, true, 2, 9}, "All (9)"},
        {{false, false, 2, 9}, "All (9)"},
        {{true, true, 2, 9}, "Found (2)"},
        {{true, false, 2, 9}, std::nullopt},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(LibraryButtonCaption(c.input, "Found", "All"), c.caption);
}

// Names Collection 1, 2 and so on are tried until the callback reports one free. Here the callback
// compares exactly, so a lowercase collection 1 does not block Collection 1.
TEST(CollectionTexts, TheFirstFreeNumberIsProposed)
{
    const struct {
        std::set<std::string> taken;
        std::string proposed;
    } kCases[] = {
        {{}, "Collection 1"},
        {{"Collection 1", "Collection 3"}, "Collection 2"},
        {{"Collection 1", "Collection 2"}, "Collection 3"},
        {{"Collection 2", "collection 1"}, "Collection 1"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(NextFreeCollectionName([&](const std::string& name) { return c.taken.count(name) > 0; }), c.proposed);
}

// The reader has active books 1 and 2 and archived book 3. The other user's book 1 sits in their
// collection Shared, which later checks must find unchanged.
class CollectionDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The other user holds a collection of the same name and books in it.
        otherCollection_ = lib_.Db().InsertCollection("other", "Shared");
        lib_.AddBook("reader", "1", "One", 1);
        lib_.AddBook("reader", "2", "Two", 1);
        lib_.AddBook("reader", "3", "Archived", 0);
        lib_.AddBook("other", "1", "One", 1, std::stoll(otherCollection_));
    }

    // A name counts as taken when the reader has a collection id under it; other users'
    // collections never count.
    bool Taken(const std::string& name) const { return !lib_.Db().GetCollectionId("reader", name).empty(); }

    test::LibraryFixture lib_;
    std::string otherCollection_;
};

TEST_F(CollectionDataTest, AddProposesTheGapAfterCollectionsOneAndThree)
{
    lib_.Db().InsertCollection("reader", "Collection 1");
    lib_.Db().InsertCollection("reader", "Collection 3");
    EXPECT_EQ(NextFreeCollectionName([this](const std::string& n) { return Taken(n); }), "Collection 2");
}

// Quotes, ampersands, a column name, SQL fragments and 300 Thai characters each survive the full
// cycle of insert, lookup, load, caption, rename and delete. Captions show the name unescaped.
// Deleting returns book 1 to My Shelf, so the snapshot equals the one taken before the insert.
TEST_F(CollectionDataTest, HostileNamesAreStoredShownRenamedAndDeletedAlone)
{
    std::string thai;
    for (int i = 0; i < 100; ++i)
        thai += "กขค";  // 300 Thai characters
    const std::string kNames[] = {"a\"b", "R&D", "collection_name", "x\" OR \"1\"=\"1", "'; DROP TABLE mybooks; --",
                                  thai};
    for (const std::string& name : kNames) {
        SCOPED_TRACE(name);
        const std::vector<std::string> before = lib_.Snapshot();
        const std::string id = lib_.Db().InsertCollection("reader", name);
        EXPECT_EQ(lib_.Db().GetCollectionId("reader", name), id);
        EXPECT_TRUE(Taken(name));

        lib_.Connection().Execute("UPDATE mybooks SET collection_id = ? WHERE book_id = '1' AND user_name = 'reader'",
                                  {std::stoll(id)});
        const std::vector<CollectionRow> rows = LoadCollections(lib_.Db(), "reader");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name, name);
        EXPECT_EQ(CollectionCaptions(lib_.Db(), "reader", "My Shelf", rows),
                  (std::vector<std::string> {"My Shelf (1)", name + "  (1)"}));

        const std::string renamed = name + "2";
        lib_.Db().RenameCollection("reader", name, renamed);
        EXPECT_FALSE(Taken(name));
        EXPECT_EQ(lib_.Db().GetCollectionId("reader", renamed), id);

        EXPECT_EQ(DeleteCollectionReturningBooks(lib_.Db(), "reader", renamed), id);
        // The book came back to My Shelf; nothing else changed, the other user's rows included.
        EXPECT_EQ(lib_.Snapshot(), before);
    }
}

// Captions are recounted from the database on each call even though rows was loaded once. My Shelf
// counts active books with collection 0, and archived book 3 in Novels is not counted.
TEST_F(CollectionDataTest, ANewCollectionCountsZeroThenItsMovedBooks)
{
    const std::string id = lib_.Db().InsertCollection("reader", "Novels");
    std::vector<CollectionRow> rows = LoadCollections(lib_.Db(), "reader");
    EXPECT_EQ(CollectionCaptions(lib_.Db(), "reader", "My Shelf", rows),
              (std::vector<std::string> {"My Shelf (2)", "Novels  (0)"}));
    lib_.Db().SetBookField("reader", "collection_id", "1", std::stoll(id));
    lib_.Db().SetBookField("reader", "collection_id", "3", std::stoll(id));  // archived: not counted
    EXPECT_EQ(CollectionCaptions(lib_.Db(), "reader", "My Shelf", rows),
              (std::vector<std::string> {"My Shelf (1)", "Novels  (1)"}));
}

// Collections load in insertion order, not by name.
TEST_F(CollectionDataTest, CollectionsComeInTheOrderTheyWereAdded)
{
    for (const char* name : {"Zeta", "Alpha", "Mid"})
        lib_.Db().InsertCollection("reader", name);
    std::vector<std::string> names;
    for (const CollectionRow& row : LoadCollections(lib_.Db(), "reader"))
        names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string> {"Zeta", "Alpha", "Mid"}));
}

// The trigger refuses every collection_id update, so the delete throws. The unchanged snapshot
// shows the collection row survives too. Once the trigger is dropped, all three books, archived 3
// included, return to 0, and the other user's book keeps its collection. A second delete finds no
// collection and returns an empty id.
TEST_F(CollectionDataTest, DeletingReturnsBooksAndTheRowTogetherOrNeither)
{
    const std::string id = lib_.Db().InsertCollection("reader", "Novels");
    lib_.Db().SetBookField("reader", "collection_id", "2", std::stoll(id));
    lib_.Db().SetBookField("reader", "collection_id", "3", std::stoll(id));

    // A failure while the books return keeps the collection and its books as they were.
    lib_.Connection().Execute("CREATE TRIGGER refuse BEFORE UPDATE OF collection_id ON mybooks "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const std::vector<std::string> before = lib_.Snapshot();
    EXPECT_THROW(DeleteCollectionReturningBooks(lib_.Db(), "reader", "Novels"), SqliteError);
    EXPECT_EQ(lib_.Snapshot(), before);

    lib_.Connection().Execute("DROP TRIGGER refuse");
    EXPECT_EQ(DeleteCollectionReturningBooks(lib_.Db(), "reader", "Novels"), id);
    EXPECT_FALSE(Taken("Novels"));
    for (const char* book : {"1", "2", "3"})
        EXPECT_EQ(lib_.Field("reader", "collection_id", book), "0") << book;
    EXPECT_EQ(lib_.Field("other", "collection_id", "1"), otherCollection_);
    EXPECT_EQ(DeleteCollectionReturningBooks(lib_.Db(), "reader", "Novels"), "");
}

}  // namespace
}  // namespace quillby
