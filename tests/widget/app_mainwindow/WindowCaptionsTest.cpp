#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

#include "app/collections/FormAddCollection.h"
#include "app/mainwindow/FormMain.h"
#include "app/startup/MainAreas.h"
#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "core/state/Global.h"
#include "core/tasks/TaskPool.h"
#include "core/ws/DeployedStoreClient.h"
#include "tests/support/FakeConnectivity.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/db/DbTestSupport.h"
#include "tests/widget/app_mainwindow/ShippedLanguage.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

using namespace test;

class NoNewCollection : public IAddCollectionDialog {
public:
    std::string AskName(const QString&, const QString&, std::function<bool(const std::string&)>) override { return {}; }
};

// The main menu as a user meets it, menu by menu and item by item: the control's name, the
// language file's word for its caption (empty: the item keeps its own text), whether it is hidden,
// and a submenu's items.
struct MenuRow {
    const char* name;
    const char* word;
    bool hidden = false;
    std::vector<MenuRow> items = {};
};

const MenuRow kAccount {"Setting1",
                        "Account",
                        false,
                        {{"MySubscliption1", "MySub"},
                         {"MyPrivilage1", "Privilege", true},
                         {"EditProfile1", "EditProfile"},
                         {"ChangePassword1", "ChangePass"},
                         {"fbconnect_menuitem", "ConnectFB"},
                         {"Logout1", "Logout"}}};
const MenuRow kMyBook {"Book1",
                       "MyBook",
                       false,
                       {{"MyShelf2", "AllBook", true},
                        {"Sortby1",
                         "SortBook",
                         false,
                         {{"RecentActivity1", "SortRecent"},
                          {"Title1", "SortTitle"},
                          {"Author1", "SortAuthor"},
                          {"Publisher1", "SortPub"},
                          {"Category1", "SortCat"}}},
                        {"Collection2", "Collections"},
                        {"Sync1", "SyncBook"}}};
const MenuRow kPdfView {"View1",
                        "View",
                        false,
                        {{"Z1", "ZoomIn"},
                         {"Zoomout1", "ZoomOut"},
                         {"Fittowidth1", "FitWidth"},
                         {"Fittoheight1", "FitHeight"},
                         {"Singlepage1", "SingleP"},
                         {"Twopage1", "DoubleP"},
                         {"Daymode1", "DayMode"},
                         {"Nightmode1", "NightMode"},
                         {"Sepiamode1", "SepiaMode"}}};
const MenuRow kEpubView {"EpubView",
                         "View",
                         false,
                         {{"FullscreenF111", "FullScreen"},
                          {"Zoomin2", "ZoomIn"},
                          {"Zoomout3", "ZoomOut"},
                          {"PreviousChapterKeyLeft1", "PreviousChapter"},
                          {"NextChapterKeyright2", "NextChapter"},
                          {"DaymodeD2", "DayMode"},
                          {"NightMode2", "NightMode"},
                          {"SepiaMode2", "SepiaMode"},
                          {"Contenttable1", "TOC"}}};
const MenuRow kSettings {
    "Settings1", "Settings", false, {{"liteModeMenuItem", "LiteMode"}, {"syncLastReadMenuItem", "SyncLastRead"}}};
const MenuRow kLanguage {"LanguageMenu", "", false, {{"ThaiLanguage", ""}, {"EnglishLanguage", ""}}};
const MenuRow kHelp {"Help1",
                     "Help",
                     false,
                     {{"Contact1", "ContactUs"},
                      {"Remotesupport1", "RemoteSupport"},
                      {"visitFacebookpage1", "FBPage"},
                      {"visitStoresite1", ""},
                      {"About1", "About"},
                      {"Update1", "CheckUpdate"}}};

