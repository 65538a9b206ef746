/*
 * Widget tests for the shelf controller on a ShelfFixture screen: the set-up sequence, the
 * context-menu state for each row, how clicks dispatch to download or open, collection moves
 * written to the database, store links, the delayed search, and the sort and view controls. Each
 * test seeds books, collections and settings, drives the controls found by object name, and then
 * checks the fixture's action log, the shown messages, the settings values and the database
 * fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include "app/shelf/ShelfListView.h"
#include "app/shelf/ShelfSearchBox.h"
#include "core/paths/DataFolders.h"
#include "tests/widget/app_shelf/ShelfFixture.h"

namespace quillby {
namespace {

using namespace test;
namespace fs = std::filesystem;

class ShelfControllerTest : public ShelfFixture {
protected:
    // Looks up a menu action on the screen by its object name.
    QAction* Item(const char* name) { return Control<QAction>(name); }
    // Formats the fixture clock's time as local yyyymmddhhmmss, the form of the stamp expected in
    // last_open_date; localtime_r is the POSIX re-entrant conversion.
    std::string LocalStamp()
    {
        const std::time_t t = std::chrono::system_clock::to_time_t(clock.now);
        std::tm local {};
        localtime_r(&t, &local);
        char text[32];
        // Fourteen digits plus the terminator fit easily in the 32-byte buffer.
        std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
        return text;
    }
};

// Set-up with the list view stored and a sort value out of range: the shelf keeps its sort and
// fills the list, in the set-up's order.
TEST_F(ShelfControllerTest, SetUpRunsItsStepsInOrder)
{
    AddBook("11", "b", "0");
    AddBook("12", "a", "0");
    {
        SqliteConnection db(path);
        // Only collection 7 belongs to "reader", and the move menu later lists Poems but not
        // Theirs, so set-up offers only the signed-in user's collections.
        db.Execute("INSERT INTO collections (collection_id, user_name, collection_name) VALUES (7, 'reader', 'Poems')");
        db.Execute("INSERT INTO collections (collection_id, user_name, collection_name) VALUES (8, 'other', 'Theirs')");
    }
    // "nuv view" 1 selects the list page, and sort value 7 has no ShelfSortKey, so the sort stays
    // at RecentActivity.
    settings.values = {{"nuv view", "1"}, {"nuv sort", "7"}};
    // The filter set here must be cleared by set-up, as the CollectionFilter check below shows.
    Shelf().Model().SetCollectionFilter(7);  // left over from the last user
    Shelf().SetUpShelf();

    EXPECT_EQ(screen->windowTitle(), "Quillby E-Library - Ann's shelf");
    // Exact order of the set-up steps; any reordering inside SetUpShelf fails this comparison.
    EXPECT_EQ(log.Actions(),
              (std::vector<std::string> {"SetUpCollections 1", "ResetWheel", "Library 0", "OfferArchiveToCloud"}));
    EXPECT_EQ(Control<QStackedWidget>("PageControlNuv")->currentIndex(), ShelfController::kListPage);
    EXPECT_TRUE(Control<QRadioButton>("RadioButtonList")->isChecked());
    EXPECT_EQ(Control<ShelfListView>("ListViewMyShelf")->topLevelItemCount(), 2);
    EXPECT_EQ(sort, SortFor(ShelfSortKey::RecentActivity));
    EXPECT_FALSE(Shelf().Model().CollectionFilter().has_value());
    EXPECT_TRUE(Shelf().Model().Ready());
    EXPECT_TRUE(global.LiteModeHintEnabled);
    // The delete request is cleared even when no file was named.
    EXPECT_EQ(settings.values["deleteThisFile"], "");

    QMenu* move = Control<QMenu>("MovetoCollection1");
    EXPECT_TRUE(move->isEnabled());
    ASSERT_EQ(move->actions().size(), 2);
    EXPECT_EQ(move->actions()[0]->text(), "My Shelf");
    EXPECT_EQ(move->actions()[1]->text(), "Poems");

    // Set-up creates one thumbnail folder per size, plus the resource and data folders.
    for (const char* size : {"tiny", "small", "middle", "large", "extra"})
        EXPECT_TRUE(fs::is_directory(GetThumbnailFolder() + size)) << size;
    EXPECT_TRUE(fs::is_directory(GetResourceFolder()));
    EXPECT_TRUE(fs::is_directory(GetDataRoot() + "/tomeva/nuvread"));
}

TEST_F(ShelfControllerTest, SetUpWithThumbnailsAndTheTitleSortBuildsTheCovers)
{
    // "nuv sort" 1 maps to Title and combo index 1; with no "nuv view" stored, set-up shows the
    // thumbnail page.
    settings.values = {{"nuv sort", "1"}};
    Shelf().SetUpShelf();
    EXPECT_EQ(sort, SortFor(ShelfSortKey::Title));
    EXPECT_EQ(Control<QComboBox>("ComboBoxSortShelf")->currentIndex(), 1);
    EXPECT_EQ(Control<QStackedWidget>("PageControlNuv")->currentIndex(), ShelfController::kThumbnailPage);
    EXPECT_TRUE(Control<QRadioButton>("RadioButtonThumbnail")->isChecked());
    EXPECT_EQ(log.Actions().back(), "OfferArchiveToCloud");
    // Built once, in the remembered order: every build loads the whole shelf.
    const std::vector<std::string> actions = log.Actions();
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "BuildShelfPages"), 1);
    // No collections: the move menu holds My Shelf alone, disabled.
    EXPECT_FALSE(Control<QMenu>("MovetoCollection1")->isEnabled());
    EXPECT_EQ(Control<QMenu>("MovetoCollection1")->actions().size(), 1);
}

// "deleteThisFile" removes only a pack inside the resource folder and is cleared either way.
TEST_F(ShelfControllerTest, SetUpDeletesOnlyADamagedPackInTheResourceFolder)
{
    // One pack sits under the resource folder, the other in a temporary folder outside it.
    const fs::path inside = fs::path(GetResourceFolder()) / "reader" / "11" / "book.nuv";
    const fs::path outside = MakeTempDir("outside") / "book.nuv";
    for (const fs::path& file : {inside, outside}) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "pack";
    }
    // The outside file is named first, so it must survive one set-up and the inside file must go
    // on the next; the setting is cleared after each run.
    for (const fs::path& file : {outside, inside}) {
        settings.values["deleteThisFile"] = file.string();
        Shelf().SetUpShelf();
        EXPECT_EQ(settings.values["deleteThisFile"], "");
    }
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(inside));
}

// Which book items the context menu offers, by the list row under the pointer.
TEST_F(ShelfControllerTest, MenuEnablesFollowTheBookUnderThePointer)
{
    AddBook("11", "a", "20240101000000");
    AddBook("12", "b", "0");
    AddBook("13", "c", "0", "", "NUV", "0", "1");
    downloads.queued = {"13"};
    // Sorted by title, rows 0, 1 and 2 are books 11, 12 and 13 (titles a, b and c).
    sort = SortFor(ShelfSortKey::Title);
    ShowListPage();
    struct Case {
        std::optional<int> row;
        bool open, download, cancel, move, buy;
        const char* downloadCaption;
    };
    // Row 0 has a download date, so Download reads ReDownload; row 1 has "0" and reads Download;
    // row 2 is queued, so only Cancel and Buy apply; with no row under the pointer, every book
    // item is off.
    const Case cases[] = {
        {0, true, true, false, true, false, "th:ReDownload"},
        {1, false, true, false, true, false, "th:Download"},
        {2, false, false, true, false, true, "th:Download"},
        {std::nullopt, false, false, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.value_or(-1));
        Shelf().PopupMenuMyShelfPopup(c.row);
        EXPECT_EQ(Item("Open1")->isEnabled(), c.open);
        EXPECT_EQ(Item("Download1")->isEnabled(), c.download);
        EXPECT_EQ(Item("CancelDownload1")->isEnabled(), c.cancel);
        EXPECT_EQ(Control<QMenu>("MovetoCollection1")->isEnabled(), c.move);
        EXPECT_EQ(Item("BuythisBook_MenuItem")->isVisible(), c.buy);
        EXPECT_TRUE(Item("ShareToFacebook_MenuItem")->isEnabled());
        EXPECT_EQ(Item("moveToCloudPopUpMenuMyShelfItem")->text(), "th:MoveToCloud");
        if (c.downloadCaption) {
            EXPECT_EQ(Item("Download1")->text(), c.downloadCaption);
        }
    }
    // Opening the menu must not pick a current book.
    EXPECT_EQ(Shelf().State().ShelfCurrentBookId, "");
}

// Download state first, then the files, then the type; the list and Open mark the book seen and
// stamp it after the screen opened.
TEST_F(ShelfControllerTest, ListClickAndOpenDispatchInOrder)
{
    AddBook("11", "a", "0");  // not downloaded
    AddBook("12", "b", "20240101000000");  // files missing
    AddBook("13", "c", "20240101000000", "", "NUV");
    AddBook("14", "d", "20240101000000", "", "nvbk");
    AddBook("15", "e", "0", "", "nvbk", "1");  // has_struct
    downloads.present = {"13", "14", "15"};
    sort = SortFor(ShelfSortKey::Title);
    ShowListPage();
    struct Case {
        int row;
        std::vector<std::string> actions;
        std::vector<std::string> messages;
        bool seen;
    };
    // Rows follow title order: book 11 (not downloaded) and book 12 (files missing) toggle their
    // download with their row index; books 13 and 14 open by type, NUV as PDF and nvbk as EPUB;
    // book 15 only shows a message.
    const Case cases[] = {
        {0, {"ToggleBookDownload 11 0"}, {}, false}, {1, {"ToggleBookDownload 12 1"}, {}, false},
        {2, {"OpenPdfBook 13 is_new=1"}, {}, true},  {3, {"OpenEpubBook 14 is_new=1"}, {}, true},
        {4, {}, {"Ready to Download"}, false},
    };
    ShelfListView* list = Control<ShelfListView>("ListViewMyShelf");
    screen->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        log.calls.clear();
        messages.shown.clear();
        // Clicks at the centre of the row's rectangle, so the view's own hit test picks the row.
        const QRect at = list->visualItemRect(list->topLevelItem(c.row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        EXPECT_EQ(log.Actions(), c.actions);
        EXPECT_EQ(messages.shown, c.messages);
        const std::string id = list->BookIdAt(c.row);
        // Only the books that opened get is_new and has_new_edition cleared and last_open_date set
        // to the clock's local time.
        EXPECT_EQ(Field(id, "is_new"), c.seen ? "0" : "1");
        EXPECT_EQ(Field(id, "has_new_edition"), c.seen ? "0" : "1");
        EXPECT_EQ(Field(id, "last_open_date"), c.seen ? LocalStamp() : "");
    }

    // Open on the menu: the same order, has_struct plays no part.
    log.calls.clear();
    // The menu leaves Open disabled for row 4, so it is enabled by hand to reach the dispatch; the
    // toggle passes row 4.
    Shelf().PopupMenuMyShelfPopup(4);
    Item("Open1")->setEnabled(true);
    Item("Open1")->trigger();
    EXPECT_EQ(log.Actions(), (std::vector<std::string> {"ToggleBookDownload 15 4"}));
    log.calls.clear();
    Shelf().PopupMenuMyShelfPopup(2);
    Item("Open1")->trigger();
    // is_new is 0 because the earlier click already marked book 13 as seen.
    EXPECT_EQ(log.Actions(), (std::vector<std::string> {"OpenPdfBook 13 is_new=0"}));
}

// From a cover a page-image book is marked seen before it opens and stamped by its screen later;
// a missing pack goes back to "0" and into the queue.
TEST_F(ShelfControllerTest, CoverClickMarksAPdfBookBeforeOpening)
{
    AddBook("13", "c", "20240101000000");
    AddBook("12", "b", "20240101000000");
    downloads.present = {"13"};
    // The 5 is passed through as the index, as the toggle for book 12 with 6 shows below.
    Shelf().CoverClick("13", 5);
    EXPECT_EQ(log.Actions(), (std::vector<std::string> {"OpenPdfBook 13 is_new=0"}));
    // The cover path leaves the stamp to the book's screen, so it is still empty here.
    EXPECT_EQ(Field("13", "last_open_date"), "");
    log.calls.clear();
    Shelf().CoverClick("12", 6);
    EXPECT_EQ(log.Actions(), (std::vector<std::string> {"ToggleBookDownload 12 6"}));
    // The dated download of book 12 is reset to "0" when its pack is missing.
    EXPECT_EQ(Field("12", "download_date"), "0");
}

// The collection id travels as a number in the item; it is written as an integer.
TEST_F(ShelfControllerTest, MoveToCollectionWritesTheTypedId)
{
    AddBook("11", "a", "0");
    AddBook("12", "b", "0");
    AddBook("13", "c", "0");
    {
        SqliteConnection db(path);
        db.Execute("INSERT INTO collections (collection_id, user_name, collection_name) VALUES (7, 'reader', 'Poems')");
    }
    Shelf().SetUpShelf();
    sort = SortFor(ShelfSortKey::Title);
    ShowListPage();
    Shelf().PopupMenuMyShelfPopup(0);
    // The move applies to the popup row 0 (book 11) and the selected row 2 (book 13); book 12
    // keeps 0.
    Shelf().Model().ToggleSelected(2);
    QMenu* move = Control<QMenu>("MovetoCollection1");
    move->actions()[1]->trigger();
    SqliteConnection db(path);
    // typeof reports SQLite's storage class, so "integer" proves the id was not bound as text.
    const auto rows = db.Query("SELECT book_id, collection_id, typeof(collection_id) FROM mybooks ORDER BY book_id");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (DbRow {"11", "7", "integer"}));
    EXPECT_EQ(rows[1], (DbRow {"12", "0", "integer"}));
    EXPECT_EQ(rows[2], (DbRow {"13", "7", "integer"}));
    // The selection is cleared after the move.
    EXPECT_FALSE(Shelf().Model().Selected()[2]);

    // The first action, My Shelf, writes collection 0, again as an integer.
    move->actions()[0]->trigger();  // My Shelf
    EXPECT_EQ(db.QueryValue("SELECT collection_id || typeof(collection_id) FROM mybooks WHERE book_id = '11'"),
              "0integer");
}

// The store links carry the book and the token as query values, encoded, on the deployment's host.
TEST_F(ShelfControllerTest, StoreLinksAreBuiltOnTheStoreHost)
{
    AddBook("11", "a", "0", "", "NUV", "0", "1");
    ShowListPage();
    Shelf().PopupMenuMyShelfPopup(0);
    Item("BuythisBook_MenuItem")->trigger();
    Item("AddReviewRating_MenuItem")->trigger();
    ASSERT_EQ(urls.opened.size(), 2u);
    for (const QUrl& url : urls.opened) {
        EXPECT_EQ(url.scheme(), "https");
        EXPECT_EQ(url.authority(), "store.test:8443");
        EXPECT_EQ(url.path(), "/elibraryforstudent/nuvsite.php");
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItemValue("book_id"), "11");
        // The fixture token holds "&", "=" and a space; decoding it back whole proves it was
        // percent-encoded as a single query value.
        EXPECT_EQ(query.queryItemValue("token", QUrl::FullyDecoded), "t&k=1 x");
    }
    EXPECT_EQ(QUrlQuery(urls.opened[0]).queryItemValue("action"), "MyCart");
    EXPECT_EQ(QUrlQuery(urls.opened[0]).queryItemValue("app_platform"), "WIN");
    EXPECT_TRUE(urls.opened[0].fragment().isEmpty());
    EXPECT_EQ(QUrlQuery(urls.opened[1]).queryItemValue("action"), "BookDetails");
    EXPECT_EQ(urls.opened[1].fragment(), "review");

    // A failed share ends in the error message, not a silent no-op.
    sharing.succeeds = false;
    Item("ShareToFacebook_MenuItem")->trigger();
    EXPECT_EQ(messages.shown,
              (std::vector<std::string> {"Something wrong with Facebook Sharing, please try again later."}));
}

// The search runs 2.2 s (11 ticks of 200 ms) after the last key; a key restarts the count.
TEST_F(ShelfControllerTest, SearchWaitsElevenTicksAfterTheLastKey)
{
    // After "AN" and then "N", only "anna karenina" contains "ann", so one row remains, which
    // implies a case-insensitive match.
    AddBook("11", "anna karenina", "0");
    AddBook("12", "war", "0");
    screen->show();
    Control<QRadioButton>("RadioButtonList")->setChecked(true);
    auto* box = Control<ShelfSearchBox>("EditSearchShelf");
    auto* timer = Control<QTimer>("TimerSearchShelf");
    // The box shows an italic placeholder until it is entered.
    EXPECT_EQ(box->text(), "Type to search books");
    EXPECT_TRUE(box->font().italic());
    box->EditSearchShelfEnter();
    EXPECT_EQ(box->text(), "");
    EXPECT_FALSE(box->font().italic());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), 200);

    QTest::keyClicks(box, "AN");
    EXPECT_TRUE(timer->isActive());
    log.calls.clear();
    // Calls the tick handler directly instead of waiting for real 200 ms intervals.
    auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i)
            box->TimerSearchShelfTimer();
    };
    ticks(10);
    EXPECT_TRUE(log.calls.empty());
    // Ten ticks have passed; the key resets the count, so ten more do nothing and the eleventh
    // runs the search.
    QTest::keyClicks(box, "N");  // a key restarts the count
    ticks(10);
    EXPECT_TRUE(log.calls.empty());
    ticks(1);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(log.Actions(), (std::vector<std::string> {"CollectionButton -1", "Library 0"}));
    EXPECT_TRUE(Shelf().Model().Searching());
    EXPECT_EQ(Control<ShelfListView>("ListViewMyShelf")->topLevelItemCount(), 1);

    // On My Cloud the search goes to the store's list of deleted books, escaped.
    log.calls.clear();
    // The "%" and the space reach the deleted-books request as %25 and %20.
    box->setText("50% off");
    Control<QStackedWidget>("PageControlNuv")->setCurrentIndex(ShelfController::kCloudPage);
    // Key-up restarts the count just as a typed key does.
    box->EditSearchShelfKeyUp();
    ticks(11);
    EXPECT_EQ(log.Actions(),
              (std::vector<std::string> {"CollectionButton -1", "Library 1", "LoadDeletedBooks 50%25%20off"}));

    box->clear();
    box->EditSearchShelfExit();
    EXPECT_EQ(box->text(), "Type to search books");
    EXPECT_TRUE(box->font().italic());
}

// The sort box acts on the user's choice only; code that sets it refreshes nothing.
TEST_F(ShelfControllerTest, SortComboActsOnActivatedAndTheMenuItemsSort)
{
    auto* combo = Control<QComboBox>("ComboBoxSortShelf");
    // setCurrentIndex does not emit activated, so the sort and the log stay untouched; emitting
    // activated below then sorts by Author and rebuilds.
    combo->setCurrentIndex(2);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(sort, SortFor(ShelfSortKey::RecentActivity));
    emit combo->activated(2);
    EXPECT_EQ(sort, SortFor(ShelfSortKey::Author));
    EXPECT_EQ(log.Actions(), (std::vector<std::string> {"BuildShelfPages"}));

    // Menu items listed in ShelfSortKey order; each one sets the sort and moves the combo to its
    // index.
    const char* items[] = {"RecentActivity1", "Title1", "Author1", "Publisher1", "Category1"};
    for (int i = 0; i < 5; ++i) {
        Item(items[i])->trigger();
        EXPECT_EQ(sort, SortFor(static_cast<ShelfSortKey>(i)));
        EXPECT_EQ(combo->currentIndex(), i);
    }
    // AddMenusTo must place Book1 ahead of the existing Account menu.
    QMenuBar bar;
    bar.addMenu(QStringLiteral("Account"));
    screen->AddMenusTo(&bar);
    EXPECT_EQ(bar.actions().first()->menu()->objectName(), "Book1");
}

// The view buttons record the choice; the radio buttons switch the page only from the other one.
TEST_F(ShelfControllerTest, ViewButtonsSwitchThePageAndStoreTheChoice)
{
    AddBook("11", "a", "0");
    // The list button stores "1" and fills the list; the thumbnail button stores "0" and rebuilds
    // the covers.
    Control<QAbstractButton>("ViewAsListBtn")->click();
    EXPECT_EQ(settings.values["nuv view"], "1");
    EXPECT_EQ(Control<QStackedWidget>("PageControlNuv")->currentIndex(), ShelfController::kListPage);
    EXPECT_EQ(Control<ShelfListView>("ListViewMyShelf")->topLevelItemCount(), 1);
    Control<QAbstractButton>("ViewAsThumbBtn")->click();
    EXPECT_EQ(settings.values["nuv view"], "0");
    EXPECT_EQ(Control<QStackedWidget>("PageControlNuv")->currentIndex(), ShelfController::kThumbnailPage);
    EXPECT_EQ(log.Actions().back(), "BuildShelfPages");
}

}  // namespace
}  // namespace quillby
