/*
 * Builds the main window's areas and the links between them. The constructor makes the shared
 * timers, the links the areas are handed and the connectivity watch, and it connects the frame's
 * signals. Each Attach method builds one area, and callbacks look up other areas only when they
 * run; Wire then hands the built areas to each other. RunStoreSync sets startupRunPending_ so that
 * a synchronisation's shelf refresh is skipped during the start-up's run and the shelf is left to
 * SetUpShelf.
 */
#include "app/startup/MainAreas.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "app/cloud/CloudArea.h"
#include "app/cloud/FormArchiveToCloud.h"
#include "app/collections/CollectionsArea.h"
#include "app/mainwindow/ConnectivityWatch.h"
#include "app/mainwindow/FormMain.h"
#include "app/mainwindow/MainMenu.h"
#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/EpubLinks.h"
#include "app/reading/epub/EpubScreen.h"
#include "app/reading/lite/LiteReaderChannel.h"
#include "app/reading/lite/LiteReaderLinks.h"
#include "app/reading/pdf/PdfScreen.h"
#include "app/seams/ActiveWindowSeam.h"
#include "app/shelf/ShelfController.h"
#include "app/shelf/ShelfScreen.h"
#include "app/shelf/ShelfSort.h"
#include "app/shelf/ThumbnailShelf.h"
#include "app/startup/FrameReadingScreens.h"
#include "app/startup/ReadingLinks.h"
#include "app/startup/ShelfLinks.h"
#include "app/startup/WindowSignOut.h"
#include "app/sync/LibrarySync.h"
#include "app/sync/SyncArea.h"
#include "app/transfers/BookDownloads.h"
#include "app/transfers/CoverFetcher.h"
#include "app/transfers/TransferArea.h"
#include "app/widgets/FormParts.h"
#include "app/widgets/Waiting.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/paths/DataFolders.h"
#include "core/util/DebugLog.h"
#include "core/util/TimeStamp.h"
#include "core/ws/DeployedStoreClient.h"

