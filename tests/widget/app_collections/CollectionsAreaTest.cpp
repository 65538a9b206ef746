#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include <QAction>
#include <QGroupBox>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include "app/collections/CollectionsArea.h"
#include "app/collections/FormAddCollection.h"
#include "app/mainwindow/MainWindowState.h"
#include "app/shelf/ShelfScreen.h"
#include "app/shelf/ShelfSearchBox.h"
#include "core/db/SchemaUpgrade.h"
#include "core/state/Global.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/db/DbTestSupport.h"
#include "tests/widget/app_shelf/ShelfFakes.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

using test::CallLog;

// Answers the add and rename dialog with the names a test lines up; an empty answer is a cancel.
class ScriptedDialog : public IAddCollectionDialog {
public:
    std::deque<std::string> answers;
    std::vector<std::string> asked;  // caption: proposed text
    std::vector<bool> answerTaken;
    std::string AskName(const QString& caption, const QString& text,
                        std::function<bool(const std::string&)> taken) override
    {
        asked.push_back(caption.toStdString() + ": " + text.toStdString());
        std::string answer = answers.empty() ? std::string() : answers.front();
        if (!answers.empty())
            answers.pop_front();
        answerTaken.push_back(!answer.empty() && taken(answer));
        return answerTaken.back() ? std::string() : answer;
    }
};

class CollectionsAreaTest : public ::testing::Test {
protected:
    CallLog log;
    test::FakeLanguage language;
    test::FakeSettings settings;
    test::FakeMessages messages;
    test::RecordingUrls urls;
    test::FixedClock clock;
    TGlobal global;
    MainWindowState state;
    ShelfSort sort = SortFor(ShelfSortKey::RecentActivity);
    std::string path = (test::MakeTempDir("collectionsui") / "tomeva.dll").string();
    std::unique_ptr<LocalDatabase> database;
    test::RecordingCloud cloud {log};
    test::RecordingDownloads downloads {log};
    std::unique_ptr<test::RecordingReading> reading;
    test::RecordingCovers covers {log};
    test::RecordingSharing sharing {log};
    ScriptedDialog dialog;
    std::unique_ptr<ShelfScreen> screen;
    std::unique_ptr<CollectionsArea> area;

    void SetUp() override
    {
        test::CopyTemplate(path);
        UpgradeDatabase({path, test::TemplateDatabasePath().string(), {}});
        database = std::make_unique<LocalDatabase>(path);
        reading = std::make_unique<test::RecordingReading>(log, *database);
        global.CurrentUser = std::make_unique<TUser>();
        global.CurrentUser->UserName = "reader";
        screen = std::make_unique<ShelfScreen>(language, nullptr);
        screen->resize(1200, 800);
        area = std::make_unique<CollectionsArea>(CollectionsArea::Services {
            *database, global, language, messages, dialog, *screen, covers, state, [this] { log.Add("Sync"); },
            [this] { log.Add("ArmSyncTimer"); }, [this] { log.Add("MyCloud"); }, [] { return 1000; }});
        screen->Connect({*database, global, settings, language, messages, urls, clock, "store.test", sort, *area, cloud,
                         downloads, *reading, covers, sharing});
    }

    void AddBook(const std::string& id, long long collection, int active = 1)
    {
        database->Open().Execute(
            "INSERT INTO mybooks (user_name, book_id, book_name, collection_id, is_active) VALUES (?, ?, ?, ?, ?)",
            {"reader", id, "Book " + id, collection, active});
    }
    std::string Collection(const std::string& bookId)
    {
        return database->GetBookField("reader", "collection_id", bookId);
    }

