// The media viewer: a window showing the book's multimedia list in a private browser page (the
// address carries the user's token, so nothing of the visit is kept). Nothing thrown gets past the
// C edge; every failure is a non-zero status.

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>

#include "engines/browser/BrowserPage.h"
#include "readers/ReaderEntryPoints.h"

namespace {

constexpr std::int32_t kOk = 0;
constexpr std::int32_t kFailed = 1;
constexpr std::int32_t kNoApplication = 2;
constexpr std::int32_t kBadAddress = 3;

QPointer<QWidget> viewer;

QWidget* MakeViewer()
{
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("MediaViewerWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Quillby E-Library - Multimedia"));
    window->resize(1024, 720);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QWebEngineView(window);
    view->setObjectName(QStringLiteral("MediaViewerBrowser"));
    new quillby::BrowserPage(view, quillby::BrowserPage::Profile::OffTheRecord);
    layout->addWidget(view);
    return window;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) std::int32_t start_media_viewer(const char* address)
{
    try {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return kNoApplication;
        const QUrl url(QString::fromUtf8(address ? address : ""), QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QStringLiteral("https"))
            return kBadAddress;
        if (!viewer)
            viewer = MakeViewer();
        viewer->findChild<QWebEngineView*>()->setUrl(url);
        viewer->show();
        viewer->raise();
        viewer->activateWindow();
        return kOk;
    } catch (...) {
        return kFailed;
    }
}

__attribute__((visibility("default"))) std::int32_t close_media_viewer()
{
    try {
        delete viewer.data();
        return kOk;
    } catch (...) {
        return kFailed;
    }
}
}
