/*
 * Checks the caption table (MainCaptionRows) against a whole TFormMain that reads the program's
 * shipped language files. Each row's control, found by object name, must show its file word, both
 * when the window is set up and after the Language menu switches to the other language. The suite
 * runs for index 0 and 1. Further cases check that a missing word gives an empty caption, that one
 * word can feed several controls, and that ApplyShelfCaptions sets the shelf's edit buttons and
 * sort list.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>

#include "app/mainwindow/FormMain.h"
#include "app/mainwindow/MainLanguage.h"
#include "tests/support/FakeConnectivity.h"
#include "tests/widget/app_mainwindow/ShippedLanguage.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

using namespace test;

// Menus and actions are tested before widgets, and QGroupBox before QAbstractButton. The
// placeholder never equals a non-empty expected caption, so an unhandled control type fails
// visibly.
QString CaptionOf(QObject* control)
{
    if (auto* menu = qobject_cast<QMenu*>(control))
        return menu->title();
    if (auto* action = qobject_cast<QAction*>(control))
        return action->text();
    if (auto* box = qobject_cast<QGroupBox*>(control))
        return box->title();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    return QStringLiteral("<no caption>");
}

class MainLanguageTest : public ::testing::Test {
protected:
    ShippedLanguage language;
    FakeSettings settings;
    FakeUserRow users;
    FakeMessages messages;
    test::FakeConnectivity connectivity;
    TGlobal global;
    std::unique_ptr<TFormMain> form =
        std::make_unique<TFormMain>(TFormMain::Services {language, settings, users, messages, connectivity}, global);
};

// The parameter is the language index: 0 reads Thai.lng and 1 reads English.lng.
class MainLanguageRows : public MainLanguageTest, public ::testing::WithParamInterface<int> { };

// Every row of the table reaches its control in both languages, from the files the program ships:
// when the window shows, and again when the Language menu switches to the other language.
TEST_P(MainLanguageRows, EveryRowReachesItsControl)
{
    // A missing language file fails here once, instead of failing on every row.
    ASSERT_TRUE(ShippedLanguage::File(GetParam()).IsLoaded());
    // Made by areas not joined to this window here (My Book's Collection submenu is the collections').
    const std::set<std::string_view> elsewhere = {"Collection2"};
    auto expectEveryRow = [&] {
        for (const CaptionRow& row : MainCaptionRows()) {
            SCOPED_TRACE(std::string(row.control));
            QObject* control = form->findChild<QObject*>(QString::fromLatin1(row.control.data(), row.control.size()));
            // A row listed as built elsewhere must not be found. If it is found, the list is out
            // of date and the test says so.
            if (elsewhere.count(row.control)) {
                EXPECT_EQ(control, nullptr) << "built now: take it off the list";
                continue;
            }
            ASSERT_NE(control, nullptr);
            // Requiring a non-empty expected caption stops an absent word from matching an empty
            // caption.
            const std::string expected = language.Caption(std::string(row.word));
            EXPECT_FALSE(expected.empty());
            EXPECT_EQ(CaptionOf(control).toStdString(), expected);
        }
    };
    // The index is set first because SettingLanguage reads it to apply the captions.
    language.index = GetParam();
    form->SettingLanguage();
    {
        SCOPED_TRACE("shown");
        expectEveryRow();
    }

    // 0 becomes 1 and 1 becomes 0, so the other language's menu item is triggered.
    const int other = 1 - GetParam();
    auto* item =
        form->findChild<QAction*>(other == 1 ? QStringLiteral("EnglishLanguage") : QStringLiteral("ThaiLanguage"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The item must switch the index itself before the rows are checked again.
    ASSERT_EQ(language.index, other);
    {
        SCOPED_TRACE("switched");
        expectEveryRow();
    }
}

INSTANTIATE_TEST_SUITE_P(ThaiAndEnglish, MainLanguageRows, ::testing::Values(0, 1));

TEST_F(MainLanguageTest, MissingKeyGivesAnEmptyCaptionAndOneKeyFeedsSeveralControls)
{
    language.index = 1;
    // "About" reads as absent from the file, so About1 must end up with empty text.
    language.missing = {"About"};
    form->SettingLanguage();
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("About1"))->text(), "");
    // The same ZoomIn word captions both the PDF view item Z1 and the EPUB view item Zoomin2.
    const QString zoomIn = QString::fromStdString(language.Caption("ZoomIn"));
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("Z1"))->text(), zoomIn);
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("Zoomin2"))->text(), zoomIn);
}

// The rows that are more than a copy, on the shelf's controls alone.
class ShelfCaptionsTest : public ::testing::Test {
protected:
    FakeLanguage language;
    QWidget window;
    QPushButton* edit = Button(&window, "ButtonShelfEdit");
    QPushButton* selectAll = Button(&window, "ButtonShelfSelectAll");
    // Five placeholder items let the test see that refilling keeps the count and replaces each
    // text.
    QComboBox* sort = new QComboBox(&window);

    void SetUp() override
    {
        sort->setObjectName(QStringLiteral("ComboBoxSortShelf"));
        sort->addItems({"a", "b", "c", "d", "e"});
    }
    ShelfCaptionControls Controls() { return {.edit = edit, .selectAll = selectAll, .sortBox = sort}; }
    static QPushButton* Button(QWidget* parent, const char* name)
    {
        auto* button = new QPushButton(parent);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    }
};

TEST_F(ShelfCaptionsTest, EditButtonsFollowTheShelfAndTheSortItemStaysSelected)
{
    // As the expected texts show, the state's first flag turns Edit into Done and its second turns
    // SelectAll into DeSelect. The third value is the sort index, which must stay selected.
    struct Case {
        ShelfCaptionState state;
        const char* edit;
        const char* selectAll;
    };
    const Case cases[] = {
        {{false, false, 0}, "en:Edit", "en:SelectAll"},
        {{true, false, 3}, "en:Done", "en:SelectAll"},
        {{true, true, 1}, "en:Done", "en:DeSelect"},
    };
    // With index 1, FakeLanguage returns "en:" followed by the word, which is why every expected
    // text has that prefix.
    language.index = 1;
    int changes = 0;
    // Counts index changes so the test can require the refill and reselect to emit none.
    QObject::connect(sort, &QComboBox::currentIndexChanged, [&changes] { ++changes; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit + std::string(" ") + c.selectAll);
        ApplyShelfCaptions(Controls(), language, c.state);
        EXPECT_EQ(edit->text(), c.edit);
        EXPECT_EQ(selectAll->text(), c.selectAll);
        ASSERT_EQ(sort->count(), 5);
        EXPECT_EQ(sort->itemText(0), "en:SortRecent");
        EXPECT_EQ(sort->itemText(4), "en:SortCat");
        EXPECT_EQ(sort->currentIndex(), c.state.sortIndex);
    }
    EXPECT_EQ(changes, 0) << "refilling the sort box is not a sort command";
}

}  // namespace
}  // namespace quillby