    template <typename T = QWidget>
    T* Control(const QString& name)
    {
        T* control = screen->findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }
    // The texts of the collection buttons, in order.
    std::vector<std::string> Buttons()
    {
        std::vector<std::string> texts;
        QWidget* group = Control(QStringLiteral("ButtonGroupCollection"));
        for (int i = 0; group->layout()->itemAt(i); ++i)
            if (auto* button = qobject_cast<QPushButton*>(group->layout()->itemAt(i)->widget()))
                texts.push_back(button->text().toStdString());
        return texts;
    }
    // A menu's items as "caption|hint".
    std::vector<std::string> Items(const char* menu)
    {
        std::vector<std::string> items;
        for (QAction* item : Control<QMenu>(QString::fromLatin1(menu))->actions())
            items.push_back(item->text().toStdString() + "|" + item->statusTip().toStdString());
        return items;
    }
    void ShowPage(int page) { Control<QStackedWidget>(QStringLiteral("PageControlNuv"))->setCurrentIndex(page); }
    int Page() { return Control<QStackedWidget>(QStringLiteral("PageControlNuv"))->currentIndex(); }
    std::optional<long long> Filter() { return screen->Controller()->State().ShelfCollectionFilter; }
};

TEST_F(CollectionsAreaTest, ButtonsAndTheThreeMenusShowNamesVerbatimWithTheirHints)
{
    std::string thai;
    for (int i = 0; i < 100; ++i)
        thai += "กขค";
    const std::vector<std::string> names = {
        "a\"b", "R&D", "collection_name", "x\" OR \"1\"=\"1", "'; DROP TABLE mybooks; --", thai};
    std::vector<std::string> ids;
    for (const std::string& name : names)
        ids.push_back(database->InsertCollection("reader", name));
    AddBook("1", std::stoll(ids[1]));
    screen->SetUpShelf();

    std::vector<std::string> buttons = {"th:MyShelf (0)"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string shown = names[i] == "R&D" ? "R&&D" : names[i];
        buttons.push_back(shown + "  (" + (i == 1 ? "1" : "0") + ")");
        for (const char* menu : {"Collection1", "MovetoCollection1", "Collection2"}) {
            const std::vector<std::string> items = Items(menu);
            ASSERT_EQ(items.size(), names.size() + 1) << menu;
            const std::string prefix = std::string(menu) == "Collection2" ? "SubMainMenuCollection" : "SubMenu";
            EXPECT_EQ(items[0], "th:MyShelf|" + prefix + "0000");
            EXPECT_EQ(items[i + 1], shown + "|" + prefix + ids[i]) << menu;
        }
    }
    EXPECT_EQ(Buttons(), buttons);
    EXPECT_EQ(Control<QPushButton>(QStringLiteral("ButtonGroupLibraryItems0"))->text().toStdString(), "th:AllBook (1)");
}

TEST_F(CollectionsAreaTest, AddProposesTheFirstFreeNameAndCountsMovedBooks)
{
    database->InsertCollection("reader", "Collection 1");
    database->InsertCollection("reader", "Collection 3");
    AddBook("1", 0);
    screen->SetUpShelf();
    dialog.answers = {"Collection 1", "Novels"};
    area->ButtonAddCollectionClick();  // taken: the dialog refuses it, nothing changes
    EXPECT_EQ(Buttons().size(), 3u);
    area->ButtonAddCollectionClick();
    EXPECT_EQ(dialog.asked,
              (std::vector<std::string> {"Add new collection: Collection 2", "Add new collection: Collection 2"}));
    EXPECT_EQ(Buttons().back(), "Novels  (0)");
    EXPECT_EQ(Items("Collection2").back(),
              "Novels|SubMainMenuCollection" + database->GetCollectionId("reader", "Novels"));

    // The context menu moves the book into it; the captions follow.
    screen->Controller()->SetCurrentBook("1");
    ShowPage(0);
    screen->Controller()->MoveToCollectionItemClick(
        Control<QMenu>(QStringLiteral("MovetoCollection1"))->actions().back());
    EXPECT_EQ(Buttons(),
              (std::vector<std::string> {"th:MyShelf (0)", "Collection 1  (0)", "Collection 3  (0)", "Novels  (1)"}));
}

TEST_F(CollectionsAreaTest, TheFirstCollectionEnablesTheMenusAndTheGroupGrows)
{
    screen->SetUpShelf();
    for (const char* menu : {"Collection1", "MovetoCollection1", "Collection2"})
        EXPECT_FALSE(Control<QMenu>(QString::fromLatin1(menu))->isEnabled()) << menu;
    const int before = Control<QGroupBox>(QStringLiteral("GroupBoxCollection"))->height();
    dialog.answers = {"Novels"};
    area->ButtonAddCollectionClick();
    for (const char* menu : {"Collection1", "MovetoCollection1", "Collection2"})
        EXPECT_TRUE(Control<QMenu>(QString::fromLatin1(menu))->isEnabled()) << menu;
    EXPECT_EQ(Control<QGroupBox>(QStringLiteral("GroupBoxCollection"))->height(), before + 39);
}

