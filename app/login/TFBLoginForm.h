#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>

#include "app/login/FacebookAddresses.h"
#include "app/login/FacebookSignIn.h"
#include "engines/browser/BrowserViews.h"

class QWebEnginePage;

namespace quillby {

class IHttpGetter;
class IMessageBoxes;
class TaskHandle;
class TaskPool;
class TFormLogin;
class UiTasks;

// The sign-up dialog as the provider's sign-in sees it: shows the sign-up prefilled from the
// provider's profile and answers whether an account was registered in the provider's mode.
class ISignUpDialog {
public:
    virtual ~ISignUpDialog() = default;
    virtual bool SignUpFromFacebook(const FacebookProfile& profile) = 0;
};

class NoSignUpDialog final : public ISignUpDialog {
public:
    bool SignUpFromFacebook(const FacebookProfile&) override { return false; }
};

// The provider's sign-in window (FBLoginForm). Each sign-in gets a fresh private browser page,
// deleted when the window closes, so no provider cookie outlives it. The redirect back is
// recognised by parsing it (our login-success page with our state), the code is exchanged over
// the program's own transport on the task pool, and the window never stays open hidden.
class TFBLoginForm : public QDialog {
    Q_OBJECT
public:
    enum class Mode { SignIn = 0, TokenOnly = 1 };

    struct Services {
        FacebookEndpoints endpoints;
        IHttpGetter& getter;
        TaskPool& pool;
        IMessageBoxes& messages;
        FacebookSignIn::Services signIn;
        TGlobal& global;
        ISignUpDialog& signUp;
        // The last access token (FacebookToken), shared with the account match.
        std::string& facebookToken;
    };

    explicit TFBLoginForm(Services services, QWidget* parent = nullptr);
    ~TFBLoginForm() override;

    // Mode SignIn signs in to the store through `loginForm`; TokenOnly only obtains the token.
    // Returns FacebookToken once the window has closed (unchanged when none was obtained); the
    // store sign-in with it goes on in the background.
    std::string StartFacebookLogin(Mode mode, TFormLogin* loginForm);

    // What follows the token (public for the tests): the store sign-in and its messages. The store
    // calls run on the task pool; signInFinished tells when all is done.
    void CompleteLogin(const std::string& accessToken, TFormLogin* loginForm);
    void LoginWithFacebookToken(TFormLogin* loginForm);

    // The page of the sign-in running now; null between sign-ins.
    QWebEnginePage* Page() const;
    // Closing by hand: the sign-in ends with FacebookToken unchanged.
    void reject() override;

signals:
    // A main-frame load of the provider's page ended (tests drive the page from here).
    void pageLoaded(const QUrl& address, bool ok);
    // The store sign-in after the token ended, whatever its outcome.
    void signInFinished();

private:
    std::string ShowFacebookLogin(const QUrl& address);
    void OnAddressChanged(const QUrl& address);
    void OnLoadFinished(bool ok);
    void ExchangeCode(const std::string& code);
    void ExchangeFinished(const std::string& token);
    void SignInWithToken(TFormLogin* loginForm, bool fromProviderDialog);
    void ShowOutcome(const FacebookSignInOutcome& outcome, TFormLogin* loginForm, bool offerSignUp);
    void DropBrowser();

    Services services_;
    FacebookAddresses addresses_;
    FacebookSignIn signIn_;
    QPointer<BrowserView> webview_;
    std::string state_;
    bool awaitingCode_ = false;
    bool exchanging_ = false;
    std::string obtainedToken_;
    std::shared_ptr<TaskHandle> exchange_;
    std::unique_ptr<UiTasks> tasks_;
};

}  // namespace quillby
