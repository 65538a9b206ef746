#include "app/sync/ShelfSyncControls.h"

#include <QStackedWidget>
#include <QWidget>

namespace quillby {

void ShelfSyncControls::SetSyncControlsEnabled(bool enabled)
{
    for (const char* name : {"ButtonSync", "PageControlNuv", "ImageEnViewShelf"}) {
        if (auto* control = shelf_->findChild<QWidget*>(QLatin1String(name)))
            control->setEnabled(enabled);
    }
}

void ShelfSyncControls::Refresh()
{
    if (refresh_)
        refresh_();
}

void ShelfSyncControls::FocusShelf()
{
    if (!shelf_->isVisible())
        return;
    auto* pages = shelf_->findChild<QStackedWidget*>(QStringLiteral("PageControlNuv"));
    auto* scrollBox = shelf_->findChild<QWidget*>(QStringLiteral("ScrollBoxMyShelf"));
    if (pages && scrollBox && pages->currentIndex() == 0)
        scrollBox->setFocus();
}

}  // namespace quillby
