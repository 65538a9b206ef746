#pragma once

#include <QDialog>
#include <QPointer>
#include <string>

#include "app/login/FacebookAddresses.h"
#include "engines/browser/BrowserViews.h"

class QWebEnginePage;

namespace quillby {

// The provider's feed dialog for a book's store page (FBShareDialog). It closes when the dialog
// lands on the store's share redirect page, which posting and cancelling both end on. Each
// share gets a fresh private browser page.
class TFBShareDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFBShareDialog(FacebookEndpoints endpoints, QWidget* parent = nullptr);
    ~TFBShareDialog() override;

    // False (nothing shown) when the book id is not decimal digits.
    bool ShareBookOnFacebook(const std::string& bookId);
    QWebEnginePage* Page() const;

signals:
    void pageLoaded(const QUrl& address, bool ok);

private:
    void ShowShareDialog(const QUrl& address);
    void OnAddressChanged(const QUrl& address);
    void DropBrowser();

    FacebookAddresses addresses_;
    QPointer<BrowserView> webview_;
};

}  // namespace quillby
