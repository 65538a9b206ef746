#include "engines/browser/BrowserPage.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <string>
#include <vector>

#include "core/deploy/DeploymentSettings.h"
#include "core/util/DebugLog.h"
#include "engines/browser/CertificateTrust.h"
#include "engines/browser/SharedGlContext.h"

namespace quillby {
namespace {

constexpr int kAbortedErrorCode = -3;  // a navigation we or the user stopped

// The CAs of the deployment's bundle, read once for every page of the process.
std::shared_ptr<const CertificateTrust> DeployedTrust()
{
    static const auto trust = std::make_shared<const CertificateTrust>(GetDeploymentSettings().caBundle);
    return trust;
}

// Errors about who issued the certificate, for which name and when: what a verification against
// the bundle decides. A revoked certificate, a pinned key or an old TLS version is never waived.
bool BundleCanDecide(QWebEngineCertificateError::Type type)
{
    return type == QWebEngineCertificateError::CertificateAuthorityInvalid ||
        type == QWebEngineCertificateError::CertificateCommonNameInvalid ||
        type == QWebEngineCertificateError::CertificateDateInvalid;
}

QWebEngineProfile* SharedProfile()
{
    static QWebEngineProfile* profile = new QWebEngineProfile(QStringLiteral("quillby"), qApp);
    return profile;
}

QWebEngineProfile* ProfileFor(BrowserPage::Profile kind)
{
    CreateSharedGlContext();  // the engine starts with the first profile
    // The private profile gets the page as its parent in the constructor, so it is destroyed
    // right after the page.
    return kind == BrowserPage::Profile::OffTheRecord ? new QWebEngineProfile() : SharedProfile();
}

QString ErrorPageHtml()
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title></title></head>"
                          "<body><div style=\"white-space:pre-wrap\">%1</div></body></html>")
        .arg(BrowserPage::ErrorText().toHtmlEscaped());
}

}  // namespace

QString BrowserPage::ErrorText()
{
    return QString::fromUtf8("Cannot connect to server.   ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้");
}

BrowserPage::BrowserPage(QWebEngineView* view, Profile profile) : QWebEnginePage(ProfileFor(profile), view)
{
    if (profile == Profile::OffTheRecord)
        this->profile()->setParent(this);
    Attach(view);
}

BrowserPage::BrowserPage(QWebEngineView* view, QWebEngineProfile* profile) : QWebEnginePage(profile, view)
{
    Attach(view);
}

BrowserPage::~BrowserPage() = default;

void BrowserPage::SetCaBundle(const QString& path)
{
    trust_ = std::make_shared<const CertificateTrust>(path.toStdString());
}

void BrowserPage::Attach(QWebEngineView* view)
{
    trust_ = DeployedTrust();
    // The runtime's own error page would flash before ours.
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(this, &QWebEnginePage::loadingChanged, this, &BrowserPage::OnLoadingChanged);
    connect(this, &QWebEnginePage::certificateError, this, &BrowserPage::OnCertificateError);
    if (view != nullptr) {
        view->setContextMenuPolicy(Qt::NoContextMenu);
        view->setPage(this);
    }
}

void BrowserPage::OnLoadingChanged(const QWebEngineLoadingInfo& info)
{
    // A stopped or refused navigation is not a failure to reach the server, and a server that
    // answered with an error status has its own page to show.
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || info.errorCode() == kAbortedErrorCode ||
        info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return;
    const QUrl failedUrl = info.url();
    setHtml(ErrorPageHtml());
    emit errorPageShown(failedUrl);
}

void BrowserPage::OnCertificateError(const QWebEngineCertificateError& error)
{
    // Not accepting here rejects the certificate: the load fails and shows the error page.
    const std::string host = error.url().host().toStdString();
    if (error.isOverridable() && BundleCanDecide(error.type()) && trust_) {
        std::vector<std::string> chain;
        for (const QSslCertificate& certificate : error.certificateChain()) {
            const QByteArray der = certificate.toDer();
            chain.emplace_back(der.constData(), static_cast<std::size_t>(der.size()));
        }
        if (trust_->Accepts(chain, host)) {
            QWebEngineCertificateError answer = error;
            answer.acceptCertificate();
            return;
        }
    }
    DebugLog("browser: certificate of " + host + " refused");
}

}  // namespace quillby
