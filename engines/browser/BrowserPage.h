#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

namespace quillby {

// The page every embedded browser of the program uses. A failed load of the main frame shows
// one fixed bilingual message instead of the browser's technical error page, and the view
// it is shown in opens no context menu.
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

signals:
    // The fixed message replaced the page that failed to load from failedUrl.
    void errorPageShown(const QUrl& failedUrl);

private:
    void Attach(QWebEngineView* view);
    void OnLoadingChanged(const QWebEngineLoadingInfo& info);
};

}  // namespace quillby
