// The book view's context menu (PopupMenuReader): each item runs the handler of its toolbar
// button, and its caption names the key that does the same.
#include "app/reading/pdf/PdfContextMenu.h"

#include <functional>

#include <QAction>
#include <QMenu>

#include "app/reading/pdf/ColourModes.h"
#include "app/reading/pdf/PdfScreen.h"

namespace quillby {

// Builds the book view's right-click menu. It needs panelBookView_ to exist, and it must run
// before full-screen toggling, which rewrites menu_.fullScreenItem.
void PdfScreen::BuildContextMenu()
{
    // Parented to the screen, so the menu and its actions are deleted with it.
    menu_.popup = new QMenu(this);
    menu_.popup->setObjectName(QStringLiteral("PopupMenuReader"));
    struct Item {
        const char* name;
        const char* caption;
        std::function<void()> handler;
    };
    // The menu shows the items in this order; each name becomes the action's object name.
    const Item items[] = {
        {"Singlepage2", "Single page (S)", [this] { Singlepage1Click(); }},
        {"wopage1", "Two page (T)", [this] { Twopage1Click(); }},
        {"PreviouspageButtonleft1", "Previous page (Key left, Page up)", [this] { ButtonBackwardClick(); }},
        {"NextpageButtonright1", "Next page (Key right, Page down)", [this] { ButtonForwardClick(); }},
        {"Previoussectionup1", "Previous section (Key up)", [this] { Previoussectionup1Click(); }},
        {"Nextsectiondown1", "Next section (Key down, Space)", [this] { Nextsectiondown1Click(); }},
        {"DaymodeD3", "Day mode (D)", [this] { ColourModeClick(pdfreading::kDay); }},
        {"NightmodeN3", "Night mode (N)", [this] { ColourModeClick(pdfreading::kNight); }},
        {"SepiamodeS3", "Sepia mode (P)", [this] { ColourModeClick(pdfreading::kSepia); }},
        {"Fullscreen1", kFullScreenCaption, [this] { ButtonFullScreenClick(); }},
        {"Zoomin1", "Zoom in (+)", [this] { ButtonZoomInClick(); }},
        {"Zoomout2", "Zoom out (-)", [this] { ButtonZoomOutClick(); }},
    };
    for (const Item& item : items) {
        // addAction makes the action a child of the menu, which is what lets findChild below find
        // it by name.
        QAction* action = menu_.popup->addAction(QString::fromLatin1(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        // With the screen as context object, the connection ends when the screen is destroyed.
        connect(action, &QAction::triggered, this, item.handler);
    }
    // Found by the object name given in items, so the two names must stay equal; Fullscreen1Click
    // and LeaveFullScreen switch its text between the two full-screen captions.
    menu_.fullScreenItem = menu_.popup->findChild<QAction*>(QStringLiteral("Fullscreen1"));

    // The book view hands its right clicks to PanelBookView as context-menu events.
    panelBookView_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request gives a point in the panel's coordinates; popup needs global screen coordinates.
    connect(panelBookView_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_.popup->popup(panelBookView_->mapToGlobal(at)); });
}

}  // namespace quillby
