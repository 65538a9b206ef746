#include "app/widgets/BrowserHost.h"

#include <QOpenGLWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace quillby {

void ComposeForBrowser(QWidget& window)
{
    // Qt picks a window's composition from the widgets in it when it makes the native window: a
    // hidden OpenGL widget is enough to pick OpenGL.
    auto* mark = new QOpenGLWidget(&window);
    mark->setAttribute(Qt::WA_DontShowOnScreen);
    mark->hide();
}

BrowserHost::BrowserHost(QWidget* parent)
    : QWidget(parent), inner_(new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint))
{
    auto* fill = new QVBoxLayout(inner_);
    fill->setContentsMargins(0, 0, 0, 0);
    // The inner window is made for OpenGL composition from the start: were it switched when the
    // browser view joins, Qt would re-create its native window under the container.
    ComposeForBrowser(*inner_);
    inner_->winId();
    container_ = QWidget::createWindowContainer(inner_->windowHandle(), this);
    container_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container_);
}

BrowserHost::~BrowserHost()
{
    // The inner widget is no child of the host: it is deleted here, and its window with it; the
    // container then has nothing left to delete.
    delete inner_;
}

void BrowserHost::LeaveOut(const QRegion& covered)
{
    covered_ = covered;
    ApplyMask();
}

void BrowserHost::ApplyMask()
{
    // Both the container's window and the browser's window inside it are cut: the X server does
    // not clip a child window by its parent's shape.
    if (covered_.isEmpty()) {
        container_->clearMask();
        inner_->clearMask();
        return;
    }
    const QRegion shown = QRegion(rect()) - covered_;
    container_->setMask(shown);
    inner_->setMask(shown);
}

void BrowserHost::resizeEvent(QResizeEvent* event)
{
    // The container sizes the embedded window, not the widget that owns it.
    inner_->setGeometry(QRect(QPoint(), size()));
    ApplyMask();
    QWidget::resizeEvent(event);
}

void BrowserHost::showEvent(QShowEvent* event)
{
    // A widget that is a window of its own shows only when told to.
    inner_->show();
    QWidget::showEvent(event);
}

void BrowserHost::hideEvent(QHideEvent* event)
{
    inner_->hide();
    QWidget::hideEvent(event);
}

}  // namespace quillby
