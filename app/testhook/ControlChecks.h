#pragma once

#include <QString>

class QAction;
class QWidget;

namespace quillby {

// What the test socket may do to a control, and where it finds one: the socket acts only where a
// user could, and finding a place changes nothing on the screen.

// Why a user could not click `widget` now; empty when they could: it is shown, enabled, no dialog
// holds the program, and at its centre neither another of the window's controls nor another
// window lies over it.
QString UnreachableBecause(QWidget& widget);
// Why a user could not choose `action` now: it must be shown and enabled in a menu that is itself
// reachable (from a menu bar that shows, or a pop-up menu of a widget that shows).
QString UnreachableBecause(QAction& action);

// Where `widget`, or a part of it, stands on the screen: "x y width height". Parts: a cover of the
// shelf by book id, an entry of a tree by its place from the top, a menu of a menu bar by its
// object name. A part out of sight is refused, never scrolled to; the answer comes from the
// control's geometry, in a time that does not grow with the shelf's books.
QString PlaceOnScreen(QWidget& widget, const QString& part);

}  // namespace quillby
