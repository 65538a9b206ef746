#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <memory>

class QWebEngineCertificateError;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

namespace quillby {

class CertificateTrust;

// The page every embedded browser of the program uses. A main-frame load that cannot reach the
// server (refused, reset, name not found, TLS failure, time-out) shows one fixed bilingual
// message instead of the browser's technical error page; a server's own page for an HTTP error
// status is shown as it is. A certificate the browser does not trust is accepted only when its
// chain verifies against the deployment's CA bundle for the host, so the local store's own CA
// works. The view the page is shown in opens no context menu.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT

public:
    enum class Profile {
        Shared,  // the program's one browser profile
        OffTheRecord,  // a private profile of this page: no history, cookies or cache survive it
    };

    // The message shown for every failed load.
    static QString ErrorText();

    // Makes the page the view's page (the view becomes its parent) and switches the view's
    // context menu off. `view` may be null for a page without a view.
    explicit BrowserPage(QWebEngineView* view, Profile profile = Profile::Shared);

    // A page on a profile the caller set up (for example with a URL scheme handler); the profile
    // must outlive the page.
    BrowserPage(QWebEngineView* view, QWebEngineProfile* profile);

    ~BrowserPage() override;

    // The PEM file of CAs this page trusts beyond the browser's own: the deployment's ca_bundle
    // unless set here; empty trusts no other CA.
    void SetCaBundle(const QString& path);

signals:
    // The fixed message replaced the page that failed to load from failedUrl.
    void errorPageShown(const QUrl& failedUrl);

private:
    void Attach(QWebEngineView* view);
    void OnLoadingChanged(const QWebEngineLoadingInfo& info);
    void OnCertificateError(const QWebEngineCertificateError& error);

    std::shared_ptr<const CertificateTrust> trust_;
};

}  // namespace quillby
