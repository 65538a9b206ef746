/*
 * A modal dialog that hosts a private browser page for sharing a book. ShareBookOnFacebook builds
 * the feed dialog address, logs it without its query, and calls ShowShareDialog. That makes a
 * fresh browser, loads the address and blocks in exec until the page reaches the share redirect or
 * the user closes the dialog. The browser is dropped before each share, after exec returns and in
 * the destructor.
 */
#include "app/login/FBShareDialog.h"

#include "app/login/PrivateBrowser.h"
#include "core/util/DebugLog.h"

namespace quillby {

TFBShareDialog::TFBShareDialog(FacebookEndpoints endpoints, QWidget* parent)
    : QDialog(parent), addresses_(std::move(endpoints))
{
    setObjectName(QStringLiteral("FBShareDialog"));
    setProperty("formClass", QStringLiteral("TFBShareDialog"));
    setWindowTitle(QStringLiteral("Facebook Sharing"));
    resize(603, 364);
    MakeBrowserHost(*this);
}

TFBShareDialog::~TFBShareDialog()
{
    DropBrowser();
}

QWebEnginePage* TFBShareDialog::Page() const
{
    // webview_ is a QPointer, so it reads null once the browser has been dropped.
    return webview_ ? webview_->Page() : nullptr;
}

bool TFBShareDialog::ShareBookOnFacebook(const std::string& bookId)
{
    const std::optional<QUrl> address = addresses_.FeedDialog(bookId);
    if (!address)
        return false;
    DebugLog("share_api = " + FacebookAddresses::ForLog(*address).toStdString());
    ShowShareDialog(*address);
    return true;
}

void TFBShareDialog::ShowShareDialog(const QUrl& address)
{
    // A browser left from an earlier share is dropped before a fresh one is opened.
    DropBrowser();
    webview_ = OpenPrivateBrowser(this);
    connect(webview_, &BrowserView::urlChanged, this, &TFBShareDialog::OnAddressChanged);
    connect(webview_, &BrowserView::loadFinished, this, [this](bool ok) {
        // Blank until the first page has loaded.
        if (webview_)
            webview_->Widget()->show();
        // The browser may already be gone by the time the load finishes; then an empty address is
        // emitted.
        emit pageLoaded(webview_ ? webview_->Url() : QUrl(), ok);
    });
    webview_->Load(address);
    exec();
    DropBrowser();
}

void TFBShareDialog::OnAddressChanged(const QUrl& address)
{
    // Posting and cancelling both land on the redirect page, so either one ends exec with accept.
    if (addresses_.IsShareRedirect(address))
        accept();
}

void TFBShareDialog::DropBrowser()
{
    DropPrivateBrowser(webview_, this);
}

}  // namespace quillby
