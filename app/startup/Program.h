#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "core/state/Global.h"

class QWidget;

namespace quillby {

class TaskPool;
class DeployedStoreClient;
class RealSettingsStore;
class RealUserRow;
class RealDeviceIdentity;
class RealCredentialCodec;
class RealLoginStore;
class RealDatabaseMaintenance;
class RealLanguage;
class TransferLibraryMessages;
class SystemConnectivity;
class TSplashForm;
class TWaiting;
class TFormLogin;
class TFormMain;
class MainAreas;
class TCloseDlg;
class TFormAbout;
class TestHook;
class TAnimateThread;
class TTextureFactory;
class TextureFactoryAdapter;
class IStartupSteps;
class ISyncStore;
class ISignOut;
class UpdateLinks;
class StoreAccountStore;
struct FacebookServices;

// The program block: the services, every form in its creation order, and the splash form's
// start-up sequence. The program ends when the splash form closes.
class Program : public QObject {
    Q_OBJECT
public:
    Program();
    ~Program() override;

    // Creates the forms and shows the splash; false (with a message shown) when the local
    // database cannot be made usable.
    bool Start();

    // The class names of what Start created, in creation order (TGlobal included).
    const std::vector<std::string>& CreationOrder() const { return creationOrder_; }

signals:
    void Finished();

private:
    // The forms the creation steps hand to the joining step.
    struct Forms;
    void Add(QWidget* form, const char* className);
    void CreateDialogs(Forms& forms);
    // The reading engines: the animation driver and the texture factory.
    void CreateEngines();
    // The login, the main window with its areas, the session and the update.
    void CreateWindows(Forms& forms);
    void CreateLateForms(Forms& forms);
    // Dialogs to their owners, the areas built and wired, the account and sign-in links.
    void JoinForms(const Forms& forms);
    // The splash form's start-up sequence, shown.
    void StartSequence();

    // The one task pool: declared first, so it stops after everything that runs tasks on it.
    std::unique_ptr<TaskPool> pool_;
    std::unique_ptr<RealSettingsStore> settings_;
    std::unique_ptr<RealUserRow> users_;
    std::unique_ptr<RealDeviceIdentity> device_;
    std::unique_ptr<RealCredentialCodec> credentials_;
    std::unique_ptr<RealDatabaseMaintenance> database_;
    std::unique_ptr<RealLanguage> language_;
    // Every message box of the program, told of an unusable transfer library.
    std::unique_ptr<TransferLibraryMessages> messages_;
    std::unique_ptr<SystemConnectivity> connectivity_;
    std::unique_ptr<TGlobal> global_;
    // The process's one store client (it reads the proxy through global_), and the login's view of it.
    std::unique_ptr<DeployedStoreClient> storeClient_;
    std::unique_ptr<RealLoginStore> store_;
    // The account dialogs' view of it.
    std::unique_ptr<StoreAccountStore> accountStore_;
    // The synchronisation's view of the store, its sign-out and the downloads it cancels.
    std::unique_ptr<ISyncStore> syncStore_;
    std::unique_ptr<ISignOut> signOut_;
    std::unique_ptr<FacebookServices> social_;
    // The reading engines: the animation driver and the texture factory with its render thread.
    // They outlive the forms (the book view uses them) and stop with the program.
    std::unique_ptr<TAnimateThread> animations_;
    std::unique_ptr<TTextureFactory> textureFactory_;
    std::unique_ptr<TextureFactoryAdapter> textureAdapter_;

    // Owned here, in creation order, and destroyed in reverse (a dialog re-parented to the main
    // window goes with it).
    std::vector<QPointer<QWidget>> forms_;
    std::vector<std::string> creationOrder_;
    TSplashForm* splash_ = nullptr;
    TWaiting* waiting_ = nullptr;
    TFormLogin* login_ = nullptr;
    TFormMain* main_ = nullptr;
    // The main window's areas, joined around it.
    std::unique_ptr<MainAreas> areas_;
    UpdateLinks* update_ = nullptr;  // a child of main_
    std::unique_ptr<IStartupSteps> mainSteps_;
    TestHook* hook_ = nullptr;
};

}  // namespace quillby
