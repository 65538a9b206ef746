/*
 * Catches events for the browser's input widget, the font box and the contents tree before those
 * widgets handle them. Keys go to KeyPressed. The wheel goes to the session, which may turn a
 * scroll past a chapter's edge into a chapter change. LeftPressAt sorts a left press, by the
 * screen's geometry, into a page click, a drag start or a section step. drag_ carries the drag
 * from press through move to release.
 */
#include "app/reading/epub/EpubScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>

#include "app/reading/epub/ChapterBrowser.h"

// The mouse, wheel and keys that reach the page, taken before the browser sees them.

namespace quillby {

// Returns true only when the wheel turned the chapter, so the browser does not scroll as well;
// with no book open or a chapter still loading, the wheel always passes on.
bool EpubScreen::WheelAtEdge(int angleDelta)
{
    if (!session_.IsOpen() || browser_->Loading())
        return false;
    switch (session_.Wheel(angleDelta)) {
    case WheelEdgeCounter::Step::NextChapter:
        // The session reports a chapter step only when that neighbouring chapter exists, so the
        // load is dereferenced directly.
        Show(*session_.NextChapter(true));
        FocusBrowser();
        return true;
    case WheelEdgeCounter::Step::PreviousChapter:
        Show(*session_.PreviousChapter(true));
        FocusBrowser();
        return true;
    case WheelEdgeCounter::Step::None:
        return false;
    }
    return false;
}

void EpubScreen::ShowPopupMenu(const QPoint& globalPos)
{
    popupMenu_->popup(globalPos);
}

PageMouseGeometry EpubScreen::MouseGeometry() const
{
    // The splitter is the body under the toolbar; the browser is its right pane.
    PageMouseGeometry geometry;
    // Form left and body top are screen coordinates, while the browser's position is taken
    // relative to its parent widget.
    geometry.formLeft = mapToGlobal(QPoint(0, 0)).x();
    geometry.bodyTop = splitter_->mapToGlobal(QPoint(0, 0)).y();
    geometry.splitter = browser_->x();
    geometry.browserTop = browser_->y();
    geometry.browserWidth = browser_->width();
    geometry.browserHeight = browser_->height();
    geometry.fullScreen = fullScreen_;
    return geometry;
}

bool EpubScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Moving or resizing the browser repositions the floating controls, and the event still passes
    // on to the base filter.
    if (watched == browser_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        LeaveFloatingControlsOutOfBrowser();
        return QWidget::eventFilter(watched, event);
    }
    // The font box swallows every wheel event, so scrolling over it never changes the font.
    if (watched == fontBox_)
        return event->type() == QEvent::Wheel;
    if (watched == treeEpub_->viewport()) {
        if (event->type() == QEvent::Enter) {
            // The keyboard may be with the chapter's window, embedded in this one: the tree's
            // focus counts once its own window has the keyboard back.
            const QWidget* active = QApplication::activeWindow();
            // Reactivates this window only when another window, one whose handle has a parent,
            // holds the keyboard.
            if (active && active != window() && active->windowHandle() && active->windowHandle()->parent())
                activateWindow();
            treeEpub_->setFocus();
        } else if (event->type() == QEvent::Leave && session_.IsOpen())
            FocusBrowser();
        return QWidget::eventFilter(watched, event);
    }
    // Past this point only the browser's input widget of an open book is handled.
    if (!session_.IsOpen() || !browser_ || watched != browser_->InputWidget())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        return KeyPressed(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
    }
    case QEvent::Wheel:
        return WheelAtEdge(static_cast<QWheelEvent*>(event)->angleDelta().y());
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton)
            return true;  // the page shows no menu of its own
        if (mouse->button() != Qt::LeftButton)
            break;
        const QPoint at = mouse->globalPosition().toPoint();
        drag_.lastY = at.y();
        // The current drag flag is passed in, so the press can be classed differently while a drag
        // is under way.
        switch (LeftPressAt(MouseGeometry(), at.x(), at.y(), drag_.active)) {
        case PagePress::Page:
            break;
        case PagePress::Drag:
            drag_.active = true;
            break;
        case PagePress::PreviousSection:
            PreviousSection();
            return true;
        case PagePress::NextSection:
            NextSection();
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int y = static_cast<int>(mouse->globalPosition().y());
        if (!drag_.active || !(mouse->buttons() & Qt::LeftButton) || y == drag_.lastY)
            break;
        // The page scrolls in its own pixels, which the text size enlarges: the page moves by
        // the pointer's distance on the screen.
        const double factor = browser_->ZoomFactor();
        // Example: the pointer moving up 30 pixels at zoom factor 1.5 scrolls the page down 20 of
        // its pixels; a factor of zero or below counts as 1.
        browser_->RunScript(QStringLiteral("window.scrollBy({top: %1, behavior: 'instant'});")
                                .arg((drag_.lastY - y) / (factor > 0 ? factor : 1.0)));
        drag_.lastY = y;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            const QPoint at = mouse->globalPosition().toPoint();
            drag_.lastY = at.y();
            if (PopupMenuAt(MouseGeometry(), at.x(), at.y()))
                ShowPopupMenu(at);
            return true;
        }
        // Releasing any button other than the right one ends a drag.
        drag_.active = false;
        break;
    }
    case QEvent::ContextMenu:
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillby
