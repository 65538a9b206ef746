/*
 * Pushes Qt's wait cursor once and pops it once, since Qt stacks override cursors and repeated Set
 * calls must not unbalance that stack.
 */
#include "app/widgets/BusyCursor.h"

#include <QApplication>

namespace quillby {

void BusyCursor::Set(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

}  // namespace quillby