namespace quillby {

// Members are set up in declaration order. database_ reads services_.databasePath, and signOut_
// takes references to the timers, so services_ and the timers must stay declared before them.
MainAreas::MainAreas(TFormMain& frame, Services services)
    : frame_(frame), services_(std::move(services)), database_(services_.databasePath),
      timerSyncMyBook_(MakeTimer(&frame, "TimerSyncMyBook", 50)),
      timerGetThumbnail_(MakeTimer(&frame, "TimerGetThumbnail", 1000)),
      timerGetForeground_(MakeTimer(&frame, "TimerGetForeground", 1000)),
      // The download queue turns it on once book downloads exist.
      timerDownloadBook_(MakeTimer(&frame, "TimerDownloadBook", 100)),
      timerCheckInternet_(MakeTimer(&frame, "TimerCheckInternet", 2000, true)),
      timerCloseHint_(MakeTimer(&frame, "TimerCloseHint", 30000)),
      timerCheckBookValid_(MakeTimer(&frame, "TimerCheckBookValid", 1)),
      switchToNormalModeTimer_(MakeTimer(&frame, "switchToNormalModeTimer", 2500)),
      shelfLinks_(std::make_unique<ShelfLinks>(frame.Shelf(), database_)),
      readingScreens_(std::make_unique<FrameReadingScreens>(frame, frame.Pdf(), frame.Epub())),
      activeWindow_(std::make_unique<QtActiveWindow>(&frame)), downloadCancel_(std::make_unique<DownloadCancel>()),
      requeue_(std::make_unique<DownloadRequeue>()),
      signOut_(std::make_unique<WindowSignOut>(frame,
                                               WindowSignOut::Timers {.syncMyBook = *timerSyncMyBook_,
                                                                      .downloadBook = *timerDownloadBook_,
                                                                      .getThumbnail = *timerGetThumbnail_,
                                                                      .getForeground = *timerGetForeground_,
                                                                      .checkBookValid = *timerCheckBookValid_,
                                                                      .closeHint = *timerCloseHint_}))
{
    // Gives the shelf links the reading screens they open books on.
    shelfLinks_->SetReading(readingScreens_.get());
    // A synchronisation's shelf notification refreshes the shelf through its port, except while
    // the start-up's run is pending.
    shelfSync_ = std::make_unique<ShelfSyncLink>(frame.Shelf().Port(), [this] {
        // The start-up's run is followed by the shelf's set-up, which builds it.
        if (!startupRunPending_)
            RefreshShelf();
    });

    const MainMenus& menus = frame.Menus();
    // The watch is parented to this object, so Qt deletes it. It is given the internet-check
    // timer, the foreground timer and the Account and Help menus.
    connectivityWatch_ =
        new ConnectivityWatch(services_.connectivity, frame.State(),
                              {*timerCheckInternet_, timerGetForeground_, menus.account, menus.help}, this);
    connect(connectivityWatch_, &ConnectivityWatch::checked, this, [this](bool online) {
        // Check results that arrive before AttachSync has run are dropped.
        if (sync_)
            sync_->ConnectivityChecked(online);
    });
    connect(connectivityWatch_, &ConnectivityWatch::connectionMissing, this, [this] {
        // A lost connection reaches the downloads only once AttachTransfers has built them.
        if (transfers_)
            transfers_->Downloads().ConnectionDropped();
    });
    // The head of the queue shows as downloading only while online.
    connect(connectivityWatch_, &ConnectivityWatch::changed, this,
            [this](bool online) { shelfLinks_->ShowOnline(online); });

    // The frame's shelf set-up and its close both reach this object's handlers, which skip any
    // area that is not built.
    connect(&frame, &TFormMain::ShelfSettingUp, this, &MainAreas::SetUpShelf);
    connect(&frame, &TFormMain::ClosingStopsTransfers, this, &MainAreas::StopTransfersForClose);
    connect(&frame, &TFormMain::LanguageApplied, this, [this] {
        // Nothing happens until AttachCollections has run.
        if (!collections_)
            return;
        collections_->LanguageChanged();
        // The counted captions once there is a shelf to count.
        if (frame_.Shelf().Port().Ready())
            collections_->UpdateShelfCaptions();
    });
}

// The areas' tasks may still hand over to the links; the areas go first (declared last).
MainAreas::~MainAreas() = default;

// The transfer area gets the download and thumbnail timers and registers its work with the frame.
void MainAreas::AttachTransfers()
{
    transfers_ = std::make_unique<TransferArea>(TransferArea::Services {.pool = services_.pool,
                                                                        .store = services_.store,
                                                                        .global = services_.global,
                                                                        .connectivity = services_.connectivity,
                                                                        .messages = services_.messages},
                                                *timerDownloadBook_, *timerGetThumbnail_, &frame_);
    transfers_->RegisterWith(frame_.Work());
}

void MainAreas::AttachShelf()
{
    ShelfLinks& links = *shelfLinks_;
    // The shelf links stand in for the collections, cloud, downloads, reading, covers and sharing
    // ports, so the shelf can connect before those areas exist; Wire later points the links at the
    // real areas.
    frame_.Shelf().Connect({.database = database_,
                            .global = services_.global,
                            .settings = services_.settings,
                            .language = services_.language,
                            .messages = services_.messages,
                            .urls = links.Urls(),
                            .clock = links.Clock(),
                            .storeWebHost = GetDeploymentSettings().storeWebHost,
                            .sort = frame_.State().CurrentSort,
                            .collections = links,
                            .cloud = links,
                            .downloads = links,
                            .reading = links,
                            .covers = links,
                            .sharing = links});
}

void MainAreas::AttachSync(SyncLinks links)
{
    // The sync area reaches the reading screens, download cancelling, active window and shelf
    // through the links built in the constructor, never through another area. It is given no
    // book-folder deleter.
    SyncArea::Services services {.state = frame_.State(),
                                 .global = services_.global,
                                 .store = links.store,
                                 .pool = services_.pool,
                                 .work = frame_.Work(),
                                 .messages = services_.messages,
                                 .reading = *readingScreens_,
                                 .downloads = *downloadCancel_,
                                 .signOut = links.signOut,
                                 .activeWindow = *activeWindow_,
                                 .shelf = *shelfSync_,
                                 .databasePath = services_.databasePath,
                                 .deleteBookFolder = nullptr};
    // The sync area is given the four timers by pointer and is parented to the frame.
    sync_ = std::make_unique<SyncArea>(services,
                                       SyncArea::Timers {.syncMyBook = timerSyncMyBook_,
                                                         .getForeground = timerGetForeground_,
                                                         .checkBookValid = timerCheckBookValid_,
                                                         .getThumbnail = timerGetThumbnail_},
                                       &frame_);
    sync_->setObjectName(QStringLiteral("SyncArea"));
    sync_->SetWaitingForm(links.waiting);
    const ShelfScreen::Parts shelf = frame_.Shelf().Neighbours();
    // The shelf's Sync button and its Sync menu item call different handlers of the sync area.
    connect(shelf.sync, &QAbstractButton::clicked, sync_.get(), &SyncArea::ButtonSyncClick);
    connect(shelf.syncItem, &QAction::triggered, sync_.get(), &SyncArea::Sync1Click);
}

void MainAreas::AttachCollections(IAddCollectionDialog& dialog)
{
    collections_ = std::make_unique<CollectionsArea>(
        CollectionsArea::Services {.database = database_,
                                   .global = services_.global,
                                   .language = services_.language,
                                   .messages = services_.messages,
                                   .dialog = dialog,
                                   .shelf = frame_.Shelf().Port(),
                                   .covers = *shelfLinks_,
                                   .state = frame_.State(),
                                   .syncNow =
                                       [this] {
                                           // sync_ is checked when the callback runs, so
                                           // AttachCollections may run before AttachSync.
                                           if (sync_)
                                               sync_->ButtonSyncClick();
                                       },
                                   .armSyncTimer = [this] { timerSyncMyBook_->start(); },
                                   .showMyCloud =
                                       [this] {
                                           // cloud_ is looked up at call time, so the callback
                                           // does nothing while AttachCloud has not run.
                                           if (cloud_)
                                               cloud_->ArchiveOrMyCloudButtonGroupItemsClick();
                                       },
                                   .windowHeight = [this] { return frame_.WindowHeight(); }});
    // The collections add My Book's Collection submenu: it takes its place before Sync My Shelf.
    ArrangeMainMenus(*frame_.menuBar(), frame_.Menus());
}

void MainAreas::AttachCloud(TWaiting* waiting)
{
    // The delete callback captures the store by reference, so the store must outlive the cloud
    // area.
    DeployedStoreClient& store = services_.store;
    QWidget* window = &frame_;
    cloud_ = std::make_unique<CloudArea>(CloudArea::Services {
        .database = database_,
        .global = services_.global,
        .messages = services_.messages,
        .shelf = frame_.Shelf().Port(),
        .covers = *shelfLinks_,
        .downloads = *shelfLinks_,
        .state = frame_.State(),
        .collections = *shelfLinks_,
        .deleteFromMyBook =
            [&store](const std::string& token, const std::string& ids, const CancelToken* cancel) {
                return store.Client().WsDeleteFromMyBook(token, ids, cancel);
            },
        .deleteBookFolder = [](const std::string& userName,
                               const std::string& bookId) { DeleteBookFolder(userName, bookId); },
        .deleteSmallCover =
            [](const std::string& bookId) {
                // Book ids that fail IsValidBookId are ignored before they become part of a file
                // path.
                if (!IsValidBookId(bookId))
                    return;
                // Because the error_code overload is used, remove does not throw, and a cover that
                // is already gone is not reported.
                std::error_code ignored;
                std::filesystem::remove(GetThumbnailFolder() + "small/" + bookId + ".jpg", ignored);
            },
        .syncMyBooks =
            [this, waiting] {
                // A synchronisation started from My Cloud turns off the please-wait form first;
                // waiting may be null.
                if (waiting)
                    waiting->ShowOnSync = false;
                if (sync_)
                    sync_->StartStoreSync();
            },
        .askArchiveChoice =
            [window] {
                // A window of its own: at the shelf set-up the main window is disabled and minimised.
                TFormArchiveToCloud offer;
                // Centres the offer over the main window's frame before it runs modally.
                offer.move(window->frameGeometry().center() - offer.rect().center());
                offer.exec();
                return offer.GetChoice();
            },
        .now = [] { return LocalStamp(std::chrono::system_clock::now()); },
        .partnerHost = GetDeploymentSettings().partnerHost,
        .reloadBookList =
            [this] {
                // With no current user, the book list is loaded for an empty user name.
                const TGlobal& global = services_.global;
                try {
                    LibrarySync(database_, global.CurrentUser ? global.CurrentUser->UserName : "")
                        .LoadBookList(frame_.State().BookList, true);
                } catch (const SqliteError& e) {
                    // A database error is logged and swallowed, so the cloud operation that asked
                    // for the reload still completes.
                    DebugLog(std::string("cloud: book list not rebuilt: ") + e.what());
                }
            },
    });
    // The cloud area's tasks run on the shared pool and report back through the frame's work.
    cloud_->AttachTasks(services_.pool, frame_.Work());
}

void MainAreas::AttachReading(TextureFactoryAdapter* textures)
{
    // The PDF links own the lite-reader forwarder, the clock and the rendering the screen is
    // given, so they are kept for the screen's lifetime.
    pdfLinks_ = std::make_unique<PdfReadingLinks>(textures);
    PdfScreen& pdf = frame_.Pdf();
    pdf.Attach({.global = services_.global,
                .users = services_.users,
                .settings = services_.settings,
                .messages = services_.messages,
                .requeue = *requeue_,
                .lite = pdfLinks_->lite,
                .pool = services_.pool,
                .store = services_.store.Client(),
                .work = frame_.Work(),
                .clock = pdfLinks_->clock,
                .databasePath = services_.databasePath,
                .resourceFolder = GetResourceFolder(),
                .rendering = pdfLinks_->rendering.get(),
                .closeHintTimer = timerCloseHint_});
    // Lets the sign-out reach the PDF screen's reading state.
    signOut_->SetPdfReading(&pdf);
    // Opening a PDF shows its screen, and leaving it goes through the frame's return to the shelf.
    connect(&pdf, &PdfScreen::ReadingShown, &frame_, [this] { frame_.ShowScreen(TFormMain::Screen::Pdf); });
    connect(&pdf, &PdfScreen::ShelfRequested, &frame_, &TFormMain::ShowShelfAfterReading);
}

void MainAreas::AttachEpub(TFootnoteDialog* footnotes)
{
    // The EPUB links serve as the screen's records, store, requeue and lite-reader ports, all over
    // the same database and store client.
    epubLinks_ =
        std::make_unique<EpubLinks>(services_.databasePath, services_.global, services_.store.Client(), *requeue_);
    // The window's own View menu for this screen (built with the main menu) reaches the same
    // handlers through the key routing; it shows with the screen.
    EpubLinks& links = *epubLinks_;
    frame_.Epub().Attach({.records = links,
                          .store = links,
                          .pool = services_.pool,
                          .work = frame_.Work(),
                          .global = services_.global,
                          .liteReader = links.LiteReader(),
                          .requeue = links,
                          .urls = links.Urls(),
                          .footnotes = footnotes,
                          .resourceFolder = GetResourceFolder(),
                          .programFolder = QApplication::applicationDirPath().toStdString(),
                          .showScreen =
                              [this](bool epub) {
                                  // true shows the EPUB screen; false returns to the shelf the
                                  // same way the PDF screen does.
                                  if (epub)
                                      frame_.ShowScreen(TFormMain::Screen::Epub);
                                  else
                                      frame_.ShowShelfAfterReading();
                              },
                          .setCaption = [this](const QString& caption) { frame_.setWindowTitle(caption); },
                          .setFullScreen = [this](bool fullScreen) { frame_.SetFullScreen(fullScreen); },
                          .messages = &services_.messages});
}

void MainAreas::AttachLiteReader()
{
    PdfScreen& pdf = frame_.Pdf();
    // The lite reader is given the switch-to-normal-mode timer and the frame's lite-mode menu
    // item.
    liteReader_ = std::make_unique<LiteReaderLinks>(LiteReaderLinks::Links {.users = services_.users,
                                                                            .global = services_.global,
                                                                            .messages = services_.messages,
                                                                            .pdf = pdf,
                                                                            .pool = services_.pool,
                                                                            .store = services_.store,
                                                                            .work = frame_.Work(),
                                                                            .databasePath = services_.databasePath,
                                                                            .mainWindow = &frame_},
                                                    *switchToNormalModeTimer_, *frame_.Menus().liteMode);
    LiteReaderChannel& channel = liteReader_->Channel();
    // The channel gets the PDF screen's reader panel before the PDF screen's requests are
    // connected to it.
    channel.SetReaderPanel(pdf.ReaderPanel());
    connect(&pdf, &PdfScreen::SwitchToLiteModeRequested, &channel, &LiteReaderChannel::SwitchToLiteModeBtnClick);
    connect(&pdf, &PdfScreen::OpenMultimediaRequested, &channel, &LiteReaderChannel::RzBmpButtonOpenStructClick);
    connect(&channel, &LiteReaderChannel::LastOpenDateWritten, this, [this] {
        ShelfController* controller = frame_.Shelf().Controller();
        // Only the recent-activity sort depends on a book's last open date, so other sorts are not
        // refreshed; the controller may not exist yet.
        if (controller && frame_.State().CurrentSort.key == ShelfSortKey::RecentActivity)
            controller->RefreshCurrentView();
    });
}

void MainAreas::Wire()
{
    // Without AttachTransfers, every download link is joined to null.
    BookDownloads* downloads = transfers_ ? &transfers_->Downloads() : nullptr;
    shelfLinks_->JoinDownloads(downloads);
    downloadCancel_->JoinDownloads(downloads);
    requeue_->JoinDownloads(downloads);
    if (transfers_)
        transfers_->SetShelf(*shelfLinks_, *shelfLinks_);
    // Areas that were never attached are forwarded as null.
    shelfLinks_->ForwardTo(collections_.get(), cloud_.get());
    // Both reading screens close the lite reader and the media viewer before a book opens.
    ILiteReader* reader = LiteReader();
    if (pdfLinks_)
        pdfLinks_->lite.SetTarget(reader);
    if (epubLinks_)
        epubLinks_->LiteReader().SetTarget(reader);
    // The sign-out gets whichever of the three areas exist, null for the others.
    signOut_->SetAreas({.transfers = transfers_.get(), .collections = collections_.get(), .cloud = cloud_.get()});
}

// done is called at once with false when there is no sync area or StartStoreSync reports that no
// run started.
void MainAreas::RunStoreSync(std::function<void(bool signedOut)> done)
{
    if (!sync_ || !sync_->StartStoreSync()) {
        done(false);
        return;
    }
    // Set only once a run has started, so the shelf refresh after this run is left to SetUpShelf.
    startupRunPending_ = true;
    connect(
        sync_.get(), &SyncArea::RunFinished, this,
        [this, done = std::move(done)](SyncOutcome::Kind kind) {
            startupRunPending_ = false;
            done(kind == SyncOutcome::Kind::InvalidToken);
        },
        Qt::SingleShotConnection);
}

void MainAreas::SetUpShelf()
{
    ThumbnailShelf& covers = frame_.Shelf().CoverShelf();
    const TGlobal& global = services_.global;
    // The cover hints read the local database for the current user, or for an empty name when no
    // one is signed in.
    covers.SetHintSource(&database_, global.CurrentUser ? global.CurrentUser->UserName : "");
    // The shelf starts with the connectivity already known, before the watch next reports a
    // change.
    shelfLinks_->ShowOnline(frame_.State().IsOnline);
    // A new sign-in tries the primary path again, lets a queue held for space go on, and lets the
    // downloads a logout stopped run again.
    if (transfers_)
        transfers_->Downloads().ShelfSetUp();
    // The foreground watch starts only once a shelf is set up.
    if (sync_)
        sync_->StartForegroundWatch();
}

void MainAreas::RefreshShelf()
{
    // Telling the shelf port that books moved rebuilds its view.
    frame_.Shelf().Port().BooksMoved();
}

void MainAreas::StopTransfersForClose()
{
    // The media viewer's window lives in this process: it goes before the wait.
    if (liteReader_)
        liteReader_->Reader().CloseMediaViewer();
    timerDownloadBook_->stop();
    if (transfers_) {
        transfers_->Downloads().StopForClose();
        transfers_->Covers().Stop();
    }
}

void MainAreas::PrepareBrowser()
{
    // The EPUB screen may have no browser, and then nothing is prepared.
    if (ChapterBrowser* browser = frame_.Epub().Browser())
        browser->Prepare();
}

void MainAreas::SetBookSharing(IBookSharing& sharing)
{
    shelfLinks_->SetSharing(&sharing);
}

ISignOutAreas& MainAreas::SignOutAreas()
{
    // The sign-out object exists from the constructor on, so this reference is always valid for
    // the lifetime of this object.
    return *signOut_;
}

ILiteReader* MainAreas::LiteReader()
{
    // null until AttachLiteReader has run.
    return liteReader_ ? &liteReader_->Reader() : nullptr;
}

}  // namespace quillby
