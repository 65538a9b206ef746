/*
 * Runs the provider's sign-in window and the store sign-in that follows it. StartFacebookLogin
 * opens a fresh private view and blocks in exec(). OnAddressChanged waits for the redirect that
 * carries a code and this run's state_, then ExchangeCode trades the code for a token on the task
 * pool. ExchangeFinished records the token in obtainedToken_ and closes the window. In SignIn mode
 * the token then goes to SignInWithToken, which runs the store call on the pool and passes the
 * outcome to ShowOutcome, and ShowOutcome emits signInFinished.
 */
#include "app/login/TFBLoginForm.h"

#include "app/login/FormLogin.h"
#include "app/login/LoginMessages.h"
#include "app/login/PrivateBrowser.h"
#include "app/seams/MessageBoxes.h"
#include "app/tasks/UiTasks.h"
#include "app/widgets/Text.h"
#include "core/util/DebugLog.h"
#include "core/ws/HttpGet.h"
#include <QApplication>

namespace quillby {

TFBLoginForm::TFBLoginForm(Services services, QWidget* parent)
    : QDialog(parent), services_(services), addresses_(services_.endpoints), signIn_(services_.signIn),
      tasks_(std::make_unique<UiTasks>(services_.pool, this))
{
    setObjectName(QStringLiteral("FBLoginForm"));
    setProperty("formClass", QStringLiteral("TFBLoginForm"));
    setWindowTitle(QStringLiteral("Facebook"));
    resize(1031, 473);
    MakeBrowserHost(*this);
}

TFBLoginForm::~TFBLoginForm()
{
    // The exchange's hand-over uses this form: cancel and wait for it before the members go.
    tasks_.reset();
    DropBrowser();
}

QWebEnginePage* TFBLoginForm::Page() const
{
    return webview_ ? webview_->Page() : nullptr;
}

std::string TFBLoginForm::StartFacebookLogin(Mode mode, TFormLogin* loginForm)
{
    // Cleared so that a window closed without a code reports nothing new, and the returned
    // FacebookToken stays as it was.
    obtainedToken_.clear();
    // A new state_ for each sign-in is kept so that CodeFromRedirect accepts only the redirect
    // carrying it.
    const std::string token = ShowFacebookLogin(addresses_.OAuthDialog(state_ = FacebookAddresses::NewState()));
    if (!token.empty()) {
        services_.facebookToken = token;
        if (mode == Mode::SignIn)
            CompleteLogin(token, loginForm);
    }
    return services_.facebookToken;
}

std::string TFBLoginForm::ShowFacebookLogin(const QUrl& address)
{
    DropBrowser();
    // A private profile of this sign-in only: its cookies end with it.
    webview_ = OpenPrivateBrowser(this);
    connect(webview_, &BrowserView::urlChanged, this, &TFBLoginForm::OnAddressChanged);
    connect(webview_, &BrowserView::loadFinished, this, &TFBLoginForm::OnLoadFinished);
    // The first matching redirect will be taken; exchanging_ is off, so finished loads make the
    // view visible.
    awaitingCode_ = true;
    exchanging_ = false;
    webview_->Load(address);
    // Blocks until ExchangeFinished calls done() or the user rejects; the address and load slots
    // run inside this loop.
    exec();
    DropBrowser();
    awaitingCode_ = false;
    return obtainedToken_;
}

void TFBLoginForm::DropBrowser()
{
    DropPrivateBrowser(webview_, this);
}

void TFBLoginForm::OnAddressChanged(const QUrl& address)
{
    DebugLog("url: " + FacebookAddresses::ForLog(address).toStdString());
    // Once a code has been taken this stays false, so later address changes cannot start a second
    // exchange.
    if (!awaitingCode_)
        return;
    const std::optional<std::string> code = addresses_.CodeFromRedirect(address, state_);
    if (!code)
        return;
    awaitingCode_ = false;
    // The success page has nothing to show; the exchange runs on the pool.
    if (webview_) {
        webview_->Stop();
        webview_->Widget()->hide();
    }
    ExchangeCode(*code);
}

void TFBLoginForm::OnLoadFinished(bool ok)
{
    // Loads that finish during the exchange keep the view hidden.
    if (webview_ && !exchanging_)
        webview_->Widget()->show();
    emit pageLoaded(webview_ ? webview_->Url() : QUrl(), ok);
}

void TFBLoginForm::ExchangeCode(const std::string& code)
{
    exchanging_ = true;
    IHttpGetter& getter = services_.getter;
    const std::string url = addresses_.TokenExchange(code).toString(QUrl::FullyEncoded).toStdString();
    // The handle is kept so that reject() can cancel the request; the work captures the getter by
    // reference and the URL by value.
    exchange_ = tasks_->Run(
        this,
        [&getter, url](const CancelToken& cancel) {
            GetRequest request;
            request.url = url;
            request.cancel = &cancel;
            // Caps the reply at 64 * 1024 = 65536 bytes.
            request.maxMemoryBytes = 64 * 1024;
            const GetResult result = getter.GetToMemory(request);
            // A failed request gives an empty token, which ExchangeFinished treats as failure.
            return result.Ok() ? FacebookAddresses::AccessTokenFromReply(result.body) : std::string();
        },
        [this](std::string token) { ExchangeFinished(token); });
}

void TFBLoginForm::ExchangeFinished(const std::string& token)
{
    exchanging_ = false;
    if (token.empty()) {
        // The form closes rather than stay open hidden; FacebookToken stays as it was.
        services_.messages.Warning(isVisible() ? this : nullptr, Q(login::kOffline));
    } else {
        obtainedToken_ = token;
    }
    // Ends the exec() in ShowFacebookLogin: Accepted with a token, Rejected without one.
    done(token.empty() ? QDialog::Rejected : QDialog::Accepted);
}

void TFBLoginForm::reject()
{
    // Closing by hand ends the sign-in with FacebookToken unchanged. Only the exchange is cut: a
    // store sign-in already under way finishes and frees the login dialog.
    if (exchange_)
        exchange_->Cancel();
    exchanging_ = false;
    QDialog::reject();
}

void TFBLoginForm::CompleteLogin(const std::string& accessToken, TFormLogin* loginForm)
{
    services_.facebookToken = accessToken;
    SignInWithToken(loginForm, true);
}

void TFBLoginForm::LoginWithFacebookToken(TFormLogin* loginForm)
{
    SignInWithToken(loginForm, false);
}

void TFBLoginForm::SignInWithToken(TFormLogin* loginForm, bool fromProviderDialog)
{
    // The store calls run on the pool; the login dialog takes no input meanwhile and drops the
    // reply if it is gone by then.
    if (loginForm)
        loginForm->SetBusy(true);
    struct Result {
        FacebookSignInOutcome outcome;
        TUser user;
    };
    // The reply goes to the login form when there is one, and otherwise to this window.
    QObject* receiver = loginForm ? static_cast<QObject*>(loginForm) : this;
    tasks_->Run(
        receiver,
        [signIn = &signIn_, deviceId = services_.global.DeviceId, token = services_.facebookToken,
         fromProviderDialog](const CancelToken&) {
            Result result;
            result.outcome = fromProviderDialog ? signIn->CompleteLogin(deviceId, token, result.user)
                                                : signIn->LoginWithFacebookToken(deviceId, token, result.user);
            return result;
        },
        [this, loginForm = QPointer<TFormLogin>(loginForm), fromProviderDialog](Result result) {
            if (result.outcome.kind == FacebookSignInOutcome::Kind::SignedIn) {
                // Created on the first sign-in and then filled in, so ShowOutcome can read
                // FacebookMatched from it.
                if (!services_.global.CurrentUser)
                    services_.global.CurrentUser = std::make_unique<TUser>();
                FacebookSignIn::TakeSignedInUser(result.user, *services_.global.CurrentUser);
            }
            if (loginForm)
                loginForm->SetBusy(false);
            ShowOutcome(result.outcome, loginForm, fromProviderDialog);
        });
}

void TFBLoginForm::ShowOutcome(const FacebookSignInOutcome& outcome, TFormLogin* loginForm, bool offerSignUp)
{
    // Messages belong to the login form, or to the active window when there is no form.
    QWidget* owner = loginForm ? static_cast<QWidget*>(loginForm) : QApplication::activeWindow();
    switch (outcome.kind) {
    case FacebookSignInOutcome::Kind::SignedIn:
        if (loginForm) {
            if (loginForm->onFacebookMatched)
                loginForm->onFacebookMatched(services_.global.CurrentUser->FacebookMatched);
            loginForm->FinishLogin();
        }
        break;
    case FacebookSignInOutcome::Kind::Message:
        services_.messages.Warning(owner, Q(outcome.message));
        break;
    case FacebookSignInOutcome::Kind::OfferSignUp:
        // Sign-up is offered only after the provider's dialog. On success, the retry uses
        // fromProviderDialog false, so it cannot offer again. The early return leaves
        // signInFinished to the retry's ShowOutcome.
        if (offerSignUp && services_.messages.ConfirmOkCancel(owner, Q(outcome.message)) &&
            services_.signUp.SignUpFromFacebook(outcome.profile)) {
            LoginWithFacebookToken(loginForm);
            return;
        }
        break;
    }
    emit signInFinished();
}

}  // namespace quillby
