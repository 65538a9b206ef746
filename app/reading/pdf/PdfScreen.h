#pragma once

#include <QWidget>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;

namespace quillby {

class IBookTextureSource;
class TAnimateThread;
class GLBookRenderer;

// The page-image reading screen (PanelReader): the toolbar, the OpenGL book view on PanelBookView,
// its scroll bar, the loading and lite-mode panels and the full-screen buttons.
class PdfScreen : public QWidget {
    Q_OBJECT
public:
    // Without a texture source and an animation driver (widget tests, where OpenGL is not
    // available) the screen has no book view.
    PdfScreen(IBookTextureSource* textures, TAnimateThread* animations, QWidget* parent);
    ~PdfScreen() override;

    // The screen's part of TFormMain.FormResize.
    void LayOut();

    // TFormMain.FormMouseWheel on this screen: with Ctrl the wheel zooms, without it scrolls.
    void WheelTurned(int delta, bool ctrl);
    // The zoom box's position (50..250), stored as "nuv zoom" when the window closes.
    int ZoomPosition() const;

    // Closes the book open on this screen (the screen's part of ButtonBackClick).
    void CloseBook();

    // Makes the book view's context current for texture uploads; false without a view.
    bool MakeViewContextCurrent();

protected:
    // The book view joins the window the first time this screen shows.
    void showEvent(QShowEvent* event) override;

private:
    void BuildToolbar();
    void BuildPanels();
    void StackOverBookView();

    GLBookRenderer* bookView_ = nullptr;
    QWidget* panelHeadReader_ = nullptr;
    QWidget* panelBookView_ = nullptr;
    QScrollBar* scrollBarReader_ = nullptr;
    QLabel* panelLoadingPDF_ = nullptr;
    QWidget* panelLiteModeHint_ = nullptr;
    QPushButton* openStruct_ = nullptr;
    QSlider* trackBarZoom_ = nullptr;
    // The panels and buttons that lie over the book view when they show.
    std::vector<QWidget*> overBookView_;
};

}  // namespace quillby
