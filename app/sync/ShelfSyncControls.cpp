/*
 * Passes a sync run's shelf requests on to the window's widgets and refresh callback.
 */
#include "app/sync/ShelfSyncControls.h"

#include <QStackedWidget>
#include <QWidget>

namespace quillby {

void ShelfSyncControls::SetSyncControlsEnabled(bool enabled)
{
    // The cast gives the braced list the single element type QWidget*.
    for (QWidget* control : {c_.syncButton, static_cast<QWidget*>(c_.pages), c_.covers})
        control->setEnabled(enabled);
}

void ShelfSyncControls::Refresh()
{
    if (refresh_)
        refresh_();
}

void ShelfSyncControls::FocusShelf()
{
    if (c_.shelf->isVisible() && c_.pages->currentIndex() == 0)
        c_.thumbnailView->setFocus();
}

}  // namespace quillby
