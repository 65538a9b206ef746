// The browser library: the one place that makes the browser engine's profiles and views. The
// program loads it at run time (see engines/browser/BrowserViews.h), so the engine's libraries
// load with it.
#include <QBuffer>
#include <QFile>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <utility>

#include "engines/browser/BookUrls.h"
#include "engines/browser/BrowserPage.h"
#include "engines/browser/BrowserViews.h"
#include "engines/browser/SharedGlContext.h"

namespace quillby {
namespace {

// The book scheme must be known before the engine starts, which is with the first profile: this
// library is loaded before any.
[[maybe_unused]] const bool kBookSchemeRegistered = [] {
    // Host syntax splits a book URL into host and path, which the scheme handler checks
    // separately; the empty flag set grants the scheme none of the optional privileges, such as
    // secure or CORS-enabled.
    QWebEngineUrlScheme scheme(kBookScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags({});
    QWebEngineUrlScheme::registerScheme(scheme);
    return true;
}();

// Wraps a QWebEngineView and forwards its page's signals, so callers only deal with BrowserView;
// Load, SetHtml, Url, Title and RunScript use page_, so Attach must run before them.
class EngineView final : public BrowserView {
public:
    // Making this object a QObject child of the view ties its lifetime to the view, which its
    // parent widget owns.
    explicit EngineView(QWidget* parent) : view_(new QWebEngineView(parent)) { setParent(view_); }

    // `page` was made on the view and is its page from now on.
    void Attach(BrowserPage* page)
    {
        // Connecting the page's signals to BrowserView's own lets callers connect once to the
        // view, whatever page class sits behind it.
        page_ = page;
        connect(page, &QWebEnginePage::urlChanged, this, &BrowserView::urlChanged);
        connect(page, &QWebEnginePage::loadFinished, this, &BrowserView::loadFinished);
        connect(page, &QWebEnginePage::titleChanged, this, &BrowserView::titleChanged);
        connect(page, &BrowserPage::errorPageShown, this, &BrowserView::errorPageShown);
    }

    QWidget* Widget() const override { return view_; }
    QWebEngineView* View() const override { return view_; }
    QWebEnginePage* Page() const override { return page_; }
    void Load(const QUrl& url) override { page_->load(url); }
    void SetHtml(const QByteArray& html, const QUrl& baseUrl) override
    {
        // The bytes are read as UTF-8 before the page gets them.
        page_->setHtml(QString::fromUtf8(html), baseUrl);
    }
    void Stop() override { view_->stop(); }
    QUrl Url() const override { return page_->url(); }
    QString Title() const override { return page_->title(); }
    void RunScript(const QString& script, std::function<void(const QVariant&)> result) override
    {
        // An empty callback selects the overload without a result, so no result is handed back.
        if (result)
            page_->runJavaScript(script, std::move(result));
        else
            page_->runJavaScript(script);
    }
    double ZoomFactor() const override { return view_->zoomFactor(); }
    void SetZoomFactor(double factor) override { view_->setZoomFactor(factor); }
    // ChapterWebPage accepts a book-scheme main-frame load only when the URL's load number equals
    // this value and it is above 0; the initial 0 lets no book URL through.
    void ExpectLoad(int loadNumber) override { expectedLoad_ = loadNumber; }
    int ExpectedLoad() const { return expectedLoad_; }

private:
    QWebEngineView* view_;
    BrowserPage* page_ = nullptr;
    int expectedLoad_ = 0;
};

// The chapter view's page: the program chooses every navigation itself, and a book opens no
// windows.
class ChapterWebPage final : public BrowserPage {
public:
    // A window request opens nothing: its URL is reported to the owner's linkNavigation with
    // whether the user started it, and the program decides.
    ChapterWebPage(EngineView& owner, QWebEngineProfile* profile) : BrowserPage(owner.View(), profile), owner_(owner)
    {
        connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
            emit owner_.linkNavigation(request.requestedUrl(), request.isUserInitiated());
        });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame) {
            // The program's own loads: the chapter it asked for, the empty page and the error page.
            const int expected = owner_.ExpectedLoad();
            // Example: with ExpectLoad(3), a typed load of a book URL carrying load number 3
            // passes, but a click on that same URL, or a book URL with number 2, is refused and
            // reported; data URLs and about:blank pass unless clicked or submitted.
            if (type != NavigationTypeLinkClicked && type != NavigationTypeFormSubmitted &&
                ((url.scheme() == QLatin1String(kBookScheme) && LoadNumberOf(url) == expected && expected > 0) ||
                 url.scheme() == QLatin1String("data") || url.toString() == QLatin1String("about:blank")))
                return true;
            // Every refused main-frame navigation reaches the program this way, with the
            // user-initiated flag always false.
            emit owner_.linkNavigation(url, false);
            return false;
        }
        // Frames inside a chapter may show the book's own files only.
        return url.scheme() == QLatin1String(kBookScheme);
    }
    // Returning nullptr makes no page for a request to open a window.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    EngineView& owner_;
};