// The rows of the caption table on the shelf's own controls and on the pop-up menus.
struct ControlRow {
    const char* name;
    const char* word;
};
const ControlRow kShelfControls[] = {
    {"GroupBoxEdit", "EditBook"},
    {"ButtonShelfEdit", "Edit"},
    {"ButtonShelfSelectAll", "SelectAll"},
    {"ButtonToArchive", "MoveTo"},
    {"moveToCloudGroupBoxBtn", "MoveToCloud"},
    {"GroupBoxView", "ViewBy"},
    {"GroupBox1", "Library"},
    {"GroupBoxCollection", "Collection"},
    {"LabelAdd", "Add"},
    {"ButtonSync", "Sync"},
    {"ButtonWebsite", "ELibrary"},
};
const ControlRow kPopupItems[] = {
    {"moveToCloudPopUpMenuMyShelfItem", "MoveToCloud"},
    {"Open1", "Open"},
    {"Download1", "Download"},
    {"CancelDownload1", "CancelDownload"},
    {"MovetoCollection1", "MoveToCollection"},
    {"ShareToFacebook_MenuItem", "ShareFB"},
    {"AddReviewRating_MenuItem", "AddReview"},
    {"BuythisBook_MenuItem", "BuyThis"},
    {"NextChapterKeyright1", "NextChapter"},
};

// The name a menu bar entry or menu item goes by: a submenu's own name, else the item's.
QString NameOf(const QAction* action)
{
    return action->menu() ? action->menu()->objectName() : action->objectName();
}

// The whole main window as the program joins it: the shelf with its database, the collections and
// My Cloud, in the shipped languages; one user with one collection.
class WindowCaptionsTest : public ::testing::Test {
protected:
    ShippedLanguage language;
    FakeSettings settings;
    FakeUserRow users;
    FakeMessages messages;
    test::FakeConnectivity connectivity;
    NoNewCollection dialog;
    TGlobal global;
    TaskPool pool {4};
    DeployedStoreClient store {global};
    std::string path = (MakeTempDir("captions") / "tomeva.dll").string();
    std::unique_ptr<TFormMain> form;
    std::unique_ptr<MainAreas> areas;

    void SetUp() override
    {
        CopyTemplate(path);
        UpgradeDatabase({path, TemplateDatabasePath().string(), {}});
        LocalDatabase(path).InsertCollection("reader", "Novels");
        global.CurrentUser = std::make_unique<TUser>();
        global.CurrentUser->UserName = "reader";
        ASSERT_TRUE(ShippedLanguage::File(0).IsLoaded() && ShippedLanguage::File(1).IsLoaded());
        form = std::make_unique<TFormMain>(TFormMain::Services {language, settings, users, messages, connectivity},
                                           global);
        areas = std::make_unique<MainAreas>(
            *form, MainAreas::Services {language, settings, users, messages, connectivity, global, pool, store, path});
        areas->AttachTransfers();
        areas->AttachShelf();
        areas->AttachCollections(dialog);
        areas->AttachCloud(nullptr);
        areas->Wire();
        form->SetUpShelf();
        // The window stays at the size given here: the start-up's maximising is not under test.
        form->findChild<QTimer*>(QStringLiteral("TimerRestoreWindow"))->stop();
        form->resize(1240, 745);
        form->show();
    }
    void TearDown() override
    {
        areas.reset();
        form.reset();
    }

    std::string Caption(const char* word) { return language.Caption(word); }

    // The menus the menu bar shows, in order.
    std::vector<QAction*> VisibleMenus()
    {
        std::vector<QAction*> shown;
        for (QAction* entry : form->menuBar()->actions())
            if (entry->isVisible())
                shown.push_back(entry);
        return shown;
    }

