/*
 * Toggles full screen: one flag hides the header, shows the two floating buttons, relabels the
 * menu item, tells the host window through an optional callback and lays the screen out again.
 */
#include "app/reading/epub/EpubScreen.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

// Full screen on and off.

namespace quillby {

void EpubScreen::ToggleFullScreen()
{
    fullScreen_ = !fullScreen_;
    panelEpubHead_->setVisible(!fullScreen_);
    fullScreenButtons_.exit->setVisible(fullScreen_);
    fullScreenButtons_.contents->setVisible(fullScreen_);
    popupMenu_->findChild<QAction*>(QStringLiteral("EpubFullScreen"))
        ->setText(fullScreen_ ? QStringLiteral("Exit full screen (ESC, F11)") : QStringLiteral("Full screen (F11)"));
    if (links_ && links_->setFullScreen)
        links_->setFullScreen(fullScreen_);
    LayOut();
}

void EpubScreen::EscapePressed()
{
    // Escape only leaves full screen, and only while the header is hidden.
    if (fullScreen_ && !panelEpubHead_->isVisible())
        ToggleFullScreen();
}

}  // namespace quillby
