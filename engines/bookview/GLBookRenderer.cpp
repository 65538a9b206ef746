#include "engines/bookview/GLBookRenderer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QPixmap>
#include <QWheelEvent>

#include "engines/bookview/BookViewPainter.h"

namespace quillby {
namespace {

BookViewInput::Button ToButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return BookViewInput::Button::Left;
    case Qt::MiddleButton:
        return BookViewInput::Button::Middle;
    default:
        return BookViewInput::Button::Right;
    }
}

// The auto-scroll cursor from the program folder's picture; without it the cursor is blank.
QCursor AutoScrollCursor()
{
    const QPixmap picture(QCoreApplication::applicationDirPath() + "/system/ui-47.dat");
    if (picture.isNull())
        return QCursor(Qt::BlankCursor);
    return QCursor(picture, 15, 15);
}

}  // namespace

QSurfaceFormat GLBookRenderer::ViewFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(16);
    format.setStencilBufferSize(0);
    return format;
}

GLBookRenderer::GLBookRenderer(IBookTextureSource& textures, TAnimateThread& animations, QWidget* parent)
    : QOpenGLWidget(parent), textures_(textures), animations_(animations), model_(textures, ViewAnimation {animations}),
      input_(model_)
{
    setFormat(ViewFormat());
    setMouseTracking(false);
    setFocusPolicy(Qt::NoFocus);

    zoomSettleTimer_.setInterval(700);
    zoomSettleTimer_.setSingleShot(true);
    connect(&zoomSettleTimer_, &QTimer::timeout, this, [this] { model_.ZoomSettleTimer(); });
    autoScrollTimer_.setInterval(50);
    connect(&autoScrollTimer_, &QTimer::timeout, this, [this] { input_.AutoScrollTimer(QCursor::pos().y()); });

    model_.SetOnRepaint([this] { update(); });
    model_.SetOnRestartZoomSettle([this] { zoomSettleTimer_.start(); });
    input_.SetOnCursor([this](BookViewInput::Cursor c) { SetCursorShape(c); });
    input_.SetOnAutoScrollTimer([this](bool on) {
        if (on)
            autoScrollTimer_.start();
        else
            autoScrollTimer_.stop();
    });
}

GLBookRenderer::~GLBookRenderer()
{
    if (animationHooked_)
        animations_.SetOnChange(nullptr);
    if (panel_)
        panel_->removeEventFilter(this);
    // Textures are deleted in the view's context.
    MakeContextCurrent();
}

void GLBookRenderer::SetOnViewEvent(TBookViewEvent callback)
{
    onViewEvent_ = std::move(callback);
    if (!onViewEvent_) {
        model_.SetOnViewEvent(nullptr);
        return;
    }
    model_.SetOnViewEvent([this](const std::string& name, double value) {
        if (onViewEvent_)
            onViewEvent_(*this, QString::fromStdString(name), value);
    });
}

void GLBookRenderer::SetInvertReadDirection(bool invert)
{
    model_.SetInvertReadDirection(invert);
    update();
}

void GLBookRenderer::AttachToPanel(QWidget* panel)
{
    if (!panel || panel_)
        return;
    panel_ = panel;
    setParent(panel);
    setGeometry(panel->rect());
    panel->installEventFilter(this);
    model_.Attach(panel->width(), panel->height());
    SyncSizes();
}

void GLBookRenderer::InitGL()
{
    if (!animationHooked_) {
        animationHooked_ = true;
        animations_.SetOnChange([this](TAnimateThread&, bool changed) {
            if (changed)
                update();
        });
        animations_.Resume();
    }
    show();
    update();
}

bool GLBookRenderer::MakeContextCurrent()
{
    if (!context())
        return false;
    makeCurrent();
    return true;
}

bool GLBookRenderer::OpenBook(const std::string& bookId, int pageCount, int packSize, const std::string& bookFolder)
{
    // Thumbnails read from the page cache become textures at once: the context must be current.
    MakeContextCurrent();
    return model_.OpenBook(bookId, pageCount, packSize, bookFolder);
}

void GLBookRenderer::initializeGL()
{
    gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(context());
    if (!gl_)
        return;
    gl_->initializeOpenGLFunctions();
    painter_ = std::make_unique<BookViewPainter>(*gl_);
    painter_->Init();
    glReady_ = true;
}

void GLBookRenderer::resizeGL(int, int)
{
    // The projection is set at every paint (in logical pixels); nothing more to do here.
}

void GLBookRenderer::paintGL()
{
    if (!glReady_)
        return;
    ++paintCount_;
    painter_->Init();
    painter_->SetProjection(width(), height());
    painter_->Paint(model_, [this] {
        if (onAfterPaint_)
            onAfterPaint_(*this);
    });
}

void GLBookRenderer::SyncSizes()
{
    model_.SetViewSize(width(), height());
    if (panel_)
        model_.SetParentSize(panel_->width(), panel_->height());
}

void GLBookRenderer::resizeEvent(QResizeEvent* event)
{
    QOpenGLWidget::resizeEvent(event);
    SyncSizes();
}

bool GLBookRenderer::eventFilter(QObject* watched, QEvent* event)
{
    // Anchored to all four sides of the panel.
    if (watched == panel_ && event->type() == QEvent::Resize) {
        setGeometry(panel_->rect());
        SyncSizes();
    }
    return QOpenGLWidget::eventFilter(watched, event);
}

void GLBookRenderer::SetCursorShape(BookViewInput::Cursor cursor)
{
    switch (cursor) {
    case BookViewInput::Cursor::Arrow:
        setCursor(Qt::ArrowCursor);
        break;
    case BookViewInput::Cursor::AutoScroll:
        setCursor(AutoScrollCursor());
        break;
    case BookViewInput::Cursor::OpenHand:
        setCursor(Qt::OpenHandCursor);
        break;
    case BookViewInput::Cursor::ClosedHand:
        setCursor(Qt::ClosedHandCursor);
        break;
    }
}

void GLBookRenderer::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (input_.MouseDown(ToButton(event->button()), p.x(), p.y(), event->globalPosition().toPoint().y()))
        event->accept();
    else
        event->ignore();  // the panel's own handling (its context menu) follows
}

void GLBookRenderer::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (input_.MouseMove(p.x(), p.y()))
        event->accept();
    else
        event->ignore();
}

void GLBookRenderer::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    input_.MouseUp(ToButton(event->button()), p.x(), p.y());
    event->accept();
}

void GLBookRenderer::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget* parent = panel_ ? panel_.data() : parentWidget();
    const int parentTop = parent ? parent->mapToGlobal(QPoint(0, 0)).y() : mapToGlobal(QPoint(0, 0)).y();
    input_.DblClick(event->globalPosition().toPoint().y(), parentTop);
    event->ignore();
}

void GLBookRenderer::wheelEvent(QWheelEvent* event)
{
    ScrollByWheel(event->angleDelta().y());
    event->accept();
}

void GLBookRenderer::enterEvent(QEnterEvent* event)
{
    input_.MouseEnter();
    QOpenGLWidget::enterEvent(event);
}

void GLBookRenderer::leaveEvent(QEvent* event)
{
    input_.MouseLeave();
    QOpenGLWidget::leaveEvent(event);
}

}  // namespace quillby
