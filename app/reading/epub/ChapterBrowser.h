#pragma once

#include <QPointer>
#include <QRegion>
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/reading/epub/BookScheme.h"
#include "app/reading/epub/PageReports.h"
#include "app/widgets/ViewInspection.h"
#include "engines/browser/BrowserViews.h"

class QWebEngineView;

namespace quillby {

class BrowserHost;

// The browser that shows the chapters: one view on an off-the-record profile that serves the
// book through the book scheme and lets no request leave it. Reports from the page arrive as
// signals; only the current load's end is reported. The view lies in a window of its own, whose
// keys Qt hands to the program's window: this widget takes the keyboard focus there for the page
// and passes the keys on to it.
//
// The profile and the view are made by Prepare or by the first use that needs them: making the
// first profile starts the browser engine and its helper processes, which the program's first
// window must not wait for.
class ChapterBrowser : public QWidget, public IDetachedBrowser {
    Q_OBJECT
public:
    // fontFolder: the program's fonts/ folder.
    ChapterBrowser(const std::filesystem::path& fontFolder, QWidget* parent);
    ~ChapterBrowser() override;

    // Makes the profile and the view now, when they are not made yet.
    void Prepare();
    bool Prepared() const { return view_ != nullptr; }
    BrowserView* DetachedView() override;

    void SetBookFolder(const std::filesystem::path& folder);
    // Shows `html` as the page at `pathInBook` (relative links resolve from there).
    void LoadPage(const std::string& pathInBook, const QByteArray& html);
    // An empty page; an older load's end is ignored from here on.
    void Clear();
    bool Loading() const { return loading_; }
    std::string PagePath() const { return pagePath_; }

    void RunScript(const QString& script);
    void SetZoomLevel(double level);
    double ZoomLevel() const { return zoomLevel_; }

    // Leaves `covered` (in this widget's coordinates) out of the view's window, for the controls
    // that float over the page.
    void LeaveOut(const QRegion& covered);

    // The widget that receives the view's input; it changes while pages load. None before the view
    // is made: asking never makes it, for event filters ask (and the making raises events).
    QWidget* InputWidget() const;
    // `filter` sees every event of the view's input widget, now and after every change of it.
    void SetInputFilter(QObject* filter);
    // A click of the reader's own (the left button's release, or Enter) reached the page shown and
    // no link report took it yet; true takes it. Each click answers one report, however late a
    // busy page sends it, within a few seconds: a click on plain text is not kept for a script to
    // open an address with long after.
    bool TakeUserClick();

    // Gives the page the keyboard focus of the program's window (this widget takes the keys for
    // it); it takes the keyboard from no other program or dialog. Nothing before the view is made.
    // A click in the page does the same.
    void Focus();

    // The view's widget.
    QWidget* ViewWidget()
    {
        Prepare();
        return view_->Widget();
    }
    // The view's zoom factor: the page's pixels per pixel of the screen.
    double ZoomFactor()
    {
        Prepare();
        return view_->ZoomFactor();
    }
    // The engine's view, for code that links the engine (tests).
    QWebEngineView* View()
    {
        Prepare();
        return view_->View();
    }
    // The book's profile, for the views of its notes.
    BookProfile* Book()
    {
        Prepare();
        return book_;
    }

signals:
    void loadEnded(bool ok);
    void positionReported(const PagePosition& position);
    void linkReported(const LinkReport& link);
    void linkNavigation(const QUrl& url, bool userInitiated);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnTitle(const QString& title);
    void OnLoadFinished(bool ok);
    void WatchInputWidget();
    void TellPageFocus(bool in, Qt::FocusReason reason);

    BookSchemeHandler files_;
    BookProfile* book_ = nullptr;
    BrowserHost* host_ = nullptr;
    BrowserView* view_ = nullptr;
    QRegion covered_;
    QPointer<QWidget> inputWidget_;
    QPointer<QObject> inputFilter_;
    int unansweredClicks_ = 0;
    std::chrono::steady_clock::time_point lastClick_;
    bool preparing_ = false;
    std::string pagePath_;
    int loadNumber_ = 0;
    bool loading_ = false;
    double zoomLevel_ = 0;
};

}  // namespace quillby
