#pragma once

class QAction;
class QMenu;
class QMenuBar;

namespace quillby {

// The main menu's own menus (My Book is the shelf's). Every item carries its object name and its
// caption at design; the items another area handles are handed to it by the program.
struct MainMenus {
    QMenu* account = nullptr;  // Setting1
    QMenu* pdfView = nullptr;  // View1, shown with the page-image screen
    QMenu* epubView = nullptr;  // EpubView, shown with the EPUB screen
    QMenu* settings = nullptr;  // Settings1
    QMenu* language = nullptr;  // LanguageMenu
    QMenu* help = nullptr;  // Help1
    QMenu* book = nullptr;  // Book1, the shelf's own, hidden while a book is read

    QAction* editProfile = nullptr;  // EditProfile1
    QAction* changePassword = nullptr;  // ChangePassword1
    QAction* connectFacebook = nullptr;  // fbconnect_menuitem
    QAction* logout = nullptr;  // Logout1
    QAction* liteMode = nullptr;  // liteModeMenuItem
    QAction* syncLastRead = nullptr;  // syncLastReadMenuItem
    QAction* thai = nullptr;  // ThaiLanguage
    QAction* english = nullptr;  // EnglishLanguage
    QAction* about = nullptr;  // About1
    QAction* update = nullptr;  // Update1
};

MainMenus BuildMainMenus(QMenuBar& bar);

// My Book's item beyond the shelf's and the collections': "All books" (MyShelf2), hidden.
void AddBookMenuItems(QMenu& book);

// The menu bar and My Book in the order a user meets them: Account, My Book, the two View menus,
// Settings, Language, Help; in My Book "All books", Sort by, Collection (Collection2, filled by the
// collections) and Sync My Shelf. The areas add their items as they are joined; this runs after.
void ArrangeMainMenus(QMenuBar& bar, const MainMenus& menus);

// Each View menu shows only with its reading screen; My Book only with the shelf.
void ShowViewMenus(const MainMenus& menus, bool pdfShowing, bool epubShowing);

}  // namespace quillby
