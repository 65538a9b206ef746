/*
 * Widget tests for the shelf screen's collections area. They run on a shared fixture that supplies
 * a fake database, add dialog, message box, language, online state and call log. Each test inserts
 * collections and books, calls screen->SetUpShelf() to build the collection buttons and the three
 * collection menus, then acts through area handlers or real widget clicks. The checks cover button
 * captions, menu item texts with their ids, book rows in the database and the order of logged
 * calls. Helpers such as Buttons(), Items(menu), Control<T>(name), Collection(bookId), Filter()
 * and Page() read the built widgets and state back.
 */
#include "tests/widget/app_collections/AreasFixture.h"

#include "app/shelf/ShelfListView.h"

namespace quillby {
namespace {

using test::CollectionsAreaTest;

TEST_F(CollectionsAreaTest, ButtonsAndTheThreeMenusShowNamesVerbatimWithTheirHints)
{
    // A three-character Thai sequence repeated 100 times gives a 300-character name, to check that
    // long non-Latin text survives unchanged.
    std::string thai;
    for (int i = 0; i < 100; ++i)
        thai += "กขค";
    // The names hold a double quote, an ampersand, an underscore, SQL-like fragments and the long
    // string; each must come back exactly as stored.
    const std::vector<std::string> names = {
        "a\"b", "R&D", "collection_name", "x\" OR \"1\"=\"1", "'; DROP TABLE mybooks; --", thai};
    std::vector<std::string> ids;
    for (const std::string& name : names)
        ids.push_back(database->InsertCollection("reader", name));
    // Book "1" goes into the second collection (R&D), so that button counts 1, every other
    // collection and My Shelf count 0, and All Books counts 1.
    AddBook("1", std::stoll(ids[1]));
    screen->SetUpShelf();

    // My Shelf's caption has one space before the count, while collection captions have two.
    std::vector<std::string> buttons = {"th:MyShelf (0)"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Qt treats '&' in button and menu text as a mnemonic marker, so the expected caption
        // doubles it; every other name is expected verbatim.
        const std::string shown = names[i] == "R&D" ? "R&&D" : names[i];
        buttons.push_back(shown + "  (" + (i == 1 ? "1" : "0") + ")");
        // Each of the three menus holds My Shelf first, then the collections in insertion order,
        // so item i + 1 belongs to names[i].
        for (const char* menu : {"Collection1", "MovetoCollection1", "Collection2"}) {
            const std::vector<std::string> items = Items(menu);
            ASSERT_EQ(items.size(), names.size() + 1) << menu;
            // Each item reads as caption, a bar, then a prefix and the collection id; Collection2
            // uses the SubMainMenuCollection prefix, the other two SubMenu, and My Shelf's id
            // shows as 0000.
            const std::string prefix = std::string(menu) == "Collection2" ? "SubMainMenuCollection" : "SubMenu";
            EXPECT_EQ(items[0], "th:MyShelf|" + prefix + "0000");
            EXPECT_EQ(items[i + 1], shown + "|" + prefix + ids[i]) << menu;
        }
    }
    EXPECT_EQ(Buttons(), buttons);
    // All Books counts every book, here the single one in R&D.
    EXPECT_EQ(Control<QPushButton>(QStringLiteral("ButtonGroupLibraryItems0"))->text().toStdString(), "th:AllBook (1)");
}

TEST_F(CollectionsAreaTest, AddProposesTheFirstFreeNameAndCountsMovedBooks)
{
    // With Collection 1 and Collection 3 taken, the first free "Collection N" name is Collection
    // 2.
    database->InsertCollection("reader", "Collection 1");
    database->InsertCollection("reader", "Collection 3");
    AddBook("1", 0);
    screen->SetUpShelf();
    // One answer for each of the two dialog openings below.
    dialog.answers = {"Collection 1", "Novels"};
    area->ButtonAddCollectionClick();  // taken: the dialog refuses it, nothing changes
    // Three buttons remain: My Shelf and the two existing collections.
    EXPECT_EQ(Buttons().size(), 3u);
    area->ButtonAddCollectionClick();
    // Both openings propose Collection 2, since the refused first attempt added nothing.
    EXPECT_EQ(dialog.asked,
              (std::vector<std::string> {"Add new collection: Collection 2", "Add new collection: Collection 2"}));
    EXPECT_EQ(Buttons().back(), "Novels  (0)");
    // The new collection is appended to the Collection2 menu with the id the database gave it.
    EXPECT_EQ(Items("Collection2").back(),
              "Novels|SubMainMenuCollection" + database->GetCollectionId("reader", "Novels"));

    // The context menu moves the book into it; the captions follow.
    screen->Controller()->SetCurrentBook("1");
    ShowPage(0);
    // The move menu's last action is Novels, so book 1 leaves My Shelf (collection 0) for it.
    screen->Controller()->MoveToCollectionItemClick(
        Control<QMenu>(QStringLiteral("MovetoCollection1"))->actions().back());
    // Book 1 had counted on My Shelf before the move; now it counts on Novels.
    EXPECT_EQ(Buttons(),
              (std::vector<std::string> {"th:MyShelf (0)", "Collection 1  (0)", "Collection 3  (0)", "Novels  (1)"}));
}

TEST_F(CollectionsAreaTest, TheFirstCollectionEnablesTheMenusAndTheGroupGrows)
{
    screen->SetUpShelf();
    // With no collection yet, all three collection menus start disabled.
    for (const char* menu : {"Collection1", "MovetoCollection1", "Collection2"})
        EXPECT_FALSE(Control<QMenu>(QString::fromLatin1(menu))->isEnabled()) << menu;
    const int before = Control<QGroupBox>(QStringLiteral("GroupBoxCollection"))->height();
    dialog.answers = {"Novels"};
    area->ButtonAddCollectionClick();
    for (const char* menu : {"Collection1", "MovetoCollection1", "Collection2"})
        EXPECT_TRUE(Control<QMenu>(QString::fromLatin1(menu))->isEnabled()) << menu;
    // The group box grows by 39 pixels when the first collection button is added.
    EXPECT_EQ(Control<QGroupBox>(QStringLiteral("GroupBoxCollection"))->height(), before + 39);
}

// A change of language gives the library buttons and My Shelf the new words; All Books keeps the
// count it showed until the counts are made again.
TEST_F(CollectionsAreaTest, TheLanguageRenamesTheLibraryAndMyShelfAndAllBooksKeepsItsCount)
{
    // No SetUpShelf here: the library and My Shelf buttons already exist once the fixture is
    // built.
    auto* allBooks = Control<QPushButton>(QStringLiteral("ButtonGroupLibraryItems0"));
    auto* myCloud = Control<QPushButton>(QStringLiteral("ButtonGroupLibraryItems1"));
    auto* myShelf = Control<QPushButton>(QStringLiteral("ButtonGroupCollectionItems0"));
    ASSERT_TRUE(allBooks && myCloud && myShelf);
    // The caption is set by hand so the test can show that the "(12)" suffix is carried over
    // rather than recounted.
    allBooks->setText(QStringLiteral("All Books (12)"));
    // The fake language renders a key as a language prefix plus the key: index 1 gives "en:",
    // index 0 gives "th:".
    language.index = 1;
    area->LanguageChanged();
    EXPECT_EQ(allBooks->text(), "en:AllBook (12)") << "the book count stays";
    EXPECT_EQ(myCloud->text(), "en:MyCloud");
    EXPECT_EQ(myShelf->text(), "en:MyShelf");
    language.index = 0;
    area->LanguageChanged();
    EXPECT_EQ(allBooks->text(), "th:AllBook (12)");
    EXPECT_EQ(myShelf->text(), "th:MyShelf");
}

TEST_F(CollectionsAreaTest, MyShelfCanBeNeitherRenamedNorDeleted)
{
    database->InsertCollection("reader", "Novels");
    screen->SetUpShelf();
    QAction* rename = Control<QAction>(QStringLiteral("Rename1"));
    QAction* remove = Control<QAction>(QStringLiteral("Delete1"));
    // Index 0 is My Shelf, 1 is Novels and 2 lies past the last button; only the real collection
    // enables Rename and Delete.
    for (const auto& [index, enabled] : {std::pair {0, false}, {1, true}, {2, false}}) {
        area->SetPopupIndex(index);
        area->PopupMenuCollectionPopup();
        EXPECT_EQ(rename->isEnabled(), enabled) << index;
        EXPECT_EQ(remove->isEnabled(), enabled) << index;
    }
}

TEST_F(CollectionsAreaTest, RenameChangesTheButtonAndEveryMenuOrNothing)
{
    database->InsertCollection("reader", "Novels");
    database->InsertCollection("reader", "Poems");
    screen->SetUpShelf();
    // A snapshot of the buttons and all three menus proves that the three refused renames below
    // change nothing.
    const auto before = std::tuple {Buttons(), Items("Collection1"), Items("MovetoCollection1"), Items("Collection2")};
    area->SetPopupIndex(1);
    dialog.answers = {"", "Novels", "Poems"};  // cancel, the unchanged name, a taken name
    for (int i = 0; i < 3; ++i)
        area->Rename1Click();
    // answerTaken records, per dialog, whether the checker called the answer taken; the unchanged
    // old name counts as taken, the empty cancel is not checked as taken.
    EXPECT_EQ(dialog.answerTaken, (std::vector<bool> {false, true, true}));
    EXPECT_EQ(before, std::tuple(Buttons(), Items("Collection1"), Items("MovetoCollection1"), Items("Collection2")));

    dialog.answers = {"R&D"};
    area->Rename1Click();
    // The rename dialog's caption carries the collection's current name.
    EXPECT_EQ(dialog.asked.back(), "Rename collection: Novels");
    EXPECT_EQ(Buttons()[1], "R&&D  (0)");
    for (const char* menu : {"Collection1", "MovetoCollection1", "Collection2"})
        EXPECT_EQ(Items(menu)[1].substr(0, 5), "R&&D|") << menu;
    // The database row is renamed, not copied: the old name no longer has an id.
    EXPECT_TRUE(database->GetCollectionId("reader", "Novels").empty());
    EXPECT_FALSE(database->GetCollectionId("reader", "R&D").empty());
}

TEST_F(CollectionsAreaTest, DeleteAsksThenReturnsBooksAndShowsMyShelfWhenItWasShowing)
{
    const std::string novels = database->InsertCollection("reader", "Novels");
    const std::string poems = database->InsertCollection("reader", "Poems");
    AddBook("1", std::stoll(novels));
    AddBook("2", std::stoll(poems));
    screen->SetUpShelf();
    // Combo index 1 selects Novels, so the shelf filter becomes its id.
    area->ComboBoxCollectionChange(1);
    ASSERT_EQ(Filter(), std::stoll(novels));

    // A declined confirmation must leave buttons and book rows untouched.
    messages.confirm = false;
    area->SetPopupIndex(1);
    area->Delete1Click();
    EXPECT_EQ(messages.shown.back(), "Do you want to DELETE collection : Novels");
    EXPECT_EQ(Buttons().size(), 3u);
    EXPECT_EQ(Collection("1"), novels);

    messages.confirm = true;
    // The popup index is still 1 from above, so this deletes Novels again, now confirmed.
    area->Delete1Click();
    // Book 1 returns to My Shelf, raising its count to 1, and the Novels button is gone.
    EXPECT_EQ(Buttons(), (std::vector<std::string> {"th:MyShelf (1)", "Poems  (1)"}));
    for (const char* menu : {"Collection1", "MovetoCollection1", "Collection2"})
        EXPECT_EQ(Items(menu).size(), 2u) << menu;
    // Collection "0" is My Shelf.
    EXPECT_EQ(Collection("1"), "0");
    EXPECT_EQ(Collection("2"), poems);
    // The deleted collection was the one showing, so both the filter and the selection fall back
    // to My Shelf (0).
    EXPECT_EQ(Filter(), 0);
    EXPECT_EQ(area->SelectedCollection(), 0);
}

TEST_F(CollectionsAreaTest, LeavingMyCloudSynchronisesInTheOrderEachButtonNeeds)
{
    database->InsertCollection("reader", "Novels");
    screen->SetUpShelf();
    // Each case pairs a click that leaves page 7 with the online state and the calls it must log,
    // in order.
    const struct {
        std::function<void()> click;
        bool online;
        std::vector<std::string> calls;
    } kCases[] = {
        {[this] { area->ComboBoxCollectionChange(1); }, true, {"BuildShelfPages", "Sync"}},
        {[this] { area->ButtonGroupCollectionItems0Click(); }, true, {"Sync", "BuildShelfPages"}},
        {[this] { area->AllBooksButtonGroupLibraryItemsClick(); }, true, {"ArmSyncTimer", "BuildShelfPages"}},
        {[this] { area->AllBooksButtonGroupLibraryItemsClick(); }, false, {"BuildShelfPages"}},
        {[this] { area->ShowCollectionFromMenu(Control<QMenu>(QStringLiteral("Collection2"))->actions().at(1)); },
         true,
         {"BuildShelfPages", "Sync"}},
    };
    // The click's calls and page are checked per case: a combo change or a menu choice builds
    // pages then syncs, the My Shelf button syncs first, and All Books arms the sync timer when
    // online but only builds pages offline.
    for (const auto& c : kCases) {
        ShowPage(7);
        state.IsOnline = c.online;
        // The log is cleared so only this click's calls are compared.
        log.calls.clear();
        c.click();
        EXPECT_EQ(log.Actions(), c.calls);
        // Every case ends on page 0.
        EXPECT_EQ(Page(), 0);
    }
}

// The library button counts what a search found once it ran, on the shelf's pages; My Cloud's
// search leaves it as it was.
TEST_F(CollectionsAreaTest, TheLibraryButtonCountsASearchOnTheShelfPages)
{
    AddBook("1", 0);
    AddBook("2", 0);
    screen->SetUpShelf();
    // The list view is chosen so that the search runs against the list.
    Control<QRadioButton>(QStringLiteral("RadioButtonList"))->click();
    auto* search = screen->findChild<ShelfSearchBox*>();
    QPushButton* library = Control<QPushButton>(QStringLiteral("ButtonGroupLibraryItems0"));
    auto searchFor = [&](const QString& text) {
        search->setText(text);
        // Emitting SearchDue runs the search at once instead of waiting for the box to raise it.
        emit search->SearchDue();
    };
    searchFor(QStringLiteral("Book 2"));
    // Only one of the two books matches "Book 2".
    EXPECT_EQ(library->text().toStdString(), "th:SearchResult (1)");
    ShowPage(7);
    searchFor(QStringLiteral("Book"));
    // On page 7, "Book" would match both books, yet the caption keeps the earlier count of 1.
    EXPECT_EQ(library->text().toStdString(), "th:SearchResult (1)");
    ShowPage(5);
    searchFor(QString());
    // On page 5, an empty search turns the caption back to All Books with the full count of 2.
    EXPECT_EQ(library->text().toStdString(), "th:AllBook (2)");
}

// Deleting a collection the shelf does not show returns its books to My Shelf, and My Shelf's
// caption counts them at once, whichever of All Books, My Shelf or another collection shows; the
// list showing My Shelf takes them in too.
TEST_F(CollectionsAreaTest, DeletingACollectionNotShownCountsItsBooksOnMyShelfAtOnce)
{
    const std::string poems = database->InsertCollection("reader", "Poems");
    AddBook("s", 0);
    AddBook("p", std::stoll(poems));
    // In order: each case adds a Novels collection with one book and deletes it.
    const struct {
        int shown;  // the collection button clicked before the delete; -1: All Books
        int listedBefore;  // the list's rows once it was clicked
        int listedAfter;
    } kCases[] = {
        {-1, 3, 3},  // s, p, n0
        {0, 2, 3},  // My Shelf: s, n0, then n1
        {1, 1, 1},  // Poems: p
    };
    // Every delete in the loop is confirmed.
    messages.confirm = true;
    // deleted counts the finished cases and names each case's book: n0, n1, n2.
    int deleted = 0;
    for (const auto& c : kCases) {
        // Each new Novels lands at button index 2, after My Shelf and Poems, which is why the
        // popup index below is 2.
        const std::string novels = database->InsertCollection("reader", "Novels");
        AddBook("n" + std::to_string(deleted), std::stoll(novels));
        // The shelf is rebuilt each time so the new collection gets its button and menu entries.
        screen->SetUpShelf();
        Control<QRadioButton>(QStringLiteral("RadioButtonList"))->click();
        QWidget* buttons = Control(QStringLiteral("ButtonGroupCollection"));
        // A collection button is taken by its position in the ButtonGroupCollection layout.
        auto* shown = c.shown < 0 ? Control<QPushButton>(QStringLiteral("ButtonGroupLibraryItems0"))
                                  : qobject_cast<QPushButton*>(buttons->layout()->itemAt(c.shown)->widget());
        shown->click();
        auto* list = Control<ShelfListView>(QStringLiteral("ListViewMyShelf"));
        ASSERT_EQ(list->topLevelItemCount(), c.listedBefore) << c.shown;
        // My Shelf holds s plus every n book returned by the earlier deletes, so it counts 1 +
        // deleted.
        ASSERT_EQ(Buttons()[0], "th:MyShelf (" + std::to_string(1 + deleted) + ")");

        area->SetPopupIndex(2);  // the right button went down on Novels
        area->PopupMenuCollectionPopup();
        // The delete goes through the popup's action, as a user's choice would.
        Control<QAction>(QStringLiteral("Delete1"))->trigger();
        ++deleted;
        // My Shelf's count rises by one at once, whichever view was showing.
        EXPECT_EQ(Buttons(),
                  (std::vector<std::string> {"th:MyShelf (" + std::to_string(1 + deleted) + ")", "Poems  (1)"}))
            << c.shown;
        // Only the My Shelf view gains a row (2 to 3); All Books already listed the book (3 to 3),
        // and Poems stays at 1.
        EXPECT_EQ(list->topLevelItemCount(), c.listedAfter) << c.shown;
    }
}

}  // namespace
}  // namespace quillby
