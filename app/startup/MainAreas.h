#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "core/db/LocalDatabase.h"

class QTimer;

namespace quillby {

class CloudArea;
class CollectionsArea;
class ConnectivityWatch;
class DeployedStoreClient;
class DownloadCancel;
class DownloadRequeue;
class EpubLinks;
class FrameReadingScreens;
class IActiveWindow;
class IAddCollectionDialog;
class IBookSharing;
class IConnectivity;
class ILanguage;
class ILiteReader;
class IMessageBoxes;
class ISettingsStore;
class ISignOut;
class ISignOutAreas;
class ISyncShelf;
class ISyncStore;
class IUserRow;
class LiteReaderLinks;
class ShelfLinks;
class SyncArea;
class TaskPool;
class TextureFactoryAdapter;
class TFootnoteDialog;
class TFormMain;
class TGlobal;
class TransferArea;
class TWaiting;
class WindowSignOut;
struct PdfReadingLinks;

// The main window's areas, built around its frame and joined to each other: the download queue
// and cover fetch, the shelf, the synchronisation, the collections, My Cloud, both reading screens
// and the lite reader. Each Attach builds one area from the frame and the program's services and
// needs no other area, so they run in any order (or not at all, in tests); Wire then joins the
// areas that were built, once. The timers the areas share are made here, named on the frame.
class MainAreas : public QObject {
    Q_OBJECT
public:
    struct Services {
        ILanguage& language;
        ISettingsStore& settings;
        IUserRow& users;
        IMessageBoxes& messages;
        IConnectivity& connectivity;
        TGlobal& global;
        TaskPool& pool;
        DeployedStoreClient& store;
        std::string databasePath;
    };

    MainAreas(TFormMain& frame, Services services);
    ~MainAreas() override;

    // Book downloads and the cover fetch.
    void AttachTransfers();
    // The shelf's handlers over the local database.
    void AttachShelf();
    struct SyncLinks {
        ISyncStore& store;
        ISignOut& signOut;
        TWaiting* waiting = nullptr;
    };
    // The synchronisation with the store, started by the shelf's Sync button and the timers.
    void AttachSync(SyncLinks links);
    // The collection group and its menus.
    void AttachCollections(IAddCollectionDialog& dialog);
    // My Cloud; a move to My Cloud synchronises without the please-wait form.
    void AttachCloud(TWaiting* waiting);
    // The page-image screen.
    void AttachReading(TextureFactoryAdapter* textures);
    // The EPUB screen.
    void AttachEpub(TFootnoteDialog* footnotes);
    // The lite reader and media viewer over the page-image screen, and the Settings item.
    void AttachLiteReader();
    // Joins the areas built so far to each other; called once, after the Attach steps.
    void Wire();

    // The start-up's synchronisation with the store; `done` gets whether the store signed the
    // user out. Answers at once (not signed out) when no run starts.
    void RunStoreSync(std::function<void(bool signedOut)> done);
    // Starts the EPUB screen's browser engine ahead of its first book.
    void PrepareBrowser();
    // The shelf's Share item.
    void SetBookSharing(IBookSharing& sharing);
    // The sign-out's steps on the window's areas.
    ISignOutAreas& SignOutAreas();
    ILiteReader* LiteReader();

private:
    void SetUpShelf();
    // After a synchronisation or a reading changed the books: the view and its counted captions.
    void RefreshShelf();
    void StopTransfersForClose();

    TFormMain& frame_;
    Services services_;
    LocalDatabase database_;

    QTimer* timerSyncMyBook_;
    QTimer* timerGetThumbnail_;
    QTimer* timerGetForeground_;
    QTimer* timerDownloadBook_;
    QTimer* timerCheckInternet_;
    QTimer* timerCloseHint_;
    QTimer* timerCheckBookValid_;
    QTimer* switchToNormalModeTimer_;

    // The links over the frame's screens, which the areas are given from the start.
    std::unique_ptr<ShelfLinks> shelfLinks_;
    std::unique_ptr<FrameReadingScreens> readingScreens_;
    std::unique_ptr<IActiveWindow> activeWindow_;
    std::unique_ptr<DownloadCancel> downloadCancel_;
    std::unique_ptr<DownloadRequeue> requeue_;
    std::unique_ptr<ISyncShelf> shelfSync_;
    std::unique_ptr<WindowSignOut> signOut_;
    ConnectivityWatch* connectivityWatch_ = nullptr;

    // The areas, each made by its Attach step.
    std::unique_ptr<TransferArea> transfers_;
    std::unique_ptr<SyncArea> sync_;
    std::unique_ptr<CollectionsArea> collections_;
    std::unique_ptr<CloudArea> cloud_;
    std::unique_ptr<PdfReadingLinks> pdfLinks_;
    std::unique_ptr<EpubLinks> epubLinks_;
    std::unique_ptr<LiteReaderLinks> liteReader_;
    // The start-up's run is on: the shelf is built once, by the set-up after it.
    bool startupRunPending_ = false;
};

}  // namespace quillby
