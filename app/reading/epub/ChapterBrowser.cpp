#include "app/reading/epub/ChapterBrowser.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>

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
    // Making the profile and the view raises events (a child joins this widget) that reach event
    // filters before the view is set: a second making from there would recurse without end.
    if (view_ || preparing_)
        return;
    preparing_ = true;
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
    preparing_ = false;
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
    // Clicks given to the page before answer no link of this one.
    unansweredClicks_ = 0;
    view_->ExpectLoad(loadNumber_);
    view_->Load(BookUrl(pathInBook, loadNumber_));
}

void ChapterBrowser::Clear()
{
    ++loadNumber_;
    loading_ = false;
    pagePath_.clear();
    unansweredClicks_ = 0;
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

QWidget* ChapterBrowser::InputWidget() const
{
    return view_ ? view_->Widget()->focusProxy() : nullptr;
}

void ChapterBrowser::Focus()
{
    if (!view_)
        return;  // the first page's load gives it the focus
    // The focus of the program's window: it moves nothing while a dialog or another program has
    // the keyboard, and the page has the keys once the window has them again.
    setFocus(Qt::OtherFocusReason);
}

bool ChapterBrowser::event(QEvent* event)
{
    // The view lies in a window of its own, embedded in the program's window, and Qt hands every
    // key that reaches the embedded window to the program's window, whose focus widget gets it:
    // this widget stands in for the page there and passes the keys and its focus on to the page.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (inputWidget_) {
            const auto* key = static_cast<QKeyEvent*>(event);
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                           key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
            copy.setAccepted(false);
            QCoreApplication::sendEvent(inputWidget_, &copy);
            // A shortcut of the window's gives way only to a key the page uses; the page has the
            // other keys, and they go no further.
            event->setAccepted(event->type() != QEvent::ShortcutOverride || copy.isAccepted());
            return true;
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        TellPageFocus(event->type() == QEvent::FocusIn, static_cast<QFocusEvent*>(event)->reason());
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void ChapterBrowser::TellPageFocus(bool in, Qt::FocusReason reason)
{
    if (!inputWidget_)
        return;
    // The page shows its caret and takes keys only while its widget believes it has the focus.
    QFocusEvent focus(in ? QEvent::FocusIn : QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(inputWidget_, &focus);
}

void ChapterBrowser::SetInputFilter(QObject* filter)
{
    inputFilter_ = filter;
    if (inputWidget_ && filter)
        inputWidget_->installEventFilter(filter);
}

bool ChapterBrowser::TakeUserClick()
{
    // Far longer than the slowest report of a loaded machine.
    constexpr std::chrono::seconds kClickAnswerLimit(10);
    if (unansweredClicks_ > 0 && std::chrono::steady_clock::now() - lastClick_ > kClickAnswerLimit)
        unansweredClicks_ = 0;
    if (unansweredClicks_ == 0)
        return false;
    --unansweredClicks_;
    return true;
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
        // A page shown while its stand-in has the keys has them too.
        if (hasFocus())
            TellPageFocus(true, Qt::OtherFocusReason);
    }
}

bool ChapterBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (view_ && watched == view_->Widget() &&
        (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved ||
         event->type() == QEvent::Polish))
        WatchInputWidget();
    // A page's scripts cannot make these events: only input reaching the view does. What can
    // follow a link: the left button's release, which ends a click, and Enter on a link.
    if (watched == inputWidget_) {
        // A click in the page gives it the keyboard.
        if (event->type() == QEvent::MouseButtonPress)
            setFocus(Qt::MouseFocusReason);
        bool click = false;
        if (event->type() == QEvent::MouseButtonRelease)
            click = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        else if (event->type() == QEvent::KeyPress)
            click = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter;
        if (click) {
            ++unansweredClicks_;
            lastClick_ = std::chrono::steady_clock::now();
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