    // A menu's items against their rows: the same items in the same order, hidden where the row
    // says so, each with its caption in the language in use.
    void ExpectItems(const QMenu& menu, const std::vector<MenuRow>& rows)
    {
        const QList<QAction*> items = menu.actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(rows.size())) << menu.objectName().toStdString();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const MenuRow& row = rows[i];
            QAction* item = items[static_cast<qsizetype>(i)];
            SCOPED_TRACE(row.name);
            EXPECT_EQ(NameOf(item).toStdString(), row.name);
            EXPECT_EQ(item->isVisible(), !row.hidden);
            if (*row.word)
                EXPECT_EQ(item->text().toStdString(), Caption(row.word));
            else
                EXPECT_FALSE(item->text().isEmpty());
            if (!row.items.empty()) {
                ASSERT_NE(item->menu(), nullptr);
                ExpectItems(*item->menu(), row.items);
            }
        }
    }

    // The menu bar of one screen, as a user reads it from left to right.
    void ExpectMenuBar(TFormMain::Screen screen, const std::vector<const MenuRow*>& menus)
    {
        form->ShowScreen(screen);
        const std::vector<QAction*> shown = VisibleMenus();
        ASSERT_EQ(shown.size(), menus.size());
        for (std::size_t i = 0; i < menus.size(); ++i) {
            const MenuRow& row = *menus[i];
            SCOPED_TRACE(row.name);
            EXPECT_EQ(NameOf(shown[i]).toStdString(), row.name);
            EXPECT_EQ(shown[i]->text().toStdString(), *row.word ? Caption(row.word) : "Language");
            ASSERT_NE(shown[i]->menu(), nullptr);
            ExpectItems(*shown[i]->menu(), row.items);
        }
    }

    // The one control of the window that carries `name`: a second of the same name fails.
    template <typename T>
    T* OnlyOne(const char* name)
    {
        const QList<QObject*> named = form->findChildren<QObject*>(QString::fromLatin1(name));
        EXPECT_EQ(named.size(), 1) << name << " names " << named.size() << " controls";
        return named.isEmpty() ? nullptr : qobject_cast<T*>(named.first());
    }

    // The buttons of a button column as they stand on screen, top to bottom.
    std::vector<QPushButton*> Column(const char* name)
    {
        std::vector<QPushButton*> buttons;
        if (auto* column = OnlyOne<QWidget>(name))
            for (QPushButton* button : column->findChildren<QPushButton*>())
                if (button->isVisibleTo(form.get()))
                    buttons.push_back(button);
        std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        return buttons;
    }

    void ExpectEveryCaption()
    {
        {
            SCOPED_TRACE("shelf");
            ExpectMenuBar(TFormMain::Screen::Shelf, {&kAccount, &kMyBook, &kSettings, &kLanguage, &kHelp});
        }
        {
            SCOPED_TRACE("page-image screen");
            ExpectMenuBar(TFormMain::Screen::Pdf, {&kAccount, &kPdfView, &kSettings, &kLanguage, &kHelp});
        }
        {
            SCOPED_TRACE("EPUB screen");
            ExpectMenuBar(TFormMain::Screen::Epub, {&kAccount, &kEpubView, &kSettings, &kLanguage, &kHelp});
        }
        form->ShowScreen(TFormMain::Screen::Shelf);

        for (const ControlRow& row : kShelfControls) {
            SCOPED_TRACE(row.name);
            QWidget* control = OnlyOne<QWidget>(row.name);
            ASSERT_NE(control, nullptr);
            QString shown;
            if (auto* box = qobject_cast<QGroupBox*>(control))
                shown = box->title();
            else if (auto* button = qobject_cast<QAbstractButton*>(control))
                shown = button->text();
            else if (auto* label = qobject_cast<QLabel*>(control))
                shown = label->text();
            EXPECT_EQ(shown.toStdString(), Caption(row.word));
        }
        // The edit group shows only in edit mode; the rest of the column and the header always.
        for (const char* name :
             {"GroupBoxView", "GroupBox1", "GroupBoxCollection", "LabelAdd", "ButtonSync", "ButtonWebsite"})
            EXPECT_TRUE(OnlyOne<QWidget>(name)->isVisibleTo(form.get())) << name;

        auto* sort = OnlyOne<QComboBox>("ComboBoxSortShelf");
        ASSERT_NE(sort, nullptr);
        QStringList sortItems;
        for (int i = 0; i < sort->count(); ++i)
            sortItems << sort->itemText(i);
        QStringList sortCaptions;
        for (const char* word : {"SortRecent", "SortTitle", "SortAuthor", "SortPub", "SortCat"})
            sortCaptions << QString::fromStdString(Caption(word));
        EXPECT_EQ(sortItems, sortCaptions);

        const std::vector<QPushButton*> library = Column("ButtonGroupLibrary");
        ASSERT_EQ(library.size(), 2u);
        EXPECT_EQ(library[0]->text().toStdString(), Caption("AllBook") + " (0)");
        EXPECT_EQ(library[1]->text().toStdString(), Caption("MyCloud"));
        const std::vector<QPushButton*> collections = Column("ButtonGroupCollection");
        ASSERT_EQ(collections.size(), 2u);
        EXPECT_TRUE(collections[0]->text().startsWith(QString::fromStdString(Caption("MyShelf"))))
            << collections[0]->text().toStdString();

        for (const ControlRow& row : kPopupItems) {
            SCOPED_TRACE(row.name);
            QObject* item = OnlyOne<QObject>(row.name);
            ASSERT_NE(item, nullptr);
            const auto* menu = qobject_cast<QMenu*>(item);
            const auto* action = qobject_cast<QAction*>(item);
            ASSERT_TRUE(menu || action);
            EXPECT_EQ((menu ? menu->title() : action->text()).toStdString(), Caption(row.word));
        }
    }

    // Clicks a Language menu item as a user does: through the menu the menu bar shows.
    void ChooseLanguage(const char* item)
    {
        for (QAction* entry : VisibleMenus())
            if (entry->menu() && entry->menu()->objectName() == QLatin1String("LanguageMenu"))
                for (QAction* choice : entry->menu()->actions())
                    if (choice->objectName() == QLatin1String(item)) {
                        choice->trigger();
                        return;
                    }
        ADD_FAILURE() << "no visible " << item;
    }
};

