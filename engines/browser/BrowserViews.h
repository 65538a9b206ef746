#pragma once

#include <QObject>
#include <QUrl>

class QWebEnginePage;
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
    virtual void Stop() = 0;
    virtual QUrl Url() const = 0;

signals:
    void urlChanged(const QUrl& url);
    void loadFinished(bool ok);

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
};

// The browser library's views; the library is loaded at the first call. On the user-interface
// thread. A program folder without the library cannot show any page: that ends the program.
BrowserViews& Browsers();

// The browser library's C entry point, and the function it exports under that name.
inline constexpr const char* kBrowserViewsEntry = "quillby_browser_views";
using BrowserViewsEntry = BrowserViews* (*)();

}  // namespace quillby