// Answers book-scheme requests by handing the decoded path to the serve callback and turning its
// BookReply into a reply or a failure.
class BookSchemeHandler final : public QWebEngineUrlSchemeHandler {
public:
    BookSchemeHandler(std::function<BookReply(const QString&)> serve, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), serve_(std::move(serve))
    { }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        // Only GET requests to the book host reach serve_; any other host or method is denied
        // before the path is looked at.
        if (url.host() != QLatin1String(kBookHost) || job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        // FullyDecoded turns percent escapes back into characters, so "/a%20b.html" reaches serve_
        // as "/a b.html".
        const BookReply reply = serve_(url.path(QUrl::FullyDecoded));
        switch (reply.kind) {
        case BookReply::Kind::Denied:
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        case BookReply::Kind::NotFound:
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        case BookReply::Kind::Bytes: {
            // The buffer is parented to the job, so it is deleted with the job rather than here.
            auto* buffer = new QBuffer(job);
            buffer->setData(reply.bytes);
            job->reply(reply.mimeType, buffer);
            return;
        }
        case BookReply::Kind::File: {
            // Parented to the job like the buffer; a file that will not open reads as not found
            // rather than denied.
            auto* source = new QFile(reply.file, job);
            if (!source->open(QIODevice::ReadOnly)) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            job->reply(reply.mimeType, source);
            return;
        }
        }
    }

private:
    std::function<BookReply(const QString&)> serve_;
};

// Blocks every request of a chapter page that is not for the book scheme, so a book cannot make
// the machine contact a remote host.
class BookRequestGuard final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        // data and about pass as well, since the program's own empty and error pages use them;
        // everything else is blocked, including file URLs.
        if (scheme != QLatin1String(kBookScheme) && scheme != QLatin1String("data") && scheme != QLatin1String("about"))
            info.block(true);
    }
};

// Owns one off-the-record profile carrying the book handler and request guard; every chapter and
// note view it makes shares that profile.
class EngineBookProfile final : public BookProfile {
public:
    EngineBookProfile(std::function<BookReply(const QString&)> serve, QObject* parent) : BookProfile(parent)
    {
        CreateSharedGlContext();  // the engine starts with the first profile
        profile_ = new QWebEngineProfile(this);  // off the record
        // The handler and guard are parented to profile_, which is parented to this object, so all
        // three go together.
        profile_->installUrlSchemeHandler(kBookScheme, new BookSchemeHandler(std::move(serve), profile_));
        profile_->setUrlRequestInterceptor(new BookRequestGuard(profile_));
    }

    QWebEngineProfile* Profile() const override { return profile_; }

    BrowserView* NewChapterView(QWidget* parent) override
    {
        // The page is built on the view first and attached last, so its settings are in place
        // before any load can start.
        auto* view = new EngineView(parent);
        view->View()->setAcceptDrops(false);
        auto* page = new ChapterWebPage(*view, profile_);
        QWebEngineSettings* settings = page->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        view->Attach(page);
        return view;
    }

    // JavaScript is off here; only link clicks are rejected, so loads the program starts itself
    // still go through.
    BrowserView* NewNoteView(QWidget* parent) override
    {
        auto* view = new EngineView(parent);
        view->View()->setAcceptDrops(false);
        auto* page = new BrowserPage(view->View(), profile_);
        page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        // The note is shown, never followed: its links lead nowhere.
        connect(page, &QWebEnginePage::navigationRequested, page, [](QWebEngineNavigationRequest& request) {
            if (request.navigationType() == QWebEngineNavigationRequest::LinkClickedNavigation)
                request.reject();
        });
        view->Attach(page);
        return view;
    }

private:
    QWebEngineProfile* profile_ = nullptr;
};

class EngineViews final : public BrowserViews {
public:
    // Any profile other than OffTheRecord maps to the shared one.
    BrowserView* NewView(QWidget* parent, BrowserView::Profile profile) override
    {
        auto* view = new EngineView(parent);
        view->Attach(new BrowserPage(view->View(),
                                     profile == BrowserView::Profile::OffTheRecord ? BrowserPage::Profile::OffTheRecord
                                                                                   : BrowserPage::Profile::Shared));
        return view;
    }

    BookProfile* NewBookProfile(std::function<BookReply(const QString&)> serve, QObject* parent) override
    {
        return new EngineBookProfile(std::move(serve), parent);
    }
};

}  // namespace
}  // namespace quillby

// Looked up by this name once the library is loaded; the function-local static is made on the
// first call and the same pointer comes back on every call.
extern "C" __attribute__((visibility("default"))) quillby::BrowserViews* quillby_browser_views()
{
    static quillby::EngineViews views;
    return &views;
}
