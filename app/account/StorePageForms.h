#pragma once

#include <QDialog>
#include <QUrl>

#include "engines/browser/BrowserViews.h"

namespace quillby {

class ILanguage;

// A store page form: a fixed-size dialog, centred on the screen, that one browser view fills. The
// view is made when the form first shows; every showing loads the page again. The pages carry the
// user's token in their address, so the view keeps nothing (an off-the-record profile); it opens
// no context menu and shows the program's error page when the page cannot be loaded.
class StorePageForm : public QDialog {
    Q_OBJECT
public:
    StorePageForm(const char* className, const char* instanceName, QSize clientSize, const QString& caption,
                  QWidget* parent = nullptr);

    // Shows the form modally with the page; an empty address loads nothing.
    int ShowPage(const QUrl& page);
    // The page the next showing loads.
    void SetPage(const QUrl& page) { page_ = page; }
    // Null until the form first showed.
    QWebEngineView* View() const { return view_ ? view_->View() : nullptr; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QUrl page_;
    BrowserView* view_ = nullptr;
};

// TSubscription: the user's subscriptions on the store web site.
StorePageForm* NewSubscriptionForm();
// TFormContactNuv: its caption takes the language of the program's start and keeps it.
StorePageForm* NewContactForm(ILanguage& language);
// TFormMyPrivilage: loads nothing.
StorePageForm* NewPrivilegeForm();

}  // namespace quillby
