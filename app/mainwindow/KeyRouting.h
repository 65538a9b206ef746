#pragma once

#include <QChar>

class QEvent;
class QLineEdit;
class QObject;
class QWidget;
class QWindow;

namespace quillby {

struct MainMenus;

// What the page-image screen's keys and its View menu do; each action is the handler of the
// toolbar button or menu item with the same effect.
class IPdfReadingKeys {
public:
    virtual ~IPdfReadingKeys() = default;
    // The book view is in full screen.
    virtual bool FullScreen() const = 0;
    // The toolbar PanelHeadReader shows.
    virtual bool ToolbarShown() const = 0;
    virtual void Fullscreen1Click() = 0;
    virtual void ScrollByWheel(int delta) = 0;
    virtual void ButtonBackClick() = 0;  // back to the shelf
    virtual void ButtonZoomInClick() = 0;
    virtual void ButtonZoomOutClick() = 0;
    virtual void ButtonViewWidthClick() = 0;
    virtual void ButtonViewHeightClick() = 0;
    virtual void Singlepage1Click() = 0;
    virtual void Twopage1Click() = 0;
    virtual void ButtonBackwardClick() = 0;  // previous page
    virtual void ButtonForwardClick() = 0;  // next page
    virtual void Previoussectionup1Click() = 0;
    virtual void Nextsectiondown1Click() = 0;
    virtual void DayModeClick() = 0;
    virtual void NightModeClick() = 0;
    virtual void SepiaModeClick() = 0;
    // The page box takes the focus and the digit, with the caret after it, so that the digits
    // typed next follow it (TypeDigitIntoPageBox does this for a real box).
    virtual void TypePageDigit(QChar digit) = 0;
};

// What the EPUB screen's keys and its View menu do.
class IEpubReadingKeys {
public:
    virtual ~IEpubReadingKeys() = default;
    // The toolbar PanelEpubHead shows (it hides in full screen).
    virtual bool ToolbarShown() const = 0;
    virtual void FullScreenEpubClick() = 0;
    virtual void ZoomInClick() = 0;
    virtual void ZoomOutClick() = 0;
    virtual void PreviousChapterClick() = 0;
    virtual void NextChapterClick() = 0;
    virtual void DayModeClick() = 0;
    virtual void NightModeClick() = 0;
    virtual void SepiaModeClick() = 0;
    virtual void ContentsClick() = 0;  // table of contents
};

// A key as the window sees it: the Qt key code and whether it came from the numeric pad.
struct KeyPress {
    int key = 0;
    bool keypad = false;
};

// The window's keyboard: which key reaches which action on which screen. No key does anything on
// the shelf; on the reading screens a key reaches its action wherever the focus is among the
// window's own windows, except in an edit box, which keeps what is typed into it.
class KeyRouting {
public:
    KeyRouting(IPdfReadingKeys& pdf, IEpubReadingKeys& epub) : pdf_(pdf), epub_(epub) { }

    // TFormMain.FormKeyDown; true when the key did something.
    bool FormKeyDown(KeyPress key, bool pdfShowing, bool epubShowing);
    // TFormMain.FormKeyUp: any key released clears the Ctrl state.
    void FormKeyUp() { ctrlHeld_ = false; }
    bool CtrlHeld() const { return ctrlHeld_; }

    // The keys of the window and of every window embedded in it, seen by an application-wide
    // filter where they enter the program: at the native window that has the keyboard focus.
    // Acts on a key press unless the focus widget there is an edit box; true when the key was used.
    bool HandleKeyEvent(const QWidget& window, QObject* watched, QEvent* event, bool pdfShowing, bool epubShowing);

    // The View menus' items reach the same actions as their keys.
    void ConnectViewMenus(const MainMenus& menus);

private:
    bool PdfKeyDown(KeyPress key);
    bool EpubKeyDown(KeyPress key);

    IPdfReadingKeys& pdf_;
    IEpubReadingKeys& epub_;
    bool ctrlHeld_ = false;
};

// An edit box (or a widget inside one) keeps the keys typed into it.
bool FocusKeepsKeys(const QWidget* focus);

// `reached` is the window's own native window or one embedded in it, however deep: a browser or a
// view in a window of its own counts as part of the window it stands in; a dialog does not.
bool EmbeddedIn(const QWindow& reached, const QWidget& window);

// What the page box does with a digit typed on the page-image screen: it takes the focus and the
// digit, and the caret goes after it.
void TypeDigitIntoPageBox(QLineEdit& box, QChar digit);

}  // namespace quillby
