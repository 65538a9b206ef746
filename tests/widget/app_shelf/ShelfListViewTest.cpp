#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "app/shelf/ShelfListView.h"
#include "app/widgets/Text.h"
#include "tests/widget/app_shelf/ShelfFixture.h"

namespace quillby {
namespace {

using namespace test;

class ShelfListViewTest : public ShelfFixture {
protected:
    ShelfListView* List() { return Control<ShelfListView>("ListViewMyShelf"); }
    QStringList Row(int row)
    {
        QStringList texts;
        for (int column = 0; column < 6; ++column)
            texts << List()->topLevelItem(row)->text(column);
        return texts;
    }
    QColor Background(int row, int column) { return List()->topLevelItem(row)->background(column).color(); }
};

TEST_F(ShelfListViewTest, RowsShowTheirTextsAndStatusColoursInTheSortOrder)
{
    AddBook("11", "Beta", "0", "20240305091500");
    AddBook("12", "alpha", "20240101000000", "20231224183000");
    AddBook("13", "Gamma", "0");  // never opened
    downloads.queued = {"13"};
    sort = SortFor(ShelfSortKey::Title);
    ShowListPage();

    ShelfListView* list = List();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    QStringList headers;
    for (int column = 0; column < list->columnCount(); ++column)
        headers << list->headerItem()->text(column);
    EXPECT_EQ(headers, (QStringList {"Title", "Author", "Publisher", "Category", "Modified date", "Status"}));
    EXPECT_EQ(list->font().pixelSize(), 16);
    EXPECT_EQ(list->font().family(), "Segoe UI");
    EXPECT_GT(list->font().families().size(), 1);  // a Thai face behind it

    // The list sorts by the column itself (capitals first), not by its lower-case form.
    EXPECT_EQ(Row(0),
              (QStringList {"Beta", "Author Beta", "Pub Beta", "Cat Beta", "05/03/2024 09:15", "Ready to download"}));
    EXPECT_EQ(Row(1),
              (QStringList {"Gamma", "Author Gamma", "Pub Gamma", "Cat Gamma", "// :", "Waitting for download"}));
    EXPECT_EQ(Row(2),
              (QStringList {"alpha", "Author alpha", "Pub alpha", "Cat alpha", "24/12/2023 18:30", "Ready to read"}));
    for (int column : {0, 5}) {
        EXPECT_EQ(Background(0, column), QColor(0xC0, 0xC0, 0xC0));
        EXPECT_EQ(Background(1, column), QColor(0xD7, 0xE4, 0xF2));
        EXPECT_EQ(Background(2, column), list->palette().color(QPalette::Base));
    }
    EXPECT_EQ(Shelf().Model().BookIds(), (std::vector<std::string> {"11", "13", "12"}));
    EXPECT_EQ(Shelf().Model().ShownCount(), 3);

    // The row's colour follows its status through a download, not only at the next fill: while
    // it runs (a queued book's colour), when it ends, and when the book is queued again.
    const QColor window = list->palette().color(QPalette::Base);
    struct Step {
        const char* name;
        std::function<void()> change;
        const char* status;
        QColor colour;
    };
    const Step steps[] = {
        {"runs", [&] { Shelf().ShowListDownloadProgress("13", 42); }, "Downloading (42%)", QColor(0xD7, 0xE4, 0xF2)},
        {"ends",
         [&] {
             SqliteConnection(path).Execute("UPDATE mybooks SET download_date = '20240601000000' WHERE book_id = '13'");
             downloads.queued.clear();
             EXPECT_EQ(Shelf().ShowDownloadState("13"), "20240601000000");
         },
         "Ready to read", window},
        {"queued again",
         [&] {
             SqliteConnection(path).Execute("UPDATE mybooks SET download_date = '0' WHERE book_id = '13'");
             downloads.queued = {"13"};
             Shelf().ShowDownloadState("13");
         },
         "Waitting for download", QColor(0xD7, 0xE4, 0xF2)},
        {"cancelled",
         [&] {
             downloads.queued.clear();
             Shelf().ShowDownloadState("13");
         },
         "Ready to download", QColor(0xC0, 0xC0, 0xC0)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(list->StatusOf(1), step.status);
        for (int column : {0, 5})
            EXPECT_EQ(Background(1, column), step.colour);
        EXPECT_EQ(list->StatusOf(0), "Ready to download");  // the other rows stay as they were
        EXPECT_EQ(Background(0, 0), QColor(0xC0, 0xC0, 0xC0));
    }
}

// The header asks for the sort by its column; Qt's own sorting never reorders the rows.
TEST_F(ShelfListViewTest, HeaderClicksSortThroughTheShelfSort)
{
    AddBook("11", "b", "0", "20240101000000");
    AddBook("12", "a", "0", "20240202000000");
    ShowListPage();
    struct Case {
        int column;
        ShelfSort sort;
        int comboItem;
        const char* firstBook;
    };
    const Case cases[] = {
        {0, {ShelfSortKey::Title, false}, 1, "12"},
        {1, {ShelfSortKey::Author, false}, 2, "12"},
        {2, {ShelfSortKey::Publisher, false}, 3, "12"},
        {3, {ShelfSortKey::Category, false}, 4, "12"},
        {4, {ShelfSortKey::RecentActivity, true}, 0, "12"},
        {5, {ShelfSortKey::RecentActivity, true}, 0, "12"},  // Status keeps the last sort
    };
    auto* combo = Control<QComboBox>("ComboBoxSortShelf");
    sort = SortFor(ShelfSortKey::Title);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        if (c.column == 4)
            sort = SortFor(ShelfSortKey::Author);
        emit List()->header()->sectionClicked(c.column);
        if (c.column != 5) {
            EXPECT_EQ(sort, c.sort);
            EXPECT_EQ(combo->currentIndex(), c.comboItem);
        }
        EXPECT_EQ(List()->BookIdAt(0), c.firstBook);
    }
    EXPECT_FALSE(List()->isSortingEnabled());
    // Status: the Recent Activity sort of the column before stays.
    EXPECT_EQ(sort, SortFor(ShelfSortKey::RecentActivity));
}

// Edit works in the list as on the covers: a click on a row ticks it instead of opening the book,
// a queued book cannot be ticked, and every fill leaves edit mode and enables Edit exactly when it
// lists a book.
TEST_F(ShelfListViewTest, EditModePicksRowsAndEachFillDecidesEdit)
{
    AddBook("11", "a", "20240101000000");
    AddBook("12", "b", "0");
    downloads.queued = {"12"};
    sort = SortFor(ShelfSortKey::Title);
    auto* edit = Control<QPushButton>("ButtonShelfEdit");
    EXPECT_FALSE(edit->isEnabled());  // no shelf was built yet
    ShowListPage();
    screen->show();
    ASSERT_TRUE(edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(edit->text(), "th:Done");
    for (const char* button : {"ButtonShelfSelectAll", "ButtonToArchive", "moveToCloudGroupBoxBtn"})
        EXPECT_TRUE(Control<QPushButton>(button)->isEnabled()) << button;

    ShelfListView* list = List();
    const auto clickRow = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
    };
    log.calls.clear();
    clickRow(0);
    clickRow(1);  // queued
    for (const std::string& call : log.calls)  // nothing opened or queued
        EXPECT_TRUE(call.rfind("Toggle", 0) != 0 && call.rfind("Open", 0) != 0) << call;
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(Shelf().Model().Selected(), (std::vector<bool> {true, false}));

    Shelf().FillShelfList();
    EXPECT_FALSE(Shelf().State().EditMode);
    EXPECT_EQ(edit->text(), "th:Edit");
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(list->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
    EXPECT_FALSE(Control<QPushButton>("ButtonShelfSelectAll")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>("moveToCloudGroupBoxBtn")->isEnabled());

    SqliteConnection(path).Execute("DELETE FROM mybooks");
    Shelf().FillShelfList();
    EXPECT_FALSE(edit->isEnabled());
}

// A store title of megabytes, with markup in it, is kept whole but shown as a bounded line of its
// own characters: the same cut as of the whole text, though the list reads only the head of it.
TEST_F(ShelfListViewTest, LongAndMarkedUpTitlesShowBoundedAndAsWritten)
{
    std::string thai, emoji;
    for (int i = 0; i < 300; ++i) {
        thai += "\u0E01";  // 3 bytes, one UTF-16 unit
        emoji += "\U0001F4DA";  // 4 bytes, two UTF-16 units
    }
    const std::string titles[] = {"<b>Bold</b> " + std::string(10 << 20, 'T'),
                                  std::string(256, 'a'),
                                  std::string(257, 'b'),
                                  thai,
                                  "x" + emoji,
                                  emoji};
    for (const std::string& title : titles) {
        SCOPED_TRACE(title.substr(0, 20) + "... of " + std::to_string(title.size()) + " bytes");
        SqliteConnection(path).Execute("DELETE FROM mybooks");
        AddBook("11", title, "0");
        ShowListPage();

        ASSERT_EQ(List()->topLevelItemCount(), 1);
        const QString shown = Row(0)[0];
        EXPECT_LE(shown.size(), 256);
        EXPECT_EQ(shown, Shown(QString::fromStdString(title)));
        EXPECT_EQ(Row(0)[1], Shown(QString::fromStdString("Author " + title)));
        EXPECT_EQ(Field("11", "book_name"), title);
    }
    EXPECT_TRUE(Row(0)[0].endsWith(QChar(0x2026)));
    const QString marked = Shown(QString::fromStdString(titles[0]));
    EXPECT_TRUE(marked.startsWith(QStringLiteral("<b>Bold</b> TTT")));
}

// On the screen the header is laid out for its captions (every caption fits its column) and the
// rows are as high as the list's face needs.
TEST_F(ShelfListViewTest, OnTheScreenHeaderAndRowsFitTheirTexts)
{
    AddBook("11", "ภาษาไทย Thai title", "0");
    ShowListPage();
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));

    ShelfListView* list = List();
    QHeaderView* header = list->header();
    const QFontMetrics captions(header->font());
    EXPECT_GE(header->height(), captions.height());
    EXPECT_EQ(header->height(), header->sizeHint().height());
    EXPECT_EQ(list->viewport()->y(), header->height());  // the rows start below the header
    // The columns fit their captions once the header has sized them to their contents.
    for (int column = 0; column < list->columnCount(); ++column) {
        SCOPED_TRACE(column);
        const QString caption = list->headerItem()->text(column);
        QTRY_VERIFY(header->sectionSize(column) >= captions.horizontalAdvance(caption));
    }
    EXPECT_GE(list->visualItemRect(list->topLevelItem(0)).height(), QFontMetrics(list->font()).height());
}

}  // namespace
}  // namespace quillby
