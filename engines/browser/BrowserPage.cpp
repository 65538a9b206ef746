#include "engines/browser/BrowserPage.h"

#include <QCoreApplication>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace quillby {
namespace {

constexpr int kAbortedErrorCode = -3;  // a navigation we or the user stopped

QWebEngineProfile* SharedProfile()
{
    static QWebEngineProfile* profile = new QWebEngineProfile(QStringLiteral("quillby"), qApp);
    return profile;
}

QWebEngineProfile* ProfileFor(BrowserPage::Profile kind)
{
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

void BrowserPage::Attach(QWebEngineView* view)
{
    // The runtime's own error page would flash before ours.
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(this, &QWebEnginePage::loadingChanged, this, &BrowserPage::OnLoadingChanged);
    if (view != nullptr) {
        view->setContextMenuPolicy(Qt::NoContextMenu);
        view->setPage(this);
    }
}

void BrowserPage::OnLoadingChanged(const QWebEngineLoadingInfo& info)
{
    // A stopped or refused navigation is not a failure to reach the server.
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || info.errorCode() == kAbortedErrorCode)
        return;
    const QUrl failedUrl = info.url();
    setHtml(ErrorPageHtml());
    emit errorPageShown(failedUrl);
}

}  // namespace quillby
