#pragma once

#include <QOpenGLWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "engines/bookview/BookViewInput.h"
#include "engines/bookview/BookViewModel.h"

class QOffscreenSurface;
class QOpenGLFunctions_1_1;

namespace quillby {

class BookViewPainter;

// The OpenGL book view on which page-image books are read: a vertical strip of rows of one or
// two pages that the reader scrolls, pages through and zooms. The model (BookViewModel) holds
// the layout; this widget paints it with fixed-function OpenGL and turns mouse input into
// model operations.
//
// The view is a window of its own, embedded in its panel through a window container: an OpenGL
// widget would send every repaint of the main window through OpenGL composition for good, even
// while the shelf shows. The view keeps one compatibility-profile context for its whole life:
// it is attached once to its panel and never moves to another window, and InitGL only makes
// sure it exists.
class GLBookRenderer : public QOpenGLWindow {
    Q_OBJECT
public:
    using TBookViewEvent = std::function<void(GLBookRenderer& view, const QString& name, double value)>;
    using AfterPaint = std::function<void(GLBookRenderer& view)>;

    // The surface format the view asks for (OpenGL 2.1 compatibility, 24-bit colour, 16-bit depth).
    static QSurfaceFormat ViewFormat();

    GLBookRenderer(IBookTextureSource& textures, TAnimateThread& animations);
    ~GLBookRenderer() override;

    // Embeds the view in the panel, filling it; the panel's container then owns the view.
    void AttachToPanel(QWidget* panel);
    // The widget holding the view in its panel; null before AttachToPanel.
    QWidget* Container() const { return container_; }
    void InitGL();
    bool GlReady() const { return glReady_; }
    // Makes the view's context current (for texture uploads outside painting): on the view's window
    // while it is shown, else on an offscreen surface; false before the context exists.
    bool MakeContextCurrent();
    // Paints at once rather than at the next update request (scripted scrolling, read-back).
    void PaintNow();

    void SetCacheFolder(const std::string& folder) { model_.SetCacheFolder(folder); }
    bool OpenBook(const std::string& bookId, int pageCount, int packSize, const std::string& bookFolder);
    void CloseBook() { model_.CloseBook(); }
    void SetOnViewEvent(TBookViewEvent callback);
    void SetOnAfterPaint(AfterPaint callback) { onAfterPaint_ = std::move(callback); }
    void SetFullScreen(bool fullScreen) { model_.SetFullScreen(fullScreen); }
    void SetPagesPerRow(int n) { model_.SetPagesPerRow(n); }
    void SetInvertReadDirection(bool invert);

    int GetCurrentPage() const { return model_.GetCurrentPage(); }
    void SettleCurrentPage() { model_.SettleCurrentPage(); }
    void GoToPage(int page, bool scroll, bool force) { model_.GoToPage(page, scroll, force); }
    void PreviousPage() { model_.PreviousPage(); }
    void NextPage() { model_.NextPage(); }
    void PreviousSection() { model_.PreviousSection(); }
    void NextSection() { model_.NextSection(); }
    void SetZoom(double z) { model_.SetZoom(z); }
    double Zoom() const { return model_.Zoom(); }
    int FitWidth() { return model_.FitWidth(); }
    int FitHeight() { return model_.FitHeight(); }
    double ScrollByWheel(double delta) { return model_.ScrollByWheel(delta); }

    BookViewModel& Model() { return model_; }
    BookViewInput& Input() { return input_; }
    int PaintCount() const { return paintCount_; }
    // Paints the view asked for itself (the window system's expose events not counted).
    int RepaintRequests() const { return repaintRequests_; }
    // A repaint was asked for and has not happened yet (a window paints at its next update
    // request, not when the event queue next runs dry).
    bool RepaintPending() const { return repaintPending_; }
    bool ZoomSettlePending() const { return zoomSettleTimer_.isActive(); }

signals:
    // A frame was painted (after the after-paint callback): for the screen's own watchers, which
    // leave that callback to the view's owner.
    void FramePainted();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;  // entering and leaving the view, its platform window shown

private:
    void SetCursorShape(BookViewInput::Cursor cursor);
    void SyncSizes();
    void ScheduleRepaint();
    void PassToPanel(QMouseEvent& event);
    void PassContextMenuToPanel(QMouseEvent& event);

    IBookTextureSource& textures_;
    TAnimateThread& animations_;
    BookViewModel model_;
    BookViewInput input_;
    QPointer<QWidget> panel_;
    QPointer<QWidget> container_;
    QTimer zoomSettleTimer_;
    QTimer autoScrollTimer_;
    QOpenGLFunctions_1_1* gl_ = nullptr;
    std::unique_ptr<QOffscreenSurface> offscreen_;
    std::unique_ptr<BookViewPainter> painter_;
    TBookViewEvent onViewEvent_;
    AfterPaint onAfterPaint_;
    bool glReady_ = false;
    bool repaintPending_ = false;
    bool animationHooked_ = false;
    bool surfaceShown_ = false;  // the window system has shown the present platform window
    int paintCount_ = 0;
    int repaintRequests_ = 0;
};

}  // namespace quillby
