/*
 * Sets up a plain white window that can host a private browser view, opens hidden off-the-record
 * views in it and tears them down again.
 */
#include "app/login/PrivateBrowser.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

#include "app/widgets/BrowserHost.h"

namespace quillby {

void MakeBrowserHost(QWidget& window)
{
    window.setAutoFillBackground(true);
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    ComposeForBrowser(window);
}

BrowserView* OpenPrivateBrowser(QWidget* host)
{
    BrowserView* view = Browsers().NewView(host, BrowserView::Profile::OffTheRecord);
    QWidget* widget = view->Widget();
    widget->setObjectName(QStringLiteral("webview"));
    if (host->layout())
        host->layout()->addWidget(widget);
    widget->hide();
    return view;
}

void DropPrivateBrowser(QPointer<BrowserView>& view, QObject* listener)
{
    if (!view)
        return;
    // The caller's pointer is cleared before teardown, so it reads null from here on, while
    // `dropped` keeps the view for the remaining steps.
    BrowserView* dropped = view;
    view = nullptr;
    dropped->disconnect(listener);
    dropped->Stop();
    // The view owns the page, which owns its private profile.
    delete dropped->Widget();
}

}  // namespace quillby
