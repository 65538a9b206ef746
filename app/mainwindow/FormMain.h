#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

#include "app/mainwindow/MainCloseFlow.h"
#include "app/seams/AppServices.h"
#include "app/state/MainWindowState.h"
#include "app/sync/SyncPorts.h"
#include "app/tasks/BackgroundWork.h"

class QAction;
class QMenu;
class QStackedWidget;
class QTimer;

namespace quillby {

class IMessageBoxes;
class IConnectivity;
class IBookTextureSource;
class TAnimateThread;
class TCloseDlg;
class TFormAbout;
class ShelfScreen;
class PdfScreen;
class EpubScreen;
class SyncArea;
class IActiveWindow;
class TaskPool;
class TWaiting;
class TransferArea;
class ShelfLinks;
class DeployedStoreClient;
class IPdfReadingKeys;
class IEpubReadingKeys;
class KeyRouting;
class MainCommands;
struct MainMenus;
class IPdfReading;
class IBookSharing;
class FrameReadingScreens;
class FrameSignOut;
class DownloadCancel;
class ISignOutAreas;
class ILiteReader;
class LiteReaderLinks;
class CollectionsArea;
class CloudArea;
class IAddCollectionDialog;
class EpubLinks;
class TFootnoteDialog;
class TextureFactoryAdapter;
struct PdfReadingLinks;
struct ReadingKeyLinks;

// The main window's frame: it stacks the three screens (shelf, page-image reader, EPUB reader),
// owns the timers and the menu bar, and routes the window's events and commands to the screens;
// the areas share MainWindowState.
class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    struct Services {
        ILanguage& language;
        ISettingsStore& settings;
        IUserRow& users;
        IMessageBoxes& messages;
        IConnectivity& connectivity;
        // The book view's texture source and animation driver; without them (widget tests, where
        // OpenGL is not available) the reading screen has no book view.
        IBookTextureSource* textures = nullptr;
        TAnimateThread* animations = nullptr;
    };

    enum class Screen { Shelf, Pdf, Epub };

    TFormMain(Services services, TGlobal& global, QWidget* parent = nullptr);
    ~TFormMain() override;

    void SetDialogs(TCloseDlg* closeDlg, TFormAbout* about);
    // Book downloads and the cover fetch over the program's pool and store client.
    void AttachTransfers(TaskPool& pool, DeployedStoreClient& store);
    // Cancels a book's download in the queue (after AttachTransfers).
    IDownloads& DownloadCancelling();

    // What the synchronisation needs from outside the window.
    struct SyncLinks {
        ISyncStore& store;
        TaskPool& pool;
        ISignOut& signOut;
        IDownloads& downloads;
        TWaiting* waiting = nullptr;
        std::string databasePath;
    };
    // Builds the synchronisation area over the window's timers and screens.
    void AttachSync(SyncLinks links);
    // Joins the shelf to the database and the areas built so far (after AttachTransfers).
    void AttachShelf(const std::string& databasePath);
    // The start-up's synchronisation with the store; `done` gets whether the store signed the
    // user out. Answers at once (not signed out) when no run starts.
    void RunStoreSync(std::function<void(bool signedOut)> done);
    // The reading screens' keys and View menus.
    void AttachReadingKeys(IPdfReadingKeys& pdf, IEpubReadingKeys& epub);
    // The menu commands the frame handles (the account dialogs' owners call back into them).
    MainCommands& Commands() { return *commands_; }
    // The lite reader and media viewer over the page-image screen, the switch timer and the Settings item.
    void AttachLiteReader(IPdfReading& pdf, TaskPool& pool, DeployedStoreClient& store,
                          const std::string& databasePath);
    ILiteReader* LiteReader();
    // The collection group and its menus, and My Cloud, over the shelf (after AttachShelf and
    // AttachSync); a move to My Cloud synchronises without the please-wait form.
    void AttachCollections(IAddCollectionDialog& dialog, TaskPool& pool, DeployedStoreClient& store, TWaiting* waiting);
    // Joins the EPUB screen to the pool, the store client, the database and the download queue.
    void AttachEpub(TaskPool& pool, DeployedStoreClient& store, TFootnoteDialog* footnotes,
                    const std::string& databasePath);
    // Starts the EPUB screen's browser engine ahead of its first book.
    void PrepareBrowser();
    // Joins the page-image screen to the pool, the store and the database (after AttachTransfers).
    void AttachReading(TaskPool& pool, DeployedStoreClient& store, TextureFactoryAdapter* textures,
                       const std::string& databasePath);
    IPdfReading& PdfReading();
    // The shelf's Share item.
    void SetBookSharing(IBookSharing& sharing);

