#pragma once

#include <array>
#include <vector>

#include "app/shelf/ShelfActions.h"
#include "app/shelf/ShelfPorts.h"

class QAction;
class QMenu;
class QWidget;

namespace quillby {

class ILanguage;

// The shelf's context menu PopupMenuMyShelf.
struct ShelfPopupMenu {
    QMenu* menu = nullptr;
    QAction* open = nullptr;  // Open1
    QAction* download = nullptr;  // Download1
    QAction* cancelDownload = nullptr;  // CancelDownload1
    QMenu* moveToCollection = nullptr;  // MovetoCollection1
    QAction* moveToCloud = nullptr;  // moveToCloudPopUpMenuMyShelfItem
    QAction* share = nullptr;  // ShareToFacebook_MenuItem
    QAction* review = nullptr;  // AddReviewRating_MenuItem
    QAction* buy = nullptr;  // BuythisBook_MenuItem
};
ShelfPopupMenu BuildShelfPopupMenu(QWidget* owner);

// The enables of a menu opening; captions from the language file.
void ApplyMenuState(const ShelfPopupMenu& popup, const ShelfMenuState& state, ILanguage& language);

// MovetoCollection1's items: "My Shelf" first, then one per collection. Each item carries its
// collection id as a number ("0000", My Shelf, is 0).
void FillMoveToCollection(QMenu* menu, const std::vector<CollectionRow>& rows);

// The main menu "My Book" (Book1): Sync1 and the sort items of Sortby1, in the combo's order.
struct ShelfBookMenu {
    QMenu* menu = nullptr;
    QAction* sync = nullptr;
    std::array<QAction*, 5> sortBy {};  // RecentActivity1, Title1, Author1, Publisher1, Category1
};
ShelfBookMenu BuildShelfBookMenu(QWidget* owner);

}  // namespace quillby
