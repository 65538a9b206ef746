#include "app/login/PrivateBrowser.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "engines/browser/BrowserPage.h"

namespace quillby {

void MakeBrowserHost(QWidget& window)
{
    window.setAutoFillBackground(true);
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
}

QWebEngineView* OpenPrivateBrowser(QWidget* host)
{
    auto* view = new QWebEngineView(host);
    view->setObjectName(QStringLiteral("webview"));
    new BrowserPage(view, BrowserPage::Profile::OffTheRecord);
    if (host->layout())
        host->layout()->addWidget(view);
    view->hide();
    return view;
}

void DropPrivateBrowser(QPointer<QWebEngineView>& view, QObject* listener)
{
    if (!view)
        return;
    QWebEngineView* dropped = view;
    view = nullptr;
    dropped->page()->disconnect(listener);
    dropped->stop();
    // The view owns the page, which owns its private profile.
    delete dropped;
}

}  // namespace quillby
