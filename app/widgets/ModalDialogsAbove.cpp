#include "app/widgets/ModalDialogsAbove.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

namespace quillby {

namespace {

// How many windows up from `dialog` `window` is, or 0 when the dialog does not belong to it.
int DepthBelow(const QWidget& window, const QWidget* dialog)
{
    int depth = 0;
    for (const QWidget* at = dialog; at; at = at->parentWidget()) {
        if (at == &window)
            return depth;
        if (at->isWindow())
            ++depth;
    }
    return 0;
}

}  // namespace

void RaiseModalDialogsOf(QWidget& window)
{
    std::vector<std::pair<int, QWidget*>> dialogs;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || !top->isModal())
            continue;
        if (const int depth = DepthBelow(window, top); depth > 0)
            dialogs.emplace_back(depth, top);
    }
    // A dialog opened from another (the save box over the update offer) stays above it.
    std::stable_sort(dialogs.begin(), dialogs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, dialog] : dialogs)
        dialog->raise();
    QWidget* holding = QApplication::activeModalWidget();
    if (std::any_of(dialogs.begin(), dialogs.end(), [holding](const auto& d) { return d.second == holding; }))
        holding->activateWindow();
}

ModalDialogsAbove::ModalDialogsAbove(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool ModalDialogsAbove::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType() && QApplication::activeModalWidget()) {
        auto* widget = static_cast<QWidget*>(watched);
        // After the window is mapped: the raise must reach the X server behind its map.
        if (widget->isWindow() && !widget->isModal()) {
            QTimer::singleShot(0, this, [window = QPointer<QWidget>(widget)] {
                if (window)
                    RaiseModalDialogsOf(*window);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillby
