/*
 * Builds the program's services in the constructor; Start then upgrades the local database and
 * creates every form and engine in a fixed order, recording each class name as it goes. It then
 * joins dialogs to their owners and the main window's areas to each other, and hands control to
 * the splash form's start-up sequence. Forms are owned through forms_ as QPointers and deleted in
 * reverse order by the destructor. That happens after the start-up steps and areas that refer to
 * them, and before the reading engines the book view uses. The Forms struct carries the raw form
 * pointers from the creation steps to JoinForms.
 */
#include "app/startup/Program.h"

#include <QApplication>
#include <QEvent>
#include <QJsonObject>
#include <QTimer>

#include "app/account/AccountDialogLinks.h"
#include "app/account/AccountStore.h"
#include "app/account/FormChangePassword.h"
#include "app/account/FormCreateUser.h"
#include "app/account/FormEditUser.h"
#include "app/account/FormForgetPassword.h"
#include "app/account/StorePageForms.h"
#include "app/cloud/FormArchiveToCloud.h"
#include "app/collections/FormAddCollection.h"
#include "app/dialogs/FormAbout.h"
#include "app/dialogs/PlaceholderForm.h"
#include "app/login/FBShareDialog.h"
#include "app/login/FormLogin.h"
#include "app/login/TFBLoginForm.h"
#include "app/mainwindow/CloseDlg.h"
#include "app/mainwindow/FormMain.h"
#include "app/mainwindow/MainCommands.h"
#include "app/mainwindow/MainMenu.h"
#include "app/reading/epub/FootnoteDialog.h"
#include "app/seams/Connectivity.h"
#include "app/seams/MessageBoxes.h"
#include "app/seams/TransferLibraryMessages.h"
#include "app/session/SessionLinks.h"
#include "app/shelf/ShelfPorts.h"
#include "app/startup/MainAreas.h"
#include "app/startup/RealServices.h"
#include "app/startup/SignUpLink.h"
#include "app/startup/SplashForm.h"
#include "app/sync/SyncPorts.h"
#include "app/testhook/TestHook.h"
#include "app/update/TfrmAutoUpdt.h"
#include "app/update/UpdateLinks.h"
#include "app/widgets/ModalDialogsAbove.h"
#include "app/widgets/Text.h"
#include "app/widgets/Waiting.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/paths/DataFolders.h"
#include "core/tasks/TaskPool.h"
#include "core/ws/DeployedStoreClient.h"
#include "engines/animation/TAnimateThread.h"
#include "engines/bookview/TextureFactoryAdapter.h"
#include "engines/browser/BrowserViews.h"
#include "engines/browser/SharedGlContext.h"
#include "engines/textures/GlTextureStore.h"
#include "engines/textures/TTextureFactory.h"

