/*
 * Builds the main menu bar from fixed tables of object name and caption, then hands back the menus
 * and the items the window wires up. AddMenu creates each menu and its actions, and Item finds an
 * action again by its object name, so every lookup depends on the names in the tables.
 * BuildMainMenus leaves My Book null and ends with both View menus hidden. ArrangeMainMenus runs
 * once the other areas have added their menus and items, and puts the bar and My Book in order.
 * ShowViewMenus is called as the reading screens open and close.
 */
#include "app/mainwindow/MainMenu.h"
#include "app/widgets/Text.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace quillby {
namespace {

// One action of a menu: the object name that Item and ArrangeMainMenus look it up by, and its
// design-time caption.
struct ItemRow {
    const char* name;
    const char* caption;
};

// Appends a menu titled with the caption to the bar, names it, then adds one action per row in
// table order; the bar owns the menu and the menu owns its actions.
QMenu* AddMenu(QMenuBar& bar, const char* name, const char* caption, std::initializer_list<ItemRow> items)
{
    QMenu* menu = bar.addMenu(Q(caption));
    menu->setObjectName(QString::fromLatin1(name));
    for (const ItemRow& item : items) {
        QAction* action = menu->addAction(Q(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
    }
    return menu;
}

// Returns null when the menu has no child of that name, so each name passed here must be one of
// that menu's table rows, or the caller's next use of the result fails.
QAction* Item(QMenu* menu, const char* name)
{
    return menu->findChild<QAction*>(QString::fromLatin1(name));
}

}  // namespace

MainMenus BuildMainMenus(QMenuBar& bar)
{
    MainMenus m;
    m.account = AddMenu(bar, "Setting1", "Account",
                        {{"MySubscliption1", "My Subscription"},
                         {"MyPrivilage1", "My Privilege"},
                         {"EditProfile1", "Edit Profile"},
                         {"ChangePassword1", "Change Password"},
                         {"fbconnect_menuitem", "Connect with Facebook"},
                         {"Logout1", "Logout"}});
    // My Privilege is created and named like the others but kept hidden from the start.
    Item(m.account, "MyPrivilage1")->setVisible(false);
    m.editProfile = Item(m.account, "EditProfile1");
    m.changePassword = Item(m.account, "ChangePassword1");
    m.connectFacebook = Item(m.account, "fbconnect_menuitem");
    m.logout = Item(m.account, "Logout1");

    // Both View menus have the caption "View"; only their object names tell them apart, and each
    // is shown only with its own reading screen.
    m.pdfView = AddMenu(bar, "View1", "View",
                        {{"Z1", "Zoom in (+)"},
                         {"Zoomout1", "Zoom out (-)"},
                         {"Fittowidth1", "Fit to width (W)"},
                         {"Fittoheight1", "Fit to height (H)"},
                         {"Singlepage1", "Single page (S)"},
                         {"Twopage1", "Two pages (T)"},
                         {"Daymode1", "Day mode (D)"},
                         {"Nightmode1", "Night mode (N)"},
                         {"Sepiamode1", "Sepia mode (P)"}});
    m.epubView = AddMenu(bar, "EpubView", "View",
                         {{"FullscreenF111", "Full screen (F11)"},
                          {"Zoomin2", "Zoom in (+)"},
                          {"Zoomout3", "Zoom out (-)"},
                          {"PreviousChapterKeyLeft1", "Previous chapter (Key Left)"},
                          {"NextChapterKeyright2", "Next chapter (Key Right)"},
                          {"DaymodeD2", "Day mode (D)"},
                          {"NightMode2", "Night mode (N)"},
                          {"SepiaMode2", "Sepia mode (S)"},
                          {"Contenttable1", "Content table (T)"}});

    m.settings = AddMenu(bar, "Settings1", "Settings",
                         {{"liteModeMenuItem", "Enable LITE Mode on PDF Reader"},
                          {"syncLastReadMenuItem", "Enable sync last reading page across devices"}});
    m.liteMode = Item(m.settings, "liteModeMenuItem");
    m.syncLastRead = Item(m.settings, "syncLastReadMenuItem");
    // Made checkable so each item's checked state can carry its on/off setting.
    for (QAction* item : {m.liteMode, m.syncLastRead})
        item->setCheckable(true);

    m.language =
        AddMenu(bar, "LanguageMenu", "Language", {{"ThaiLanguage", "ภาษาไทย"}, {"EnglishLanguage", "English"}});
    // The group is parented to the language menu and is exclusive by default, so checking one
    // language unchecks the other.
    auto* languages = new QActionGroup(m.language);
    for (const char* name : {"ThaiLanguage", "EnglishLanguage"}) {
        QAction* item = Item(m.language, name);
        item->setCheckable(true);
        languages->addAction(item);
    }
    m.thai = Item(m.language, "ThaiLanguage");
    m.english = Item(m.language, "EnglishLanguage");
    // Thai starts checked; the group then keeps exactly one language checked.
    m.thai->setChecked(true);

    m.help = AddMenu(bar, "Help1", "Help",
                     {{"Contact1", "Contact"},
                      {"Remotesupport1", "Remote Support"},
                      {"visitFacebookpage1", "Visit Facebook page"},
                      {"visitStoresite1", "Visit Quillby Store"},
                      {"About1", "About"},
                      {"Update1", "Check for update"}});
    m.about = Item(m.help, "About1");
    m.update = Item(m.help, "Update1");
    // Both View menus start hidden; My Book is still null here, so only the View menus change.
    ShowViewMenus(m, false, false);
    return m;
}

void AddBookMenuItems(QMenu& book)
{
    auto* allBooks = new QAction(QStringLiteral("All books"), &book);
    allBooks->setObjectName(QStringLiteral("MyShelf2"));
    allBooks->setVisible(false);
    book.addAction(allBooks);
}

void ArrangeMainMenus(QMenuBar& bar, const MainMenus& menus)
{
    // Re-adding an action moves it to the end: adding each in order leaves them in that order.
    for (QMenu* menu :
         {menus.account, menus.book, menus.pdfView, menus.epubView, menus.settings, menus.language, menus.help}) {
        // A menu that is still null, such as My Book before it is joined, is skipped and the rest
        // keep their order.
        if (!menu)
            continue;
        bar.removeAction(menu->menuAction());
        bar.addAction(menu->menuAction());
    }
    if (!menus.book)
        return;
    // A copy of My Book's actions taken before any move; the loop searches this copy while it
    // reorders the live menu, and the copy still holds the same action pointers.
    const QList<QAction*> items = menus.book->actions();
    for (const char* name : {"MyShelf2", "Sortby1", "Collection2", "Sync1"}) {
        const auto item = std::find_if(items.begin(), items.end(), [name](const QAction* action) {
            // A submenu's name is on its QMenu, not on its menu action, so the QMenu's name is
            // checked; a plain item is matched by its own name.
            const QObject* named = action->menu() ? static_cast<QObject*>(action->menu()) : action;
            return named->objectName() == QLatin1String(name);
        });
        // A name not found is skipped. Items left off this list stay ahead of the moved ones: with
        // a shelf item X, the result is X, All books, Sort by, Collection, Sync.
        if (item == items.end())
            continue;
        menus.book->removeAction(*item);
        menus.book->addAction(*item);
    }
}

void ShowViewMenus(const MainMenus& menus, bool pdfShowing, bool epubShowing)
{
    // Both View menus must exist, so BuildMainMenus must have run first. For example (true, false)
    // shows View1 and hides EpubView and My Book, while (false, false) shows only My Book.
    menus.pdfView->menuAction()->setVisible(pdfShowing);
    menus.epubView->menuAction()->setVisible(epubShowing);
    if (menus.book)
        menus.book->menuAction()->setVisible(!pdfShowing && !epubShowing);
}

}  // namespace quillby
