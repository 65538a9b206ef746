#include "app/reading/epub/ChapterBrowser.h"

#include <QApplication>
#include <QChildEvent>
#include <QLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>

#include "app/reading/epub/BookScheme.h"
#include "app/reading/epub/ReadingState.h"
#include "app/widgets/BrowserHost.h"
#include "engines/browser/SharedGlContext.h"

namespace quillby {

ChapterWebPage::ChapterWebPage(QWebEngineView* view, QWebEngineProfile* profile) : BrowserPage(view, profile)
{
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        emit linkNavigation(request.requestedUrl(), request.isUserInitiated());
    });
}

bool ChapterWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (isMainFrame) {
        // The program's own loads: the chapter it asked for, the empty page and the error page.
        if (type != NavigationTypeLinkClicked && type != NavigationTypeFormSubmitted &&
            ((url.scheme() == QLatin1String(kBookScheme) && LoadNumberOf(url) == expectedLoad_ && expectedLoad_ > 0) ||
             url.scheme() == QLatin1String("data") || url.toString() == QLatin1String("about:blank")))
            return true;
        emit linkNavigation(url, false);
        return false;
    }
    // Frames inside a chapter may show the book's own files only.
    return url.scheme() == QLatin1String(kBookScheme);
}

QWebEnginePage* ChapterWebPage::createWindow(WebWindowType)
{
    return nullptr;
}

ChapterBrowser::ChapterBrowser(const std::filesystem::path& fontFolder, QWidget* parent)
    : QWidget(parent), fontFolder_(fontFolder)
{
    setObjectName(QStringLiteral("ChromiumEpub1"));
}

void ChapterBrowser::Prepare()
{
    if (view_)
        return;
    CreateSharedGlContext();  // the engine starts with the first profile
    profile_ = new QWebEngineProfile(this);  // off the record: nothing of a book is kept
    handler_ = new BookSchemeHandler(fontFolder_, profile_);
    handler_->SetBookFolder(bookFolder_);
    guard_ = new BookRequestGuard(profile_);
    profile_->installUrlSchemeHandler(kBookScheme, handler_);
    profile_->setUrlRequestInterceptor(guard_);
    host_ = new BrowserHost(this);
    host_->setGeometry(rect());
    view_ = new QWebEngineView(host_->Inner());
    host_->Inner()->layout()->addWidget(view_);
    view_->setAcceptDrops(false);
    view_->setZoomFactor(ZoomFactorFor(zoomLevel_));
    page_ = new ChapterWebPage(view_, profile_);
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    connect(page_, &QWebEnginePage::titleChanged, this, &ChapterBrowser::OnTitle);
    connect(page_, &QWebEnginePage::loadFinished, this, &ChapterBrowser::OnLoadFinished);
    connect(page_, &BrowserPage::errorPageShown, this, [this] {
        loading_ = false;
        emit loadEnded(false);
    });
    connect(page_, &ChapterWebPage::linkNavigation, this, &ChapterBrowser::linkNavigation);
    view_->installEventFilter(this);
    WatchInputWidget();
    // A child made after its parent showed stays hidden until told.
    if (isVisible())
        host_->show();
}

ChapterBrowser::~ChapterBrowser()
{
    // The page goes before its profile.
    delete view_;
    view_ = nullptr;
}

void ChapterBrowser::SetBookFolder(const std::filesystem::path& folder)
{
    bookFolder_ = folder;
    if (handler_)
        handler_->SetBookFolder(folder);
}

void ChapterBrowser::LoadPage(const std::string& pathInBook, const QByteArray& html)
{
    Prepare();
    ++loadNumber_;
    loading_ = true;
    pagePath_ = pathInBook;
    handler_->SetPage(pathInBook, html);
    page_->ExpectLoad(loadNumber_);
    page_->load(BookUrl(pathInBook, loadNumber_));
}

void ChapterBrowser::Clear()
{
    ++loadNumber_;
    loading_ = false;
    pagePath_.clear();
    if (!page_)
        return;  // nothing was ever shown
    page_->ExpectLoad(0);
    page_->setUrl(QUrl(QStringLiteral("about:blank")));
}

void ChapterBrowser::RunScript(const QString& script)
{
    if (page_)  // a script needs a page: without one nothing is shown yet
        page_->runJavaScript(script);
}

void ChapterBrowser::SetZoomLevel(double level)
{
    zoomLevel_ = level;
    if (view_)
        view_->setZoomFactor(ZoomFactorFor(level));
}

QWidget* ChapterBrowser::InputWidget()
{
    Prepare();
    return view_->focusProxy();
}

void ChapterBrowser::SetInputFilter(QObject* filter)
{
    inputFilter_ = filter;
    if (inputWidget_ && filter)
        inputWidget_->installEventFilter(filter);
}

bool ChapterBrowser::RecentUserInput(int ms) const
{
    return lastInput_.isValid() && lastInput_.elapsed() <= ms;
}

void ChapterBrowser::WatchInputWidget()
{
    if (!view_)
        return;
    QWidget* proxy = view_->focusProxy();
    if (proxy == inputWidget_)
        return;
    if (inputWidget_) {
        inputWidget_->removeEventFilter(this);
        if (inputFilter_)
            inputWidget_->removeEventFilter(inputFilter_);
    }
    inputWidget_ = proxy;
    if (proxy) {
        // Installed last, so it runs first: it notes the input before the screen's filter acts.
        if (inputFilter_)
            proxy->installEventFilter(inputFilter_);
        proxy->installEventFilter(this);
    }
}

bool ChapterBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ &&
        (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved ||
         event->type() == QEvent::Polish))
        WatchInputWidget();
    if (watched == inputWidget_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
            // A page's scripts cannot make these events: only input reaching the view does.
            lastInput_.start();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChapterBrowser::resizeEvent(QResizeEvent* event)
{
    if (host_)
        host_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void ChapterBrowser::OnTitle(const QString& title)
{
    const std::string text = title.toStdString();
    if (std::optional<LinkReport> link = ParseLinkReport(text)) {
        emit linkReported(*link);
        return;
    }
    if (loading_)
        return;
    if (const std::optional<PageReport> report = ParsePositionReport(text)) {
        if (const std::optional<PagePosition> position = PositionFrom(*report))
            emit positionReported(*position);
    }
}

void ChapterBrowser::OnLoadFinished(bool ok)
{
    // Only the end of the load started last counts; an older one's end is late news.
    if (!loading_ || LoadNumberOf(page_->url()) != loadNumber_)
        return;
    loading_ = false;
    WatchInputWidget();
    emit loadEnded(ok);
    // The page reported its position while it loaded, and the same title set again raises no
    // signal: the title it holds now is read once.
    OnTitle(page_->title());
}

}  // namespace quillby
