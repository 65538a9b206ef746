/*
 * Sends key presses to the actions of the page-image and EPUB reading screens. An application-wide
 * event filter calls HandleKeyEvent, which lets a press through only when it reaches the main
 * window's native window or one embedded in it, with no menu, dialog or edit box in the way.
 * FormKeyDown then offers the key to the screen or screens that show. Each screen handles its
 * special keys in code and the rest through a row table, where the first matching row wins.
 * ConnectViewMenus binds the View menu items to the same member pointers, so a menu item and its
 * key run one action. A key release only clears the Ctrl flag.
 */
#include "app/mainwindow/KeyRouting.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

#include "app/mainwindow/MainMenu.h"

namespace quillby {
namespace {

// Where a key must come from: the numeric pad, the main keyboard, or either.
enum class From { Either, Pad, Main };

// One key binding for the page-image screen: the Qt key code, which keyboard it must come from,
// and the IPdfReadingKeys member it calls.
struct PdfRow {
    int key;
    From from;
    void (IPdfReadingKeys::*action)();
};

// Plus and minus are the numeric pad's and the main keyboard's ("=" and "-", shifted or not).
constexpr PdfRow kPdfRows[] = {
    {Qt::Key_Plus, From::Either, &IPdfReadingKeys::ButtonZoomInClick},
    {Qt::Key_Equal, From::Main, &IPdfReadingKeys::ButtonZoomInClick},
    {Qt::Key_Minus, From::Either, &IPdfReadingKeys::ButtonZoomOutClick},
    {Qt::Key_Underscore, From::Main, &IPdfReadingKeys::ButtonZoomOutClick},
    {Qt::Key_W, From::Either, &IPdfReadingKeys::ButtonViewWidthClick},
    {Qt::Key_H, From::Either, &IPdfReadingKeys::ButtonViewHeightClick},
    {Qt::Key_S, From::Either, &IPdfReadingKeys::Singlepage1Click},
    {Qt::Key_T, From::Either, &IPdfReadingKeys::Twopage1Click},
    {Qt::Key_Left, From::Either, &IPdfReadingKeys::ButtonBackwardClick},
    {Qt::Key_Right, From::Either, &IPdfReadingKeys::ButtonForwardClick},
    {Qt::Key_PageUp, From::Either, &IPdfReadingKeys::Previoussectionup1Click},
    {Qt::Key_Up, From::Either, &IPdfReadingKeys::Previoussectionup1Click},
    {Qt::Key_PageDown, From::Either, &IPdfReadingKeys::Nextsectiondown1Click},
    {Qt::Key_Down, From::Either, &IPdfReadingKeys::Nextsectiondown1Click},
    {Qt::Key_Space, From::Either, &IPdfReadingKeys::Nextsectiondown1Click},
    {Qt::Key_D, From::Either, &IPdfReadingKeys::DayModeClick},
    {Qt::Key_N, From::Either, &IPdfReadingKeys::NightModeClick},
    {Qt::Key_P, From::Either, &IPdfReadingKeys::SepiaModeClick},
};

// The EPUB screen's binding, matched the same way as PdfRow but calling IEpubReadingKeys.
struct EpubRow {
    int key;
    From from;
    void (IEpubReadingKeys::*action)();
};

// Zoom here is the numeric pad's only; S is sepia, T the table of contents.
constexpr EpubRow kEpubRows[] = {
    {Qt::Key_F11, From::Either, &IEpubReadingKeys::FullScreenEpubClick},
    {Qt::Key_Plus, From::Pad, &IEpubReadingKeys::ZoomInClick},
    {Qt::Key_Minus, From::Pad, &IEpubReadingKeys::ZoomOutClick},
    {Qt::Key_Left, From::Either, &IEpubReadingKeys::PreviousChapterClick},
    {Qt::Key_Right, From::Either, &IEpubReadingKeys::NextChapterClick},
    {Qt::Key_D, From::Either, &IEpubReadingKeys::DayModeClick},
    {Qt::Key_N, From::Either, &IEpubReadingKeys::NightModeClick},
    {Qt::Key_S, From::Either, &IEpubReadingKeys::SepiaModeClick},
    {Qt::Key_T, From::Either, &IEpubReadingKeys::ContentsClick},
};

// With From::Either, any press of the key matches; otherwise the press's keypad flag must agree.
// Example: a main-keyboard plus (Key_Plus, keypad false) against the EPUB row {Key_Plus, Pad}
// gives (true == false), so no match, and main-keyboard plus does not zoom an EPUB.
bool Matches(int key, From from, KeyPress press)
{
    if (key != press.key)
        return false;
    return from == From::Either || (from == From::Pad) == press.keypad;
}

}  // namespace

// Both screens get the key when both flags are set. EpubKeyDown is written first in the OR, so it
// runs even if the PDF screen already used the key. With neither flag set the result is false, so
// no key acts on the shelf.
bool KeyRouting::FormKeyDown(KeyPress key, bool pdfShowing, bool epubShowing)
{
    bool used = false;
    if (pdfShowing)
        used = PdfKeyDown(key);
    if (epubShowing)
        used = EpubKeyDown(key) || used;
    return used;
}

bool KeyRouting::PdfKeyDown(KeyPress key)
{
    // These keys are tested before the table. Ctrl only records that it is held and triggers no
    // action.
    switch (key.key) {
    case Qt::Key_Control:
        ctrlHeld_ = true;
        return true;
    case Qt::Key_F11:
        pdf_.Fullscreen1Click();
        pdf_.ScrollByWheel(0);
        return true;
    // Escape leaves full screen first. Only from the normal view does it go back to the shelf.
    case Qt::Key_Escape:
        if (pdf_.FullScreen()) {
            pdf_.Fullscreen1Click();
            pdf_.ScrollByWheel(0);
        } else {
            pdf_.ButtonBackClick();
        }
        return true;
    default:
        break;
    }
    // Qt::Key_0 to Key_9 are consecutive codes, so subtracting Key_0 gives the digit: Key_7
    // becomes u'7'. While the toolbar is hidden a digit goes unused and false is returned.
    if (key.key >= Qt::Key_0 && key.key <= Qt::Key_9) {
        if (!pdf_.ToolbarShown())
            return false;
        pdf_.TypePageDigit(QChar(static_cast<char16_t>(u'0' + (key.key - Qt::Key_0))));
        return true;
    }
    // First match wins. For example, Key_Equal from the main keyboard zooms in, but Key_Equal from
    // the pad matches no row.
    for (const PdfRow& row : kPdfRows) {
        if (Matches(row.key, row.from, key)) {
            (pdf_.*row.action)();
            return true;
        }
    }
    return false;
}

bool KeyRouting::EpubKeyDown(KeyPress key)
{
    // Esc only leaves full screen; it never goes back to the shelf.
    if (key.key == Qt::Key_Escape) {
        // With the toolbar showing, the view is not in full screen, so Escape is left unused and
        // false lets it go on.
        if (epub_.ToolbarShown())
            return false;
        epub_.FullScreenEpubClick();
        return true;
    }
    // F11 reaches FullScreenEpubClick through its row, so it both enters and leaves full screen.
    for (const EpubRow& row : kEpubRows) {
        if (Matches(row.key, row.from, key)) {
            (epub_.*row.action)();
            return true;
        }
    }
    return false;
}

bool KeyRouting::HandleKeyEvent(const QWidget& window, QObject* watched, QEvent* event, bool pdfShowing,
                                bool epubShowing)
{
    // Every other event type passes on untouched.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    // Every key enters the program at the native window that holds the keyboard focus, before any
    // widget sees it: the main window, or a window embedded in it (the chapter's browser, the book
    // view), whichever the last click went to.
    if (!watched->isWindowType() || !EmbeddedIn(*static_cast<QWindow*>(watched), window))
        return false;
    // A release clears the Ctrl flag but is never consumed, so it still reaches its widget.
    if (event->type() == QEvent::KeyRelease) {
        FormKeyUp();
        return false;
    }
    // A menu or a dialog open over the window takes its keys itself.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return false;
    // The focus object of the native window the key reached. If that object is not a widget, the
    // cast gives null and FocusKeepsKeys answers false.
    if (FocusKeepsKeys(qobject_cast<const QWidget*>(static_cast<QWindow*>(watched)->focusObject())))
        return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    // The keypad flag comes from Qt::KeypadModifier, which is how the pad's plus and minus differ
    // from the main keyboard's.
    return FormKeyDown({press->key(), press->modifiers().testFlag(Qt::KeypadModifier)}, pdfShowing, epubShowing);
}

// Items are found by object name among each menu's children, and a name not found is skipped
// without notice. The menu is the connection's context, so the connection ends with the menu. The
// lambda captures this, so KeyRouting must stay alive while the menu can fire.
void KeyRouting::ConnectViewMenus(const MainMenus& menus)
{
    struct PdfItem {
        const char* name;
        void (IPdfReadingKeys::*action)();
    };
    const PdfItem pdfItems[] = {
        {"Z1", &IPdfReadingKeys::ButtonZoomInClick},
        {"Zoomout1", &IPdfReadingKeys::ButtonZoomOutClick},
        {"Fittowidth1", &IPdfReadingKeys::ButtonViewWidthClick},
        {"Fittoheight1", &IPdfReadingKeys::ButtonViewHeightClick},
        {"Singlepage1", &IPdfReadingKeys::Singlepage1Click},
        {"Twopage1", &IPdfReadingKeys::Twopage1Click},
        {"Daymode1", &IPdfReadingKeys::DayModeClick},
        {"Nightmode1", &IPdfReadingKeys::NightModeClick},
        {"Sepiamode1", &IPdfReadingKeys::SepiaModeClick},
    };
    for (const PdfItem& item : pdfItems)
        if (auto* action = menus.pdfView->findChild<QAction*>(QString::fromLatin1(item.name)))
            QObject::connect(action, &QAction::triggered, menus.pdfView, [this, item] { (pdf_.*item.action)(); });

    struct EpubItem {
        const char* name;
        void (IEpubReadingKeys::*action)();
    };
    const EpubItem epubItems[] = {
        {"FullscreenF111", &IEpubReadingKeys::FullScreenEpubClick},
        {"Zoomin2", &IEpubReadingKeys::ZoomInClick},
        {"Zoomout3", &IEpubReadingKeys::ZoomOutClick},
        {"PreviousChapterKeyLeft1", &IEpubReadingKeys::PreviousChapterClick},
        {"NextChapterKeyright2", &IEpubReadingKeys::NextChapterClick},
        {"DaymodeD2", &IEpubReadingKeys::DayModeClick},
        {"NightMode2", &IEpubReadingKeys::NightModeClick},
        {"SepiaMode2", &IEpubReadingKeys::SepiaModeClick},
        {"Contenttable1", &IEpubReadingKeys::ContentsClick},
    };
    for (const EpubItem& item : epubItems)
        if (auto* action = menus.epubView->findChild<QAction*>(QString::fromLatin1(item.name)))
            QObject::connect(action, &QAction::triggered, menus.epubView, [this, item] { (epub_.*item.action)(); });
}

// Walks from the focus widget up through its parents and stops at the first window, so a child
// inside an edit box counts too. An edit box in an enclosing window does not count. A null focus
// gives false.
bool FocusKeepsKeys(const QWidget* focus)
{
    for (const QWidget* w = focus; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

// Climbs the QWindow parents to the topmost one and compares it with the widget's native handle. A
// dialog is a top-level window of its own, so it fails. If the widget has no native handle yet,
// windowHandle() is null and the answer is false.
bool EmbeddedIn(const QWindow& reached, const QWidget& window)
{
    const QWindow* top = &reached;
    while (top->parent())
        top = top->parent();
    return top == window.windowHandle();
}

void TypeDigitIntoPageBox(QLineEdit& box, QChar digit)
{
    // The key may have reached a window embedded in the box's (the book view after a click on the
    // page): the digits typed next go to the box only once its window has the keyboard again.
    if (QWindow* focusWindow = QGuiApplication::focusWindow();
        focusWindow && focusWindow != box.window()->windowHandle())
        box.activateWindow();
    // Focus is set after the window is activated, so the box holds the keyboard within a window
    // that has it.
    box.setFocus();
    // Any page number already in the box is replaced by this single digit.
    box.setText(QString(digit));
    box.setCursorPosition(2);
}

}  // namespace quillby