// Every row of the caption table on the control a user sees, in Thai as the window shows, in
// English after the switch, and in Thai again; the menus in the order of the menu table.
TEST_F(WindowCaptionsTest, EveryCaptionShowsOnTheVisibleControlInBothLanguages)
{
    {
        SCOPED_TRACE("Thai, shown");
        ExpectEveryCaption();
    }
    ChooseLanguage("EnglishLanguage");
    ASSERT_EQ(language.index, 1);
    {
        SCOPED_TRACE("English, switched");
        ExpectEveryCaption();
    }
    ChooseLanguage("ThaiLanguage");
    ASSERT_EQ(language.index, 0);
    {
        SCOPED_TRACE("Thai, switched back");
        ExpectEveryCaption();
    }
}

// The width a caption needs inside its control, by the control's font and the style's margins.
int NeededWidth(QWidget* control, const QString& text)
{
    const QFontMetrics metrics(control->font());
    const int textWidth = metrics.horizontalAdvance(text);
    QStyle* style = control->style();
    if (auto* box = qobject_cast<QGroupBox*>(control))
        return textWidth + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) + 8;
    if (auto* radio = qobject_cast<QRadioButton*>(control))
        return style
            ->sizeFromContents(QStyle::CT_RadioButton, nullptr,
                               QSize(textWidth + style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                                         style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing),
                                     metrics.height()),
                               radio)
            .width();
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return textWidth + icon + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
            2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    }
    return textWidth;
}

// The captions of the header and the left column, and the open sort list: a caption shows whole
// in either language, and the list's current item can be read.
class ShownCaptionsTest : public WindowCaptionsTest {
protected:
    void SetUp() override
    {
        WindowCaptionsTest::SetUp();
        // The header's buttons carry their pictures beside the caption, as the program folder's
        // system pictures give them (this test's own folder has none).
        for (QPushButton* button : OnlyOne<QWidget>("PanelHeadControl")->findChildren<QPushButton*>()) {
            QPixmap picture(button->iconSize());
            picture.fill(Qt::darkGray);
            button->setIcon(QIcon(picture));
        }
    }

