#pragma once

class QMenu;
class QMenuBar;

namespace quillby {

// The main menu's own menus (My Book is the shelf's). Every item carries its object name and its
// caption at design; the areas that own an item's handler find it by its name and connect it.
struct MainMenus {
    QMenu* account = nullptr;  // Setting1
    QMenu* pdfView = nullptr;  // View1, shown with the page-image screen
    QMenu* epubView = nullptr;  // EpubView, shown with the EPUB screen
    QMenu* settings = nullptr;  // Settings1
    QMenu* language = nullptr;  // LanguageMenu
    QMenu* help = nullptr;  // Help1
    QMenu* book = nullptr;  // Book1, the shelf's own, hidden while a book is read
};

MainMenus BuildMainMenus(QMenuBar& bar);

// My Book's items beyond the shelf's: "All books" (MyShelf2, hidden) first and the Collection
// submenu (Collection2, its items built at run time by the collections) after the sort items.
void AddBookMenuItems(QMenu& book);

// Each View menu shows only with its reading screen; My Book only with the shelf.
void ShowViewMenus(const MainMenus& menus, bool pdfShowing, bool epubShowing);

}  // namespace quillby
