#pragma once

#include <QRegion>
#include <QWidget>

namespace quillby {

// Makes `window` (a top-level widget not shown yet) compose through OpenGL from its first
// showing, as a browser view in it needs. Without it, Qt re-creates the window's native window
// when a view joins the window that shows, and a modal dialog re-created that way no longer holds
// the program: the other windows take clicks again.
void ComposeForBrowser(QWidget& window);

// Holds a browser view in a window of its own, embedded where this widget stands.
//
// A browser view draws into a texture, and Qt composes the whole top-level window of such a
// widget through OpenGL from then on, re-creating that window's native window the first time one
// joins it. The main window is kept out of that: re-creating it destroys the native window of the
// book view's container under the container (a crash in the next layout), and composing every
// repaint of the shelf through OpenGL costs CPU even while the window is idle. In a window of its
// own, only the browser's window is composed through OpenGL.
//
// That window has no parent widget: Qt decides how a window composes when it makes the window's
// native window, from every widget below it, windows of their own included. Were the browser's
// window a child, a main window made after it would compose through OpenGL and then try to draw
// its plain native children (the containers) through OpenGL too, which fails with a warning on
// every frame.
class BrowserHost : public QWidget {
public:
    explicit BrowserHost(QWidget* parent = nullptr);
    ~BrowserHost() override;

    // The widget the browser view goes in; its layout makes the view fill it. It is owned here,
    // not a child widget of the host.
    QWidget* Inner() const { return inner_; }

    // Leaves `covered` (in the host's coordinates) out of the browser's window, so the widgets
    // that float over the browser there show: a native window lies over every plain widget of the
    // window it is embedded in.
    void LeaveOut(const QRegion& covered);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ApplyMask();

    QWidget* inner_;
    QWidget* container_;
    QRegion covered_;
};

}  // namespace quillby