    MainWindowState& State() { return state_; }
    BackgroundWork& Work() { return work_; }
    // The menu items other areas handle (the account dialogs, the session, the update).
    const MainMenus& Menus() const { return *menus_; }
    // Restores the window half a second after the start-up's update step.
    QTimer& RestoreWindowTimer() { return *timerRestoreWindow_; }
    // The sign-out's steps on this window's areas.
    ISignOutAreas& SignOutAreas();

    // Start-up sequence entry points.
    void ShowMinimisedDisabled();
    void FormResize();
    void CloseByProgram();
    void SetFacebookConnectVisible(bool visible);
    void ShowFirstRunTip();
    // The shelf set-up's part that exists: the shelf is ready, the stored sort is chosen, and the
    // window is restored half a second later.
    void SetUpShelf();

    void TimerFirstTimeTimer();
    void TimerRestoreWindowTimer();
    void About1Click();

    void ShowScreen(Screen screen);
    // Back from a reading screen: the shelf shows again with what the reading changed.
    void ShowShelfAfterReading();
    bool Showing(Screen screen) const;
    // The window's outer height (frame and title included), which the layout sums use.
    int WindowHeight() const;
    // TFormMain.FormMouseWheel; true when the wheel was used here.
    bool FormMouseWheel(int delta, bool ctrl);
    // For the texture factory's uploads; false while there is no book view.
    bool MakeBookViewContextCurrent();

    // TFormMain.SettingLanguage: the menus' and the shelf's captions from the language file.
    void SettingLanguage();

signals:
    // A close went through and the window hid: the program ends, or the login shows again.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The sign-out's steps reach the window's timers and areas.
    friend class FrameSignOut;

    void FormCreate();
    void BuildMenus();
    void BuildTimers();
    MainCloseFlow::Hooks CloseHooks();
    void KeepMinimumWindowSize();
    QTimer* MakeTimer(const char* name, int interval, bool enabled);

    Services services_;
    TGlobal& global_;
    MainWindowState state_;
    BackgroundWork work_;
    std::unique_ptr<MainCloseFlow> closeFlow_;
    TCloseDlg* closeDlg_ = nullptr;
    TFormAbout* about_ = nullptr;

    QStackedWidget* screens_ = nullptr;
    ShelfScreen* shelf_ = nullptr;
    PdfScreen* pdf_ = nullptr;
    EpubScreen* epub_ = nullptr;
    QAction* fbConnect_ = nullptr;
    QMenu* accountMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QTimer* timerSyncMyBook_ = nullptr;
    QTimer* timerGetForeground_ = nullptr;
    QTimer* timerCloseHint_ = nullptr;
    QTimer* timerCheckBookValid_ = nullptr;
    QTimer* switchToNormalModeTimer_ = nullptr;
    QTimer* timerFirstTime_ = nullptr;
    QTimer* timerRestoreWindow_ = nullptr;
    QTimer* timerDownloadBook_ = nullptr;
    QTimer* timerGetThumbnail_ = nullptr;
    std::unique_ptr<TransferArea> transfers_;
    std::unique_ptr<DownloadCancel> downloadCancel_;
    std::unique_ptr<ShelfLinks> shelfLinks_;
    std::unique_ptr<EpubLinks> epubLinks_;
    QTimer* timerCheckInternet_ = nullptr;
    std::unique_ptr<FrameReadingScreens> readingScreens_;
    std::unique_ptr<IActiveWindow> activeWindow_;
    std::unique_ptr<ISyncShelf> shelfSync_;
    SyncArea* sync_ = nullptr;
    // The start-up's run is on: the shelf is built once, by the set-up after it.
    bool startupRunPending_ = false;
    std::unique_ptr<MainMenus> menus_;
    MainCommands* commands_ = nullptr;
    std::unique_ptr<KeyRouting> keys_;
    std::unique_ptr<LiteReaderLinks> liteReader_;
    std::unique_ptr<CollectionsArea> collections_;
    std::unique_ptr<CloudArea> cloud_;
    std::unique_ptr<PdfReadingLinks> pdfLinks_;
    std::unique_ptr<ReadingKeyLinks> readingKeys_;
    std::unique_ptr<FrameSignOut> signOutAreas_;
};

}  // namespace quillby
