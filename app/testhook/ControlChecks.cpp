/*
 * Answers the test socket's questions about one control: whether a user could click a widget or
 * choose a menu item now, and where a control or one of its parts stands on the screen. The widget
 * check runs from the widget's own state through the window's child at the centre to the X
 * server's stacking. A menu item counts as reachable through any menu bar or menu that holds it,
 * climbing through submenus. Places come back as "x y width height" in screen coordinates, and a
 * part out of sight is refused, never scrolled to.
 */
#include "app/testhook/ControlChecks.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <optional>

#include "app/testhook/ScreenStacking.h"
#include "app/widgets/Text.h"
#include "app/widgets/ViewInspection.h"

namespace quillby {

namespace {

QString Place(const QRect& rect)
{
    return QStringLiteral("%1 %2 %3 %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// A part named by a number: decimal digits only, so that "x" or "-1" is refused, not read as 0.
std::optional<long long> Number(const QString& part)
{
    // Eighteen digits at most stay below the long long limit, so toLongLong cannot overflow; "007"
    // passes and reads as 7.
    if (part.isEmpty() || part.size() > 18 ||
        !std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return part.toLongLong();
}

// `rect` (in `widget`'s coordinates) on the screen, when some of it shows in the widget.
QString VisiblePlace(QWidget& widget, const QRect& rect, const QString& refusal)
{
    // A rect wholly clipped or covered inside the window gets the refusal; otherwise the whole
    // rect is placed, not only its visible part.
    if (!widget.visibleRegion().intersects(rect))
        return refusal;
    return Place(QRect(widget.mapToGlobal(rect.topLeft()), rect.size()));
}

}  // namespace

QString UnreachableBecause(QWidget& widget)
{
    if (!widget.isVisible())
        return QStringLiteral("ERR not shown");
    if (!widget.isEnabled())
        return QStringLiteral("ERR not enabled");
    // A widget inside the active modal dialog itself stays reachable.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != widget.window())
        return QStringLiteral("ERR a dialog holds the program");
    const QPoint centre = widget.rect().center();
    // A plain widget over it takes the click: the one the window finds there must be the widget
    // itself or a part of it (a widget the mouse passes through is not found).
    QWidget* window = widget.window();
    const QWidget* under = window->childAt(widget.mapTo(window, centre));
    if (under && under != &widget && !widget.isAncestorOf(under))
        return QStringLiteral("ERR covered by another control");
    // Compared with false so that an empty answer, when not on X, lets the check pass.
    if (ShownOnScreenAt(widget, widget.mapToGlobal(centre)) == false)
        return QStringLiteral("ERR covered by another window");
    return {};
}

QString UnreachableBecause(QAction& action)
{
    if (!action.isVisible() || !action.isEnabled())
        return QStringLiteral("ERR menu item not shown or not enabled");
    // Reachable as soon as any one holder is; a menu bar holder must itself pass the widget check.
    for (QObject* holder : action.associatedObjects()) {
        if (auto* bar = qobject_cast<QMenuBar*>(holder)) {
            if (UnreachableBecause(*bar).isEmpty())
                return {};
        } else if (auto* menu = qobject_cast<QMenu*>(holder)) {
            // A menu is a submenu when its own action sits in another menu or a menu bar; then the
            // check climbs through that action, else the menu must be a pop-up of a widget that
            // passes.
            const QList<QObject*> parents = menu->menuAction()->associatedObjects();
            const bool submenu = std::any_of(parents.begin(), parents.end(), [menu](QObject* parent) {
                return parent != menu && (qobject_cast<QMenu*>(parent) || qobject_cast<QMenuBar*>(parent));
            });
            if (submenu ? UnreachableBecause(*menu->menuAction()).isEmpty()
                        : menu->parentWidget() && UnreachableBecause(*menu->parentWidget()).isEmpty())
                return {};
        }
    }
    return QStringLiteral("ERR menu item not reachable");
}

QString PlaceOnScreen(QWidget& widget, const QString& part)
{
    if (!widget.isVisible())
        return QStringLiteral("ERR not shown");
    if (part.isEmpty())
        return Place(QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()));
    if (auto* bar = qobject_cast<QMenuBar*>(&widget)) {
        // The menu is looked up by object name among all of the bar's descendants.
        auto* menu = bar->findChild<QMenu*>(part);
        if (!menu || !menu->menuAction()->isVisible())
            return QStringLiteral("ERR no such menu");
        return VisiblePlace(widget, bar->actionGeometry(menu->menuAction()), QStringLiteral("ERR menu not in sight"));
    }
    const std::optional<long long> number = Number(part);
    if (!number)
        return QStringLiteral("ERR part is not a number");
    if (auto* shelf = dynamic_cast<ICoverView*>(&widget)) {
        const std::vector<ICoverView::ShownBook> books = shelf->ShownBooks();
        const auto book = std::find_if(books.begin(), books.end(),
                                       [&](const ICoverView::ShownBook& b) { return Q(b.bookId) == part; });
        if (book == books.end())
            return QStringLiteral("ERR no such book");
        // CoverPlace takes the book's position in the ShownBooks list, not its id.
        const std::optional<QRect> cover = shelf->CoverPlace(static_cast<int>(book - books.begin()));
        return cover ? VisiblePlace(widget, *cover, QStringLiteral("ERR cover not in sight"))
                     : QStringLiteral("ERR cover not in sight");
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(&widget)) {
        long long index = *number;
        // Counts every item in iterator order, children of closed branches included: part "2" is
        // the third item visited.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (index-- != 0)
                continue;
            // An entry inside a closed branch, or scrolled away, is not in sight: a query never
            // scrolls the list.
            const QRect rect = tree->visualItemRect(*it);
            // An entry inside a closed branch has an empty rect.
            if (rect.isEmpty() || !tree->viewport()->rect().intersects(rect))
                return QStringLiteral("ERR entry not in sight");
            return Place(QRect(tree->viewport()->mapToGlobal(rect.topLeft()), rect.size()));
        }
        // The number went past the last entry.
        return QStringLiteral("ERR no such entry");
    }
    return QStringLiteral("ERR no parts to place");
}

}  // namespace quillby