namespace quillby {

// The provider sign-in's store calls, and the sign-up dialog until it offers the provider's prefill.
// The social sign-in hands an unknown user's profile to the sign-up dialog.
class CreateUserSignUp final : public ISignUpDialog {
public:
    // Set in CreateLateForms; until then every provider sign-up attempt returns false.
    void SetDialog(TFormCreateUser* dialog) { dialog_ = dialog; }
    bool SignUpFromFacebook(const FacebookProfile& profile) override
    {
        // With no dialog the profile counts as not registered, so the caller goes on as if the
        // sign-up was declined.
        if (!dialog_)
            return false;
        auto q = [](const std::string& text) { return Q(text); };
        // The keys are the provider's profile field names; each std::string is turned into a
        // QString through Q.
        QJsonObject fields {{"id", q(profile.id)},
                            {"email", q(profile.email)},
                            {"first_name", q(profile.firstName)},
                            {"last_name", q(profile.lastName)},
                            {"username", q(profile.displayName)},
                            {"gender", q(profile.gender)},
                            {"birthday", q(profile.birthday)}};
        // The dialog gets the display name in the "username" field and the profile's userName as a
        // separate argument.
        const TFormCreateUser::Result result = dialog_->ShowFacebookSignUp(fields, q(profile.userName));
        // A user who registered but left the provider mode counts as false, just like a cancelled
        // sign-up.
        return result.registered && result.facebookMode;
    }

private:
    TFormCreateUser* dialog_ = nullptr;
};

// The shelf's Share item opens the share dialog.
class ShareDialogSharing final : public IBookSharing {
public:
    // Holds a reference to the share dialog, not ownership; the dialog is one of the forms in
    // forms_.
    explicit ShareDialogSharing(TFBShareDialog& dialog) : dialog_(dialog) { }
    bool ShareBookOnFacebook(const std::string& bookId) override { return dialog_.ShareBookOnFacebook(bookId); }

private:
    TFBShareDialog& dialog_;
};

// The provider's store view, built on the one store client, with the sign-up link and the share
// link that CreateLateForms fills in.
struct FacebookServices {
    explicit FacebookServices(StoreClient& client) : store(client) { }
    StoreFacebookLogin store;
    CreateUserSignUp signUp;
    // Null until CreateLateForms has made the share dialog it wraps.
    std::unique_ptr<ShareDialogSharing> sharing;
};

namespace {

// The start-up steps that belong to the main window's areas: the synchronisation, the shelf and
// the update check. The sequence goes on from the synchronisation's answer.
class MainWindowSteps final : public IStartupSteps {
public:
    MainWindowSteps(TFormMain& main, MainAreas& areas, UpdateLinks* update)
        : main_(main), areas_(areas), update_(update)
    { }
    // The done callback goes on to the areas unchanged; the sequence decides its next step from
    // signedOut.
    void RunStoreSync(std::function<void(bool signedOut)> done) override { areas_.RunStoreSync(std::move(done)); }
    void SetUpShelf() override { main_.SetUpShelf(); }
    void CheckForUpdate() override
    {
        // update_ may be null, and then the update check is skipped.
        if (update_)
            update_->CheckForUpdate();
    }

private:
    TFormMain& main_;
    MainAreas& areas_;
    UpdateLinks* update_;
};

// Runs `action` once, after the first of the watched windows has painted: what the first window
// does not need is made then, while the user reads it, so that its first use does not wait.
class AfterFirstFrame final : public QObject {
public:
    // Parented to the given QObject, so Qt deletes it with that parent; it filters every listed
    // window.
    AfterFirstFrame(std::initializer_list<QWidget*> windows, std::function<void()> action, QObject* parent)
        : QObject(parent), windows_(windows), action_(std::move(action))
    {
        for (QWidget* window : windows_)
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // action_ is emptied on the first paint, so later paints of either window pass straight
        // through.
        if (event->type() == QEvent::Paint && action_) {
            // The filter comes off every window, not only the painted one, so the other window's
            // first paint cannot fire it again.
            for (QWidget* window : windows_)
                window->removeEventFilter(this);
            // Queued: the painted frame reaches the screen first.
            QTimer::singleShot(0, this, std::exchange(action_, {}));
        }
        // The paint event still goes on to the window; the filter only watches.
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<QWidget*> windows_;
    std::function<void()> action_;
};

}  // namespace

Program::Program()
    : pool_(std::make_unique<TaskPool>(TaskPool::kProgramThreads)), settings_(std::make_unique<RealSettingsStore>()),
      users_(std::make_unique<RealUserRow>()), device_(std::make_unique<RealDeviceIdentity>()),
      credentials_(std::make_unique<RealCredentialCodec>()), database_(std::make_unique<RealDatabaseMaintenance>()),
      language_(std::make_unique<RealLanguage>()),
      messages_(std::make_unique<TransferLibraryMessages>(std::make_unique<QtMessageBoxes>())),
      connectivity_(std::make_unique<SystemConnectivity>(RealLoginStore::StoreIsLocal()))
{ }

Program::~Program()
{
    // The areas hold the frame's screens and state: they go before the windows.
    mainSteps_.reset();
    areas_.reset();
    // Reverse creation order. A dialog already deleted with its new parent leaves a null QPointer,
    // and deleting null does nothing.
    while (!forms_.empty()) {
        delete forms_.back().data();
        forms_.pop_back();
    }
    // Cleared before the texture factory stops, so the GlTextureStore callback, which checks
    // main_, does not reach a deleted window.
    main_ = nullptr;
    // Then the engines: the factory stops and joins its render thread.
    textureAdapter_.reset();
    textureFactory_.reset();
    animations_.reset();
}

struct Program::Forms {
    TCloseDlg* closeDlg = nullptr;
    StorePageForm* contact = nullptr;
    TfrmAutoUpdt* autoUpdt = nullptr;
    TFormCreateUser* createUser = nullptr;
    TFormChngPass* changePassword = nullptr;
    TFormAddCollection* addCollection = nullptr;
    TFormAbout* about = nullptr;
    StorePageForm* subscription = nullptr;
    TEditUser* editUser = nullptr;
    SessionLinks* session = nullptr;
    TFBLoginForm* fbLogin = nullptr;
    TFootnoteDialog* footnotes = nullptr;
};

bool Program::Start()
{
    QApplication::setApplicationName(QStringLiteral("Quillby E-Library"));
    // Null unless a test hook was requested; every later use checks it.
    hook_ = TestHook::CreateIfRequested(this);
    // Parented to the program, so Qt deletes it with the program.
    new ModalDialogsAbove(this);

    // Splash creation: the language, then the database.
    TSplashForm::SettingLanguage(*settings_, *language_);
    std::string error;
    // On failure no form has been created yet, so the destructor finds forms_ empty.
    if (!database_->UpgradeDatabase(error)) {
        messages_->Warning(nullptr, Q(error));
        return false;
    }

    // Every form in the program's creation order, then joined to each other.
    Forms forms;
    CreateDialogs(forms);
    CreateEngines();
    CreateWindows(forms);
    CreateLateForms(forms);
    JoinForms(forms);
    StartSequence();
    return true;
}

// forms_ and creationOrder_ grow together. The one exception is TGlobal, which goes only into
// creationOrder_. The recorded name is the string given here, not the C++ type: the contact form,
// for example, is a StorePageForm recorded as "TFormContactNuv".
void Program::Add(QWidget* form, const char* className)
{
    forms_.emplace_back(form);
    creationOrder_.emplace_back(className);
}

void Program::CreateDialogs(Forms& forms)
{
    splash_ = new TSplashForm(*language_);
    Add(splash_, "TSplashForm");
    forms.closeDlg = new TCloseDlg();
    Add(forms.closeDlg, "TCloseDlg");
    forms.contact = NewContactForm(*language_);
    Add(forms.contact, "TFormContactNuv");
    waiting_ = new TWaiting();
    Add(waiting_, "TWaiting");
    forms.autoUpdt = new TfrmAutoUpdt();
    Add(forms.autoUpdt, "TfrmAutoUpdt");
    // Made before the store client, which is built from it.
    global_ = std::make_unique<TGlobal>();
    creationOrder_.emplace_back("TGlobal");
    // One store client for every area that calls the store, going through the system proxy.
    storeClient_ = std::make_unique<DeployedStoreClient>(*global_);
    // The login and the account dialogs are two views of the same client.
    store_ = std::make_unique<RealLoginStore>(storeClient_->Client());
    accountStore_ = std::make_unique<StoreAccountStore>(storeClient_->Client());
    forms.createUser =
        new TFormCreateUser({.store = *accountStore_, .language = *language_, .messages = *messages_, .pool = *pool_});
    Add(forms.createUser, "TFormCreateUser");
    forms.changePassword = new TFormChngPass(
        {.store = *accountStore_, .language = *language_, .messages = *messages_, .pool = *pool_}, *global_);
    Add(forms.changePassword, "TFormChngPass");
    forms.addCollection = new TFormAddCollection(*messages_);
    Add(forms.addCollection, "TFormAddCollection");
    forms.about = new TFormAbout();
    Add(forms.about, "TFormAbout");
    forms.subscription = NewSubscriptionForm();
    Add(forms.subscription, "TSubscription");
    forms.editUser = new TEditUser(
        {.store = *accountStore_, .users = *users_, .language = *language_, .messages = *messages_, .pool = *pool_},
        *global_);
    Add(forms.editUser, "TEditUser");
}

void Program::CreateEngines()
{
    animations_ = std::make_unique<TAnimateThread>();
    // The callback makes the book view's GL context current. main_ is still null here, and null
    // again during destruction, so until the window exists the callback does nothing.
    textureFactory_ = std::make_unique<TTextureFactory>(std::make_unique<GlTextureStore>([this] {
        if (main_)
            main_->MakeBookViewContextCurrent();
    }));
    textureAdapter_ = std::make_unique<TextureFactoryAdapter>(*textureFactory_);
}

void Program::CreateWindows(Forms& forms)
{
    LoginFlow::Services flow {
        .settings = *settings_, .users = *users_, .device = *device_, .credentials = *credentials_, .store = *store_};
    login_ = new TFormLogin(
        {.flow = flow, .language = *language_, .messages = *messages_, .database = *database_, .pool = *pool_},
        *global_);
    Add(login_, "TFormLogin");
    main_ = new TFormMain({.language = *language_,
                           .settings = *settings_,
                           .users = *users_,
                           .messages = *messages_,
                           .connectivity = *connectivity_,
                           .textures = textureAdapter_.get(),
                           .animations = animations_.get()},
                          *global_);
    Add(main_, "TFormMain");
    // Kept as a member so JoinForms can hand it to the synchronisation area.
    syncStore_ = std::make_unique<StoreSyncClient>(storeClient_->Client());
    areas_ = std::make_unique<MainAreas>(*main_,
                                         MainAreas::Services {.language = *language_,
                                                              .settings = *settings_,
                                                              .users = *users_,
                                                              .messages = *messages_,
                                                              .connectivity = *connectivity_,
                                                              .global = *global_,
                                                              .pool = *pool_,
                                                              .store = *storeClient_,
                                                              .databasePath = GetDatabasePath()});
    const MainMenus& menus = main_->Menus();
    // JoinForms needs the session's concrete type, so the raw pointer goes into forms.session
    // while ownership moves to signOut_ through its ISignOut interface.
    auto ownedSession =
        std::make_unique<SessionLinks>(SessionLinks::Services {.store = storeClient_->Client(),
                                                               .users = *users_,
                                                               .settings = *settings_,
                                                               .global = *global_,
                                                               .messages = *messages_},
                                       SessionLinks::Window {.window = *main_,
                                                             .areas = areas_->SignOutAreas(),
                                                             .work = main_->Work(),
                                                             .logout = *menus.logout,
                                                             .connectFacebook = *menus.connectFacebook,
                                                             .setFacebookConnectVisible = [this](bool visible) {
                                                                 // Captures this, not main_, so the current window
                                                                 // pointer is read each time the callback runs.
                                                                 main_->SetFacebookConnectVisible(visible);
                                                             }});
    forms.session = ownedSession.get();
    signOut_ = std::move(ownedSession);
    // Kept as a raw pointer; it is not added to forms_ and not deleted by the destructor.
    update_ = new UpdateLinks(
        {.window = *main_,
         .work = main_->Work(),
         .isOnline = main_->State().IsOnline,
         .updateItem = *menus.update,
         .restoreTimer = main_->RestoreWindowTimer()},
        *forms.autoUpdt,
        {.pool = *pool_, .getter = storeClient_->Getter(), .messages = *messages_, .connectivity = *connectivity_});
}

void Program::CreateLateForms(Forms& forms)
{
    // The privilege form is only handed to the main window's commands, alongside the contact and
    // subscription forms made earlier.
    StorePageForm* privilege = NewPrivilegeForm();
    Add(privilege, "TFormMyPrivilage");
    main_->Commands().SetPageForms(
        {.contact = forms.contact, .subscription = forms.subscription, .privilege = privilege});
    // No pointer is kept; the form is only owned and recorded.
    Add(new TFormForget(), "TFormForget");
    // Made before the provider login form, which takes its store view and sign-up link by
    // reference.
    social_ = std::make_unique<FacebookServices>(storeClient_->Client());
    // From here on the provider sign-in can open the create-user dialog with the provider's
    // profile.
    social_->signUp.SetDialog(forms.createUser);
    // One set of endpoints, shared by the provider login form and the share dialog.
    const FacebookEndpoints endpoints = FacebookEndpoints::FromDeployment(GetDeploymentSettings());
    forms.fbLogin = new TFBLoginForm({.endpoints = endpoints,
                                      .getter = storeClient_->Getter(),
                                      .pool = *pool_,
                                      .messages = *messages_,
                                      .signIn = {.settings = *settings_,
                                                 .users = *users_,
                                                 .device = *device_,
                                                 .credentials = *credentials_,
                                                 .store = social_->store},
                                      .global = *global_,
                                      .signUp = social_->signUp,
                                      .facebookToken = forms.session->FacebookToken()});
    Add(forms.fbLogin, "TFBLoginForm");
    // The rating form: empty, created and never shown.
    auto* rating = new PlaceholderForm("TForm1", "Form1");
    Add(rating, "TForm1");
    rating->resize(541, 394);
    rating->setWindowTitle(QStringLiteral("Form1"));
    auto* share = new TFBShareDialog(endpoints);
    Add(share, "TFBShareDialog");
    // The share link can only be made once the share dialog exists; the areas then get it for the
    // shelf's Share item.
    social_->sharing = std::make_unique<ShareDialogSharing>(*share);
    areas_->SetBookSharing(*social_->sharing);
    Add(new TFormArchiveToCloud(), "TFormArchiveToCloud");
    forms.footnotes = new TFootnoteDialog();
    Add(forms.footnotes, "TFootnoteDialog");
}

void Program::JoinForms(const Forms& forms)
{
    // Dialogs that belong to the main window, and the sign-up dialog that belongs to the login.
    const QStringList mainChildren = {"FormAbout",      "Subscription", "frmAutoUpdt",
                                      "EditUser",       "FormChngPass", "FormAddCollection",
                                      "FormContactNuv", "CloseDlg",     "FormMyPrivilage"};
    // Matching is by object name. Passing the form's own window flags keeps it a separate window,
    // because setParent with a parent alone would reset its flags and embed it in the parent.
    for (QWidget* form : forms_) {
        if (mainChildren.contains(form->objectName()))
            form->setParent(main_, form->windowFlags());
        else if (form->objectName() == QLatin1String("FormCreateUser"))
            form->setParent(login_, form->windowFlags());
    }
    // The main window gets the close and about dialogs directly.
    main_->SetDialogs(forms.closeDlg, forms.about);
    // The areas, each built on its own, then joined in one step.
    areas_->AttachTransfers();
    areas_->AttachShelf();
    // The sync area uses the store view from CreateWindows and the session as its sign-out.
    areas_->AttachSync({.store = *syncStore_, .signOut = *signOut_, .waiting = waiting_});
    areas_->AttachCollections(*forms.addCollection);
    areas_->AttachCloud(waiting_);
    areas_->AttachReading(textureAdapter_.get());
    areas_->AttachEpub(forms.footnotes);
    areas_->AttachLiteReader();
    // Wire runs only after every Attach, so each area can be joined to the others.
    areas_->Wire();
    // An account already matched to the provider hides the main window's connect item.
    login_->onFacebookMatched = [this](bool matched) { main_->SetFacebookConnectVisible(!matched); };
    AttachSignUp(*login_, *forms.createUser);
    const MainMenus& menus = main_->Menus();
    AttachAccountMenu(*main_, {.editProfile = *menus.editProfile, .changePassword = *menus.changePassword},
                      *forms.editUser, *forms.changePassword, main_->State().Foreground, *global_);
    // A sign-in started from the login dialog runs in SignIn mode, with the login dialog as its
    // parent.
    login_->facebookLogin = [this, fbLogin = forms.fbLogin] {
        fbLogin->StartFacebookLogin(TFBLoginForm::Mode::SignIn, login_);
    };
    forms.session->RunStoreCallsOn(*pool_);
    // When the session finds a matching account, the provider login runs in TokenOnly mode with no
    // parent window.
    forms.session->AttachAccountMatch(storeClient_->Client(), [fbLogin = forms.fbLogin] {
        fbLogin->StartFacebookLogin(TFBLoginForm::Mode::TokenOnly, nullptr);
    });
}

void Program::StartSequence()
{
    // Queued, so Finished is emitted only after the splash form's own handler has returned.
    connect(splash_, &TSplashForm::ProgramEnding, this, &Program::Finished, Qt::QueuedConnection);
    if (hook_) {
        connect(splash_, &TSplashForm::ProgressChanged, hook_, [this](const QString& caption) {
            hook_->Trace(QStringLiteral("progress:") + caption);
            // Each progress step also records whether the main window was enabled at that moment.
            hook_->Trace(QStringLiteral("main-enabled:") +
                         (main_->isEnabled() ? QStringLiteral("1") : QStringLiteral("0")));
        });
    }

    // The login dialog, or the main window after a stored sign-in, is the first window the user
    // works in; the browser library, the OpenGL driver and the chapter browser's engine start once it shows.
    new AfterFirstFrame(
        {login_, main_},
        [this] {
            Browsers();  // loads the browser library
            // The shared GL context is made after the browser library has loaded, in the same
            // deferred step.
            CreateSharedGlContext();
            // areas_ is checked because this runs later, from the event loop.
            if (areas_)
                areas_->PrepareBrowser();
        },
        this);

    StartupSequence::Services services {
        .settings = *settings_, .users = *users_, .device = *device_, .credentials = *credentials_};
    // The splash is shown before Attach gives it the sequence and the windows it switches between.
    splash_->show();
    // Kept as a member because the splash holds it by reference for the life of the sequence.
    mainSteps_ = std::make_unique<MainWindowSteps>(*main_, *areas_, update_);
    splash_->Attach(services, *global_, waiting_, login_, main_, *mainSteps_);
    // With a hook, it can ask for the sequence's current state by name at any time.
    if (hook_)
        hook_->SetStateSource([this] { return StartupSequence::StateName(splash_->Sequence()->CurrentState()); });
}

}  // namespace quillby
