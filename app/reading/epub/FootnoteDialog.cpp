#include "app/reading/epub/FootnoteDialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineNavigationRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "engines/browser/BrowserPage.h"

namespace quillby {

TFootnoteDialog::TFootnoteDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FootnoteDialog"));
    setWindowTitle(QStringLiteral("NUV: Nimble Unbound Volumes - Footnote"));
    setModal(true);
    resize(406, 187);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QWebEngineView(this);
    view_->setObjectName(QStringLiteral("ContentWebview"));
    view_->setAcceptDrops(false);
    layout->addWidget(view_);
}

void TFootnoteDialog::ShowFootnote(const QByteArray& html, const QUrl& baseUrl, QWebEngineProfile* bookProfile)
{
    if (!page_ || profile_ != bookProfile) {
        BrowserPage* old = page_;
        profile_ = bookProfile;
        page_ = new BrowserPage(view_, bookProfile);  // the view shows the new page before the old one goes
        delete old;
        page_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        // The note is shown, never followed: its links lead nowhere.
        connect(page_, &QWebEnginePage::navigationRequested, page_, [](QWebEngineNavigationRequest& request) {
            if (request.navigationType() == QWebEngineNavigationRequest::LinkClickedNavigation)
                request.reject();
        });
    }
    page_->setHtml(QString::fromUtf8(html), baseUrl);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
}

void TFootnoteDialog::ReleasePage()
{
    hide();
    delete page_;
    profile_ = nullptr;
}

}  // namespace quillby
