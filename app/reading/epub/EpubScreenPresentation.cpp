#include "app/reading/epub/EpubScreen.h"

#include <QTreeWidget>

#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/ScriptString.h"

// How the page looks: text size, colour modes and the table of contents pane.

namespace quillby {

void EpubScreen::ZoomIn()
{
    if (!browser_)
        return;
    browser_->SetZoomLevel(ZoomedIn(browser_->ZoomLevel()));
    FocusBrowser();
}

void EpubScreen::ZoomOut()
{
    if (!browser_)
        return;
    browser_->SetZoomLevel(ZoomedOut(browser_->ZoomLevel()));
    FocusBrowser();
}

void EpubScreen::SetColorMode(int mode)
{
    session_.SetColorMode(mode);
    const ColorScheme& scheme = ColorSchemeFor(session_.ColorMode());
    ApplyPageColours();
    if (!session_.IsOpen())
        return;
    browser_->RunScript(QStringLiteral("changeColor(%1)").arg(ScriptString(scheme.textColor)));
    browser_->RunScript(QStringLiteral("changeBackground(%1)").arg(ScriptString(scheme.background)));
    // The style block of the new mode applies from a fresh load at the same place.
    Reload();
}

void EpubScreen::ApplyPageColours()
{
    const ColorScheme& scheme = ColorSchemeFor(session_.ColorMode());
    treeEpub_->setStyleSheet(QStringLiteral("QTreeWidget { background-color: %1; color: %2; }"
                                            " QTreeWidget::item:selected { background-color: %3; }")
                                 .arg(QLatin1String(scheme.treeBackground), QLatin1String(scheme.treeText),
                                      QLatin1String(kTreeSelectionColor)));
    // The page's colour also lies under the controls that float over the page, where the
    // browser's window leaves them out.
    if (browser_) {
        QPalette colours = browser_->palette();
        colours.setColor(QPalette::Window, QColor(QLatin1String(scheme.background)));
        browser_->setPalette(colours);
        browser_->setAutoFillBackground(true);
    }
}

void EpubScreen::ToggleContents()
{
    treeEpub_->setVisible(!treeEpub_->isVisible());
}

}  // namespace quillby
