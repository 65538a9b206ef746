/*
 * Builds the shelf's context menu and the My Book menu as QMenu trees owned by the widget passed
 * in, gives each action an object name and returns the raw pointers in structs. ApplyMenuState
 * sets the context menu's enables, visibility and language captions. FillMoveToCollection rebuilds
 * the collection submenu and stores a numeric collection id in each action's data.
 */
#include "app/shelf/ShelfMenus.h"

#include <QAction>
#include <QMenu>

#include "app/seams/AppServices.h"
#include "app/widgets/Text.h"

namespace quillby {
namespace {

// The name becomes the action's object name, read as Latin-1; the caption is shown as given.
QAction* AddAction(QMenu* menu, const char* name, const char* caption)
{
    QAction* action = menu->addAction(Q(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

ShelfPopupMenu BuildShelfPopupMenu(QWidget* owner)
{
    ShelfPopupMenu p;
    p.menu = new QMenu(owner);
    p.menu->setObjectName(QStringLiteral("PopupMenuMyShelf"));
    p.open = AddAction(p.menu, "Open1", "Open");
    p.download = AddAction(p.menu, "Download1", "Download");
    p.cancelDownload = AddAction(p.menu, "CancelDownload1", "Cancel Download");
    // These three start disabled, and only ApplyMenuState turns them on from the state.
    for (QAction* action : {p.open, p.download, p.cancelDownload})
        action->setEnabled(false);
    p.moveToCollection = p.menu->addMenu(QStringLiteral("Move to Collection"));
    p.moveToCollection->setObjectName(QStringLiteral("MovetoCollection1"));
    // The "Delete Book" caption stays until ApplyMenuState replaces it with the language's
    // MoveToCloud caption.
    p.moveToCloud = AddAction(p.menu, "moveToCloudPopUpMenuMyShelfItem", "Delete Book");
    p.menu->addSeparator();
    p.share = AddAction(p.menu, "ShareToFacebook_MenuItem", "Share To Facebook");
    p.review = AddAction(p.menu, "AddReviewRating_MenuItem", "Add Review and Rating");
    p.menu->addSeparator();
    p.buy = AddAction(p.menu, "BuythisBook_MenuItem", "Buy this Book");
    return p;
}

void ApplyMenuState(const ShelfPopupMenu& p, const ShelfMenuState& state, ILanguage& language)
{
    p.open->setEnabled(state.openEnabled);
    p.download->setEnabled(state.downloadEnabled);
    // The one action reads ReDownload or Download according to the state's flag, with both
    // captions taken from the language.
    p.download->setText(Q(language.Caption(state.redownloadCaption ? "ReDownload" : "Download")));
    p.cancelDownload->setEnabled(state.cancelDownloadEnabled);
    p.moveToCollection->setEnabled(state.moveToCollectionEnabled);
    // Buy is shown and enabled only when buyShown is set.
    p.buy->setVisible(state.buyShown);
    p.buy->setEnabled(state.buyShown);
    // Share and Review are always shown and enabled, whatever the state.
    for (QAction* action : {p.review, p.share}) {
        action->setVisible(true);
        action->setEnabled(true);
    }
    p.moveToCloud->setText(Q(language.Caption("MoveToCloud")));
}

void FillMoveToCollection(QMenu* menu, const std::vector<CollectionRow>& rows)
{
    // Emptied first, so a refill never stacks old collections.
    menu->clear();
    QAction* myShelf = menu->addAction(QStringLiteral("My Shelf"));
    // My Shelf is always first and carries id 0, even when there are no rows.
    myShelf->setData(QVariant::fromValue<qlonglong>(0));
    for (const CollectionRow& row : rows) {
        bool ok = false;
        // For example, "0007" parses to 7, while an empty or non-numeric id fails and its row is
        // dropped.
        const qlonglong id = Q(row.id).toLongLong(&ok);
        if (!ok)
            continue;  // ids are numbers; anything else is not a collection to move to
        QAction* item = menu->addAction(Q(row.name));
        item->setData(QVariant::fromValue<qlonglong>(id));
    }
}

ShelfBookMenu BuildShelfBookMenu(QWidget* owner)
{
    ShelfBookMenu b;
    b.menu = new QMenu(QStringLiteral("My Book"), owner);
    b.menu->setObjectName(QStringLiteral("Book1"));
    b.sync = AddAction(b.menu, "Sync1", "Sync");
    QMenu* sortBy = b.menu->addMenu(QStringLiteral("Sort by"));
    sortBy->setObjectName(QStringLiteral("Sortby1"));
    // The order here sets the sortBy array's order.
    b.sortBy = {AddAction(sortBy, "RecentActivity1", "Recent Activity"), AddAction(sortBy, "Title1", "Title"),
                AddAction(sortBy, "Author1", "Author"), AddAction(sortBy, "Publisher1", "Publisher"),
                AddAction(sortBy, "Category1", "Category")};
    return b;
}

}  // namespace quillby
