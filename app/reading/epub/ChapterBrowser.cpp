#include "app/reading/epub/ChapterBrowser.h"

#include <QApplication>
#include <QChildEvent>
#include <QLayout>
#include <QWheelEvent>

#include "app/reading/epub/BookScheme.h"
#include "app/reading/epub/ReadingState.h"
#include "app/widgets/BrowserHost.h"

namespace quillby {

ChapterBrowser::ChapterBrowser(const std::filesystem::path& fontFolder, QWidget* parent)
    : QWidget(parent), files_(fontFolder)
{
    setObjectName(QStringLiteral("ChromiumEpub1"));
}

void ChapterBrowser::Prepare()
{
    if (view_)
        return;
    // The engine starts with the book's profile.
    book_ = Browsers().NewBookProfile([this](const QString& path) { return files_.Serve(path); }, this);
    host_ = new BrowserHost(this);
    host_->setGeometry(rect());
    host_->LeaveOut(covered_);
    view_ = book_->NewChapterView(host_->Inner());
    host_->Inner()->layout()->addWidget(view_->Widget());
    view_->SetZoomFactor(ZoomFactorFor(zoomLevel_));
    connect(view_, &BrowserView::titleChanged, this, &ChapterBrowser::OnTitle);
    connect(view_, &BrowserView::loadFinished, this, &ChapterBrowser::OnLoadFinished);
    connect(view_, &BrowserView::errorPageShown, this, [this] {
        loading_ = false;
        emit loadEnded(false);
    });
    connect(view_, &BrowserView::linkNavigation, this, &ChapterBrowser::linkNavigation);
    view_->Widget()->installEventFilter(this);
    WatchInputWidget();
    // A child made after its parent showed stays hidden until told.
    if (isVisible())
        host_->show();
}

ChapterBrowser::~ChapterBrowser()
{
    // The page goes before its profile; the view's last events find no view here.
    if (!view_)
        return;
    QWidget* view = view_->Widget();
    view_ = nullptr;
    view->removeEventFilter(this);
    delete view;
}

BrowserView* ChapterBrowser::DetachedView()
{
    return view_ ? ViewWidget()->findChild<BrowserView*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ChapterBrowser::SetBookFolder(const std::filesystem::path& folder)
{
    files_.SetBookFolder(folder);
}

void ChapterBrowser::LoadPage(const std::string& pathInBook, const QByteArray& html)
{
    Prepare();
    ++loadNumber_;
    loading_ = true;
    pagePath_ = pathInBook;
    files_.SetPage(pathInBook, html);
    view_->ExpectLoad(loadNumber_);
    view_->Load(BookUrl(pathInBook, loadNumber_));
}

void ChapterBrowser::Clear()
{
    ++loadNumber_;
    loading_ = false;
    pagePath_.clear();
    if (!view_)
        return;  // nothing was ever shown
    view_->ExpectLoad(0);
    view_->Load(QUrl(QStringLiteral("about:blank")));
}

void ChapterBrowser::RunScript(const QString& script)
{
    if (view_)  // a script needs a page: without one nothing is shown yet
        view_->RunScript(script);
}

void ChapterBrowser::SetZoomLevel(double level)
{
    zoomLevel_ = level;
    if (view_)
        view_->SetZoomFactor(ZoomFactorFor(level));
}

void ChapterBrowser::LeaveOut(const QRegion& covered)
{
    covered_ = covered;
    if (host_)
        host_->LeaveOut(covered);
}

QWidget* ChapterBrowser::InputWidget()
{
    Prepare();
    return view_->Widget()->focusProxy();
}

void ChapterBrowser::Focus()
{
    Prepare();
    // The view lies in a window of its own: its focus counts only while that window has the
    // keyboard.
    const QWidget* active = QApplication::activeWindow();
    if (active && (active == window() || active == host_->Inner()) && !QApplication::activeModalWidget() &&
        !QApplication::activePopupWidget())
        host_->Inner()->activateWindow();
    view_->Widget()->setFocus(Qt::OtherFocusReason);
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
    QWidget* proxy = view_->Widget()->focusProxy();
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
    if (view_ && watched == view_->Widget() &&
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
    if (!loading_ || LoadNumberOf(view_->Url()) != loadNumber_)
        return;
    loading_ = false;
    WatchInputWidget();
    emit loadEnded(ok);
    // The page reported its position while it loaded, and the same title set again raises no
    // signal: the title it holds now is read once.
    OnTitle(view_->Title());
}

}  // namespace quillby
