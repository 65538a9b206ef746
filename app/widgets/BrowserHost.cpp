#include "app/widgets/BrowserHost.h"

#include <QOpenGLWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace quillby {

BrowserHost::BrowserHost(QWidget* parent)
    : QWidget(parent), inner_(new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint))
{
    auto* fill = new QVBoxLayout(inner_);
    fill->setContentsMargins(0, 0, 0, 0);
    // The inner window is made for OpenGL composition from the start: were it switched when the
    // browser view joins, Qt would re-create its native window under the container.
    auto* mark = new QOpenGLWidget(inner_);
    mark->setAttribute(Qt::WA_DontShowOnScreen);
    mark->hide();
    inner_->winId();
    QWidget* container = QWidget::createWindowContainer(inner_->windowHandle(), this);
    container->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);
}

BrowserHost::~BrowserHost()
{
    // The inner widget is no child of the host: it is deleted here, and its window with it; the
    // container then has nothing left to delete.
    delete inner_;
}

void BrowserHost::resizeEvent(QResizeEvent* event)
{
    // The container sizes the embedded window, not the widget that owns it.
    inner_->setGeometry(QRect(QPoint(), size()));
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
