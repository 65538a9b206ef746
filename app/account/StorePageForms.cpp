/*
 * Builds fixed-size dialogs that show one store web page in a browser view. The constructor sets
 * the name, the class property, the caption and the size, and adds a margin-free layout. The first
 * non-spontaneous show centres the form and creates the off-the-record view inside that layout.
 * Every such show then loads page_. ShowPage sets page_ before exec(), so the show that exec()
 * triggers loads it.
 */
#include "app/account/StorePageForms.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/seams/AppServices.h"
#include "app/widgets/BrowserHost.h"
#include "app/widgets/Text.h"

namespace quillby {

StorePageForm::StorePageForm(const char* className, const char* instanceName, QSize clientSize, const QString& caption,
                             QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(instanceName));
    // The class name is kept only as the "formClass" property, while the instance name becomes the
    // object name.
    setProperty("formClass", QString::fromLatin1(className));
    setWindowTitle(caption);
    setFixedSize(clientSize);
    // Zero margins let the browser view added in showEvent fill the whole client area.
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    ComposeForBrowser(*this);
}

// exec() blocks until the form closes and returns its dialog code. The load itself happens in the
// showEvent that exec() causes.
int StorePageForm::ShowPage(const QUrl& page)
{
    SetPage(page);
    return exec();
}

void StorePageForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system, such as restoring from minimised, neither recentre
    // nor reload the page.
    if (event->spontaneous())
        return;
    // If the form has no screen yet, the primary screen is used. Subtracting the form's own rect
    // centre puts its middle on the middle of the available area.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The view is made once, on the first program-driven show, and kept for every later show.
    if (!view_) {
        view_ = Browsers().NewView(this, BrowserView::Profile::OffTheRecord);
        view_->Widget()->setObjectName(QStringLiteral("Chromium1"));
        layout()->addWidget(view_->Widget());
    }
    // An empty address leaves whatever the view already shows.
    if (page_.isEmpty())
        return;
    view_->Load(page_);
}

StorePageForm* NewSubscriptionForm()
{
    return new StorePageForm("TSubscription", "Subscription", QSize(794, 635), QStringLiteral("My Subscription"));
}

StorePageForm* NewContactForm(ILanguage& language)
{
    // The caption is read once at creation, so later language changes do not reach it.
    const QString caption = Q(language.Caption("Contact")) + QStringLiteral(" Quillby E-Library");
    return new StorePageForm("TFormContactNuv", "FormContactNuv", QSize(399, 539), caption);
}

StorePageForm* NewPrivilegeForm()
{
    return new StorePageForm("TFormMyPrivilage", "FormMyPrivilage", QSize(340, 471), QStringLiteral("My Privilage"));
}

}  // namespace quillby
