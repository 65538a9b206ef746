#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace quillby {

// One embedded browser view. The browser engine and the hundred libraries it brings live in a
// library of their own (libquillby_webviews.so) that the program loads at the first use of a view,
// or once its first window has painted, so that the first window never waits for them. The program
// reaches the views through this class alone and never calls the engine itself.
class BrowserView : public QObject {
    Q_OBJECT
public:
    enum class Profile {
        Shared,  // the program's one browser profile
        OffTheRecord,  // a private profile of this view: no history, cookies or cache outlive it
    };

    // The view's widget, a child of the parent it was made with. It owns this object: deleting
    // the widget ends the view.
    virtual QWidget* Widget() const = 0;
    // The engine's own view and page, for code that links the engine itself (tests).
    virtual QWebEngineView* View() const = 0;
    virtual QWebEnginePage* Page() const = 0;

    virtual void Load(const QUrl& url) = 0;
    // Shows `html` (UTF-8) as a page at `baseUrl`.
    virtual void SetHtml(const QByteArray& html, const QUrl& baseUrl) = 0;
    virtual void Stop() = 0;
    virtual QUrl Url() const = 0;
    virtual QString Title() const = 0;
    // Runs the script in the page showing now; `result` (when set) gets its value later.
    virtual void RunScript(const QString& script, std::function<void(const QVariant&)> result = {}) = 0;
    virtual double ZoomFactor() const = 0;
    virtual void SetZoomFactor(double factor) = 0;
    // A chapter view's load the program started last, by its load number (see BookUrls.h); 0 while
    // no chapter load is expected. Other views ignore it.
    virtual void ExpectLoad(int loadNumber) = 0;

signals:
    void urlChanged(const QUrl& url);
    void loadFinished(bool ok);
    void titleChanged(const QString& title);
    // The program's fixed message replaced the page that failed to load from failedUrl.
    void errorPageShown(const QUrl& failedUrl);
    // A chapter view only: a link or script tried to go to `url` in the main frame or a new
    // window; the program decides.
    void linkNavigation(const QUrl& url, bool userInitiated);

protected:
    using QObject::QObject;
};

// The answer to a request of a book page.
struct BookReply {
    enum class Kind { Denied, NotFound, Bytes, File };
    Kind kind = Kind::Denied;
    QByteArray bytes;  // Bytes: the content
    QString file;  // File: the file to send
    QByteArray mimeType;
};

// One open book's browsing: an off-the-record profile (nothing of a book is kept) that serves the
// book through the book scheme and lets no request leave it. Its views go before it.
class BookProfile : public QObject {
    Q_OBJECT
public:
    virtual QWebEngineProfile* Profile() const = 0;
    // The chapter view: the program chooses every navigation itself (linkNavigation), a book opens
    // no windows, and frames show the book's own files only.
    virtual BrowserView* NewChapterView(QWidget* parent) = 0;
    // A note's view: no scripts, and its links lead nowhere.
    virtual BrowserView* NewNoteView(QWidget* parent) = 0;

protected:
    using QObject::QObject;
};

// Makes the views; the browser library implements it.
class BrowserViews {
public:
    virtual ~BrowserViews() = default;
    // A view on the program's page (the fixed error page, certificates of the deployment's CA
    // bundle, no context menu), a child of `parent`.
    virtual BrowserView* NewView(QWidget* parent, BrowserView::Profile profile) = 0;
    // `serve` answers every GET of the book host with the request's decoded path, on the
    // user-interface thread.
    virtual BookProfile* NewBookProfile(std::function<BookReply(const QString& decodedPath)> serve,
                                        QObject* parent) = 0;
};

// The browser library's views; the library is loaded at the first call. On the user-interface
// thread. A program folder without the library cannot show any page: that ends the program.
BrowserViews& Browsers();

// The browser library's C entry point, and the function it exports under that name.
inline constexpr const char* kBrowserViewsEntry = "quillby_browser_views";
using BrowserViewsEntry = BrowserViews* (*)();

}  // namespace quillby