TEST_F(CollectionsAreaTest, MyShelfCanBeNeitherRenamedNorDeleted)
{
    database->InsertCollection("reader", "Novels");
    screen->SetUpShelf();
    QAction* rename = Control<QAction>(QStringLiteral("Rename1"));
    QAction* remove = Control<QAction>(QStringLiteral("Delete1"));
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
    const auto before = std::tuple {Buttons(), Items("Collection1"), Items("MovetoCollection1"), Items("Collection2")};
    area->SetPopupIndex(1);
    dialog.answers = {"", "Novels", "Poems"};  // cancel, the unchanged name, a taken name
    for (int i = 0; i < 3; ++i)
        area->Rename1Click();
    EXPECT_EQ(dialog.answerTaken, (std::vector<bool> {false, true, true}));
    EXPECT_EQ(before, std::tuple(Buttons(), Items("Collection1"), Items("MovetoCollection1"), Items("Collection2")));

    dialog.answers = {"R&D"};
    area->Rename1Click();
    EXPECT_EQ(dialog.asked.back(), "Rename collection: Novels");
    EXPECT_EQ(Buttons()[1], "R&&D  (0)");
    for (const char* menu : {"Collection1", "MovetoCollection1", "Collection2"})
        EXPECT_EQ(Items(menu)[1].substr(0, 5), "R&&D|") << menu;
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
    area->ComboBoxCollectionChange(1);
    ASSERT_EQ(Filter(), std::stoll(novels));

    messages.confirm = false;
    area->SetPopupIndex(1);
    area->Delete1Click();
    EXPECT_EQ(messages.shown.back(), "Do you want to DELETE collection : Novels");
    EXPECT_EQ(Buttons().size(), 3u);
    EXPECT_EQ(Collection("1"), novels);

    messages.confirm = true;
    area->Delete1Click();
    EXPECT_EQ(Buttons(), (std::vector<std::string> {"th:MyShelf (1)", "Poems  (1)"}));
    for (const char* menu : {"Collection1", "MovetoCollection1", "Collection2"})
        EXPECT_EQ(Items(menu).size(), 2u) << menu;
    EXPECT_EQ(Collection("1"), "0");
    EXPECT_EQ(Collection("2"), poems);
    EXPECT_EQ(Filter(), 0);
    EXPECT_EQ(area->SelectedCollection(), 0);
}

TEST_F(CollectionsAreaTest, LeavingMyCloudSynchronisesInTheOrderEachButtonNeeds)
{
    database->InsertCollection("reader", "Novels");
    screen->SetUpShelf();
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
    for (const auto& c : kCases) {
        ShowPage(7);
        state.IsOnline = c.online;
        log.calls.clear();
        c.click();
        EXPECT_EQ(log.Actions(), c.calls);
        EXPECT_EQ(Page(), 0);
    }
}

TEST_F(CollectionsAreaTest, TheLibraryButtonCountsASearchOnTheShelfPages)
{
    AddBook("1", 0);
    AddBook("2", 0);
    screen->SetUpShelf();
    screen->Controller()->State().ShelfBookIds = {"2"};
    auto* search = screen->findChild<ShelfSearchBox*>();
    search->setText(QStringLiteral("Book 2"));
    area->UpdateShelfCaptions();
    QPushButton* library = Control<QPushButton>(QStringLiteral("ButtonGroupLibraryItems0"));
    EXPECT_EQ(library->text().toStdString(), "th:SearchResult (1)");
    ShowPage(7);
    search->setText(QStringLiteral("Book"));
    area->UpdateShelfCaptions();
    EXPECT_EQ(library->text().toStdString(), "th:SearchResult (1)");
    search->clear();
    area->UpdateShelfCaptions();
    EXPECT_EQ(library->text().toStdString(), "th:AllBook (2)");
}

}  // namespace
}  // namespace quillby
