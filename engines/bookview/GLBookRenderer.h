#pragma once

#include <QOpenGLWidget>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "engines/bookview/BookViewInput.h"
#include "engines/bookview/BookViewModel.h"

class QOpenGLFunctions_1_1;

namespace quillby {

class BookViewPainter;

// The OpenGL book view on which page-image books are read: a vertical strip of rows of one or
// two pages that the reader scrolls, pages through and zooms. The model (BookViewModel) holds
// the layout; this widget paints it with fixed-function OpenGL and turns mouse input into
// model operations.
//
// The widget keeps one compatibility-profile context for its whole life: it is attached once
// to its panel and never moves to another window, and InitGL only makes sure it exists.
class GLBookRenderer : public QOpenGLWidget {
    Q_OBJECT
public:
    using TBookViewEvent = std::function<void(GLBookRenderer& view, const QString& name, double value)>;
    using AfterPaint = std::function<void(GLBookRenderer& view)>;

    // The surface format the view asks for (OpenGL 2.1 compatibility, 24-bit colour, 16-bit depth).
    static QSurfaceFormat ViewFormat();

    GLBookRenderer(IBookTextureSource& textures, TAnimateThread& animations, QWidget* parent = nullptr);
    ~GLBookRenderer() override;

    void AttachToPanel(QWidget* panel);
    void InitGL();
    bool GlReady() const { return glReady_; }
    // Makes the view's context current (for texture uploads outside painting); false before
    // the context exists.
    bool MakeContextCurrent();

    void SetCacheFolder(const std::string& folder) { model_.SetCacheFolder(folder); }
    bool OpenBook(const std::string& bookId, int pageCount, int packSize, const std::string& bookFolder);
    void CloseBook() { model_.CloseBook(); }
    void SetOnViewEvent(TBookViewEvent callback);
    void SetOnAfterPaint(AfterPaint callback) { onAfterPaint_ = std::move(callback); }
    void SetFullScreen(bool fullScreen) { model_.SetFullScreen(fullScreen); }
    void SetPagesPerRow(int n) { model_.SetPagesPerRow(n); }
    void SetInvertReadDirection(bool invert);

    int GetCurrentPage() const { return model_.GetCurrentPage(); }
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
    bool ZoomSettlePending() const { return zoomSettleTimer_.isActive(); }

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
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetCursorShape(BookViewInput::Cursor cursor);
    void SyncSizes();

    IBookTextureSource& textures_;
    TAnimateThread& animations_;
    BookViewModel model_;
    BookViewInput input_;
    QPointer<QWidget> panel_;
    QTimer zoomSettleTimer_;
    QTimer autoScrollTimer_;
    QOpenGLFunctions_1_1* gl_ = nullptr;
    std::unique_ptr<BookViewPainter> painter_;
    TBookViewEvent onViewEvent_;
    AfterPaint onAfterPaint_;
    bool glReady_ = false;
    bool animationHooked_ = false;
    int paintCount_ = 0;
};

}  // namespace quillby
