#include "engines/bookview/GLBookRenderer.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QOffscreenSurface>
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

GLBookRenderer::GLBookRenderer(IBookTextureSource& textures, TAnimateThread& animations)
    : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate), textures_(textures), animations_(animations),
      model_(textures, ViewAnimation {animations}), input_(model_)
{
    setFormat(ViewFormat());
    // A click on the view leaves the keyboard focus where it was in the main window.
    setFlag(Qt::WindowDoesNotAcceptFocus);

    zoomSettleTimer_.setInterval(700);
    zoomSettleTimer_.setSingleShot(true);
    connect(&zoomSettleTimer_, &QTimer::timeout, this, [this] { model_.ZoomSettleTimer(); });
    autoScrollTimer_.setInterval(50);
    connect(&autoScrollTimer_, &QTimer::timeout, this, [this] { input_.AutoScrollTimer(QCursor::pos().y()); });

    model_.SetOnRepaint([this] { ScheduleRepaint(); });
    model_.SetOnRestartZoomSettle([this] { zoomSettleTimer_.start(); });
    model_.SetOnSettleZoomNow([this] {
        zoomSettleTimer_.stop();
        model_.ZoomSettleTimer();
    });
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
    // Textures are deleted in the view's context (current on an offscreen surface once the
    // container has destroyed the window's own).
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
    ScheduleRepaint();
}

void GLBookRenderer::AttachToPanel(QWidget* panel)
{
    if (!panel || panel_)
        return;
    panel_ = panel;
    container_ = QWidget::createWindowContainer(this, panel);
    container_->setObjectName(objectName());
    container_->setFocusPolicy(Qt::NoFocus);
    container_->setGeometry(panel->rect());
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
                ScheduleRepaint();
        });
        animations_.Resume();
    }
    // The container shows and hides the view with its panel: shown on its own, the view would
    // lie over whatever screen the main window shows.
    if (container_)
        container_->show();
    ScheduleRepaint();
}

bool GLBookRenderer::MakeContextCurrent()
{
    QOpenGLContext* glContext = context();
    if (!glContext)
        return false;
    // The window's own surface once the window system has shown it, also while it is hidden: the
    // GL library drops a window's buffers as soon as no context has the window current, and
    // making them again costs the reading screen's first frame some tens of milliseconds. Before
    // that, and from the moment Qt destroys the platform window (the main window re-creates its
    // native windows when the browser first shows), textures, which belong to the context, are
    // uploaded and deleted through an offscreen surface.
    if (handle() && (isExposed() || surfaceShown_)) {
        makeCurrent();
        return true;
    }
    if (!offscreen_) {
        offscreen_ = std::make_unique<QOffscreenSurface>(screen());
        offscreen_->setFormat(glContext->format());
        offscreen_->create();
    }
    return glContext->makeCurrent(offscreen_.get());
}

void GLBookRenderer::ScheduleRepaint()
{
    repaintPending_ = true;
    ++repaintRequests_;
    update();
}

void GLBookRenderer::PaintNow()
{
    if (!isExposed())
        return;
    ++repaintRequests_;
    // The update marks the window dirty; the request delivered now paints and swaps it, and the
    // one queued by update() then finds nothing left to paint.
    update();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(this, &request);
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
    repaintPending_ = false;
    if (!glReady_)
        return;
    ++paintCount_;
    // A paint that comes before the animation's next tick (an expose while the thread was busy)
    // shows the animations where their clocks have them, not where the last tick left them.
    animations_.Step();
    painter_->Init();
    painter_->SetProjection(width(), height());
    painter_->Paint(model_, [this] {
        if (onAfterPaint_)
            onAfterPaint_(*this);
    });
    model_.FramePainted();
    emit FramePainted();
}

void GLBookRenderer::SyncSizes()
{
    model_.SetViewSize(width(), height());
    if (panel_)
        model_.SetParentSize(panel_->width(), panel_->height());
}

void GLBookRenderer::resizeEvent(QResizeEvent* event)
{
    QOpenGLWindow::resizeEvent(event);
    SyncSizes();
}

bool GLBookRenderer::eventFilter(QObject* watched, QEvent* event)
{
    // Anchored to all four sides of the panel.
    if (watched == panel_ && event->type() == QEvent::Resize && container_) {
        container_->setGeometry(panel_->rect());
        SyncSizes();
    }
    return QOpenGLWindow::eventFilter(watched, event);
}

void GLBookRenderer::PassToPanel(QMouseEvent& event)
{
    // A window passes no unhandled mouse event on to the widgets under it, as a child widget
    // did: the panel gets it here.
    if (!panel_)
        return;
    const QPointF global = event.globalPosition();
    const QPointF local = panel_->mapFromGlobal(global);
    QMouseEvent passed(event.type(), local, local, global, event.button(), event.buttons(), event.modifiers(),
                       event.pointingDevice());
    QCoreApplication::sendEvent(panel_, &passed);
}

void GLBookRenderer::PassContextMenuToPanel(QMouseEvent& event)
{
    // A right press asks for the panel's context menu whether or not the view used the press.
    if (!panel_ || event.button() != Qt::RightButton)
        return;
    const QPoint global = event.globalPosition().toPoint();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, panel_->mapFromGlobal(global), global, event.modifiers());
    QCoreApplication::sendEvent(panel_, &menu);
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
    // The panel learns of every press, used here or not: a click on the book closes what the
    // screen shows over it (the lite-mode hint), as a click on the panel did.
    PassToPanel(*event);
    PassContextMenuToPanel(*event);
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
    const int parentTop = panel_ ? panel_->mapToGlobal(QPoint(0, 0)).y() : mapToGlobal(QPoint(0, 0)).y();
    input_.DblClick(event->globalPosition().toPoint().y(), parentTop);
    PassToPanel(*event);
}

void GLBookRenderer::wheelEvent(QWheelEvent* event)
{
    // The main window turns the wheel anywhere on it into zoom or scroll through an event filter
    // on its widgets, which never sees this window's events: the container is offered the wheel
    // first (a sent wheel event goes to that widget alone), and the view scrolls itself only
    // when nobody took it.
    if (container_) {
        const QPointF local = container_->mapFromGlobal(event->globalPosition());
        QWheelEvent offered(local, event->globalPosition(), event->pixelDelta(), event->angleDelta(), event->buttons(),
                            event->modifiers(), event->phase(), event->inverted(), event->source(),
                            event->pointingDevice());
        QCoreApplication::sendEvent(container_, &offered);
        if (offered.isAccepted()) {
            event->accept();
            return;
        }
    }
    ScrollByWheel(event->angleDelta().y());
    event->accept();
}

bool GLBookRenderer::event(QEvent* event)
{
    if (event->type() == QEvent::Enter)
        input_.MouseEnter();
    else if (event->type() == QEvent::Leave)
        input_.MouseLeave();
    else if (event->type() == QEvent::PlatformSurface)
        surfaceShown_ = false;  // a new platform window, or the present one about to go
    const bool handled = QOpenGLWindow::event(event);
    if (event->type() == QEvent::Expose && isExposed())
        surfaceShown_ = true;
    return handled;
}

}  // namespace quillby