    // Every caption of a panel's controls that does not fit its control, or the part of it inside
    // its group box's frame, as "name: text".
    std::vector<std::string> CutCaptions(const char* panel)
    {
        std::vector<std::string> cut;
        auto report = [&cut](QWidget* control, const QString& text, int room) {
            if (!text.isEmpty() && NeededWidth(control, text) > room)
                cut.push_back(control->objectName().toStdString() + ": " + text.toStdString() + " needs " +
                              std::to_string(NeededWidth(control, text)) + ", has " + std::to_string(room));
        };
        for (QWidget* control : OnlyOne<QWidget>(panel)->findChildren<QWidget*>()) {
            if (auto* box = qobject_cast<QGroupBox*>(control))
                report(box, box->title(), box->width());
            else if (auto* button = qobject_cast<QAbstractButton*>(control))
                report(button, button->text(), std::min(button->width(), RoomInGroupBox(button)));
            else if (auto* label = qobject_cast<QLabel*>(control))
                report(label, label->text(), label->contentsRect().width());
            else if (auto* combo = qobject_cast<QComboBox*>(control)) {
                QStyleOptionComboBox option;
                option.initFrom(combo);
                option.frame = true;
                const int room = combo->style()
                                     ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                                     .width();
                for (int i = 0; i < combo->count(); ++i)
                    report(combo, combo->itemText(i), room);
            }
        }
        return cut;
    }

    // What of a control's width lies inside its group box's frame (any width outside a box).
    static int RoomInGroupBox(const QWidget* control)
    {
        const auto* box = qobject_cast<const QGroupBox*>(control->parentWidget());
        if (!box)
            return control->width();
        return box->width() - box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) - control->x();
    }

    void ExpectNothingCut()
    {
        EXPECT_EQ(CutCaptions("PanelHeadControl"), std::vector<std::string> {});
        EXPECT_EQ(CutCaptions("PanelLeft"), std::vector<std::string> {});
        // The edit buttons' captions in edit mode fit as well.
        for (auto [name, word] :
             {std::pair {"ButtonShelfEdit", "Done"}, std::pair {"ButtonShelfSelectAll", "DeSelect"}}) {
            QWidget* button = OnlyOne<QWidget>(name);
            EXPECT_LE(NeededWidth(button, QString::fromStdString(Caption(word))), button->width()) << name;
        }
        // The header's controls stay inside the window and clear of the logo.
        QWidget* head = OnlyOne<QWidget>("PanelHeadControl");
        EXPECT_GE(head->x(), 400);
        EXPECT_LE(head->geometry().right(), head->parentWidget()->width());
    }

    // The shelf as painted: the left column reaches the bottom of the screen in its grey.
    void ExpectLeftColumnDown()
    {
        QWidget* shelf = OnlyOne<QWidget>("PanelViewer");
        const QImage painted = shelf->grab().toImage();
        EXPECT_EQ(painted.pixelColor(10, painted.height() - 3), QColor(0xF0, 0xF0, 0xF0))
            << "bottom left of a " << painted.width() << "x" << painted.height() << " shelf";
    }
};

TEST_F(ShownCaptionsTest, HeaderAndLeftColumnShowWholeCaptionsInBothLanguages)
{
    form->resize(form->minimumSize());  // the narrowest header
    for (const char* item : {"ThaiLanguage", "EnglishLanguage", "ThaiLanguage"}) {
        SCOPED_TRACE(item);
        ChooseLanguage(item);
        QApplication::processEvents();  // the menu bar's new height reaches the screens
        ExpectNothingCut();
        ExpectLeftColumnDown();
    }
}

// The open sort list: the current item's text stands out from its own background.
TEST_F(ShownCaptionsTest, OpenSortListShowsItsCurrentItem)
{
    auto* sort = OnlyOne<QComboBox>("ComboBoxSortShelf");
    ASSERT_NE(sort, nullptr);
    sort->setCurrentIndex(1);
    sort->showPopup();
    QAbstractItemView* list = sort->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QRect item = list->visualRect(list->currentIndex());
    ASSERT_TRUE(item.isValid());
    const QImage painted = list->viewport()->grab(item).toImage();
    // The item's background is its most frequent colour; its text needs pixels far from it.
    std::map<QRgb, int> counts;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            ++counts[painted.pixel(x, y)];
    const QColor background(
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
    int contrasting = 0;
    for (const auto& [rgb, count] : counts)
        if (std::abs(qGray(rgb) - qGray(background.rgb())) > 96)
            contrasting += count;
    EXPECT_GT(contrasting, 20) << "text of \"" << sort->itemText(1).toStdString() << "\" on "
                               << background.name().toStdString();
    sort->hidePopup();
}

}  // namespace
}  // namespace quillby
