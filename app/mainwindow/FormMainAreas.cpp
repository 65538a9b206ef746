// How the areas are joined to the frame: each Attach hands an area the window's shared state,
// timers and screens, and connects the area's signals to the others.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTimer>

#include "app/collections/CollectionsArea.h"
#include "app/mainwindow/CloudLinks.h"
#include "app/mainwindow/FormMain.h"
#include "app/mainwindow/FrameReadingScreens.h"
#include "app/mainwindow/FrameSignOut.h"
#include "app/mainwindow/KeyRouting.h"
#include "app/mainwindow/MainMenu.h"
#include "app/mainwindow/PdfReadingLinks.h"
#include "app/mainwindow/ShelfLinks.h"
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
#include "app/sync/ShelfSyncControls.h"
#include "app/sync/SyncArea.h"
#include "app/transfers/BookDownloads.h"
#include "app/transfers/TransferArea.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/paths/DataFolders.h"
#include "core/ws/DeployedStoreClient.h"

namespace quillby {

// Builds the transfer area from the task pool and store client and hands it the download and
// thumbnail timers. It is registered with the window's BackgroundWork, the same tracker that the
// sign-out's wait stops and waits on.
void TFormMain::AttachTransfers(TaskPool& pool, DeployedStoreClient& store)
{
    transfers_ = std::make_unique<TransferArea>(TransferArea::Services {.pool = pool,
                                                                        .store = store,
                                                                        .global = global_,
                                                                        .connectivity = services_.connectivity,
                                                                        .messages = services_.messages},
                                                *timerDownloadBook_, *timerGetThumbnail_, this);
    transfers_->RegisterWith(work_);
    // The cancel wrapper sits over the area's downloads, so it can only be built once transfers_
    // exists. DownloadCancelling dereferences it without a check, so this method must run before
    // that accessor is used.
    downloadCancel_ = std::make_unique<DownloadCancel>(transfers_->Downloads());
}

// Builds the lite reader from the shared services, the switch-back timer and the lite-mode menu
// item. It then points the reading screens' lite-reader seams at it and joins the PDF screen's
// requests to its channel.
void TFormMain::AttachLiteReader(IPdfReading& pdf, TaskPool& pool, DeployedStoreClient& store,
                                 const std::string& databasePath)
{
    // menus_ is dereferenced here, so the menus must already be built.
    liteReader_ = std::make_unique<LiteReaderLinks>(LiteReaderLinks::Links {.users = services_.users,
                                                                            .global = global_,
                                                                            .messages = services_.messages,
                                                                            .pdf = pdf,
                                                                            .pool = pool,
                                                                            .store = store,
                                                                            .work = work_,
                                                                            .databasePath = databasePath,
                                                                            .mainWindow = this},
                                                    *switchToNormalModeTimer_, *menus_->liteMode);
    // Both reading screens close the lite reader and the media viewer before a book opens.
    ILiteReader& reader = liteReader_->Reader();
    // A reading screen whose links are not attached yet is skipped, and its target stays unset.
    // The order of AttachReading and AttachEpub against this call therefore decides which screens
    // reach the lite reader.
    if (pdfLinks_)
        pdfLinks_->lite.SetTarget(&reader);
    if (epubLinks_)
        epubLinks_->LiteReader().SetTarget(&reader);
    LiteReaderChannel& channel = liteReader_->Channel();
    // The channel works on the PDF screen's reader panel; the two connections below route that
    // screen's lite-mode and multimedia buttons to it.
    channel.SetReaderPanel(pdf_->ReaderPanel());
    connect(pdf_, &PdfScreen::SwitchToLiteModeRequested, &channel, &LiteReaderChannel::SwitchToLiteModeBtnClick);
    connect(pdf_, &PdfScreen::OpenMultimediaRequested, &channel, &LiteReaderChannel::RzBmpButtonOpenStructClick);
    // A new last-open date changes the order only under the recent-activity sort, so the view is
    // rebuilt only then. While the shelf has no controller, nothing is refreshed.
    connect(&channel, &LiteReaderChannel::LastOpenDateWritten, this, [this] {
        ShelfController* controller = shelf_->Controller();
        if (controller && state_.CurrentSort.key == ShelfSortKey::RecentActivity)
            controller->RefreshCurrentView();
    });
}

// Returns the wrapper built by AttachTransfers; it is dereferenced unchecked.
IDownloads& TFormMain::DownloadCancelling()
{
    return *downloadCancel_;
}

ILiteReader* TFormMain::LiteReader()
{
    // Null until AttachLiteReader has run.
    return liteReader_ ? &liteReader_->Reader() : nullptr;
}

// Builds the sync's views of the window (the reading screens, the active window and the shelf
// controls), then the SyncArea on the window's four task timers. The shelf's sync button and menu
// item are wired to it.
void TFormMain::AttachSync(SyncLinks links)
{
    readingScreens_ = std::make_unique<FrameReadingScreens>(*this, *pdf_, *epub_);
    activeWindow_ = std::make_unique<QtActiveWindow>(this);
    // The view first, then the counted captions, which read what it shows.
    const ShelfScreen::Parts shelf = shelf_->Neighbours();
    // The shelf controls call this refresh whenever the sync wants the shelf redrawn. The
    // controller and shelfLinks_ are both checked, so the callback may fire before AttachShelf.
    shelfSync_ = std::make_unique<ShelfSyncControls>(ShelfSyncControls::Controls {.shelf = shelf_,
                                                                                  .syncButton = shelf.sync,
                                                                                  .pages = shelf.pages,
                                                                                  .covers = shelf.covers,
                                                                                  .thumbnailView = shelf.thumbnailView},
                                                     [this] {
                                                         // The start-up's run is followed by the
                                                         // shelf's set-up, which builds it.
                                                         if (startupRunPending_)
                                                             return;
                                                         if (ShelfController* controller = shelf_->Controller())
                                                             controller->RefreshCurrentView();
                                                         if (shelfLinks_)
                                                             shelfLinks_->UpdateShelfCaptions();
                                                     });
    // The store, pool, downloads, sign-out and waiting form come from the caller's links. The work
    // tracker is the window's own, so sync tasks are stopped and waited on together with the other
    // areas'.
    SyncArea::Services services {.state = state_,
                                 .global = global_,
                                 .store = links.store,
                                 .pool = links.pool,
                                 .work = work_,
                                 .messages = services_.messages,
                                 .reading = *readingScreens_,
                                 .downloads = links.downloads,
                                 .signOut = links.signOut,
                                 .activeWindow = *activeWindow_,
                                 .shelf = *shelfSync_,
                                 .databasePath = links.databasePath,
                                 .deleteBookFolder = nullptr};
    // Unlike the other areas this is held as a raw pointer; the collections' sync callback and
    // RunStoreSync test it for null before use.
    sync_ = new SyncArea(services,
                         {.syncMyBook = timerSyncMyBook_,
                          .getForeground = timerGetForeground_,
                          .checkBookValid = timerCheckBookValid_,
                          .getThumbnail = timerGetThumbnail_},
                         this, this);
    sync_->SetWaitingForm(links.waiting);
    // The toolbar button and the menu item reach different handlers: ButtonSyncClick and
    // Sync1Click.
    connect(shelf.sync, &QAbstractButton::clicked, sync_, &SyncArea::ButtonSyncClick);
    connect(shelf.syncItem, &QAction::triggered, sync_, &SyncArea::Sync1Click);
}

// Runs the start-up's store sync and reports through done whether the user ended up signed out.
// With no sync area, or when the run refuses to start, done(false) is called at once, before this
// returns.
void TFormMain::RunStoreSync(std::function<void(bool signedOut)> done)
{
    if (!sync_ || !sync_->StartStoreSync()) {
        done(false);
        return;
    }
    // While this flag is set, the shelf controls' refresh does nothing; it is cleared when
    // RunFinished arrives.
    startupRunPending_ = true;
    // Single-shot, so only the first RunFinished after this start calls done, and a later manual
    // sync cannot call it again. With sync_ as the context object, the lambda is dropped if sync_
    // is destroyed first.
    connect(
        sync_, &SyncArea::RunFinished, sync_,
        [this, done = std::move(done)](SyncOutcome::Kind kind) {
            startupRunPending_ = false;
            // Only InvalidToken counts as signed out; every other outcome, including failures,
            // passes false.
            done(kind == SyncOutcome::Kind::InvalidToken);
        },
        Qt::SingleShotConnection);
}

void TFormMain::PrepareBrowser()
{
    // The EPUB screen may have no chapter browser; then nothing is prepared.
    if (epub_->Browser())
        epub_->Browser()->Prepare();
}

// transfers_ is dereferenced, so AttachTransfers must come first. The one ShelfLinks object serves
// the shelf in every role below: collections, cloud, downloads, reading, covers and sharing.
void TFormMain::AttachShelf(const std::string& databasePath)
{
    shelfLinks_ = std::make_unique<ShelfLinks>(*shelf_, transfers_->Downloads(), databasePath);
    ShelfLinks& links = *shelfLinks_;
    // The sort handed over is the window's CurrentSort, the same state member the lite reader's
    // date handler checks.
    shelf_->Connect({.database = links.Database(),
                     .global = global_,
                     .settings = services_.settings,
                     .language = services_.language,
                     .messages = services_.messages,
                     .urls = links.Urls(),
                     .clock = links.Clock(),
                     .storeWebHost = GetDeploymentSettings().storeWebHost,
                     .sort = state_.CurrentSort,
                     .collections = links,
                     .cloud = links,
                     .downloads = links,
                     .reading = links,
                     .covers = links,
                     .sharing = links});
    // The shelf links serve the transfer area in two roles at once.
    transfers_->SetShelf(links, links);
    // readingScreens_ exists only after AttachSync; if the shelf is attached earlier, its reading
    // link stays unset.
    if (readingScreens_)
        links.SetReading(readingScreens_.get());
}

// shelfLinks_ is dereferenced, so AttachShelf must come first. The callbacks check sync_ and
// cloud_ when called, so they are harmless while those areas are absent.
void TFormMain::AttachCollections(IAddCollectionDialog& dialog, TaskPool& pool, DeployedStoreClient& store,
                                  TWaiting* waiting)
{
    CollectionsArea::Services services {.database = shelfLinks_->Database(),
                                        .global = global_,
                                        .language = services_.language,
                                        .messages = services_.messages,
                                        .dialog = dialog,
                                        .shelf = *shelf_,
                                        .covers = *shelfLinks_,
                                        .state = state_,
                                        .syncNow =
                                            [this] {
                                                if (sync_)
                                                    sync_->ButtonSyncClick();
                                            },
                                        .armSyncTimer = [this] { timerSyncMyBook_->start(); },
                                        .showMyCloud =
                                            [this] {
                                                if (cloud_)
                                                    cloud_->ArchiveOrMyCloudButtonGroupItemsClick();
                                            },
                                        .windowHeight = [this] { return WindowHeight(); }};
    // services is moved from here and must not be used after this line.
    collections_ = std::make_unique<CollectionsArea>(std::move(services));
    // The collections add My Book's Collection submenu: it takes its place before Sync My Shelf.
    ArrangeMainMenus(*menuBar(), *menus_);
    // The cloud gets the address of the sync_ member rather than its value, so it sees whatever
    // SyncArea sync_ holds when it reads it.
    cloud_ = std::make_unique<CloudArea>(DeployedCloudServices({.database = shelfLinks_->Database(),
                                                                .global = global_,
                                                                .messages = services_.messages,
                                                                .shelf = *shelf_,
                                                                .covers = *shelfLinks_,
                                                                .downloads = *shelfLinks_,
                                                                .state = state_,
                                                                .collections = *collections_,
                                                                .store = store,
                                                                .waiting = waiting,
                                                                .sync = &sync_,
                                                                .window = this}));
    cloud_->AttachTasks(pool, work_);
    // Only now do both targets exist, so the shelf links can forward collection and cloud requests
    // to them.
    shelfLinks_->ForwardTo(collections_.get(), cloud_.get());
}

void TFormMain::AttachEpub(TaskPool& pool, DeployedStoreClient& store, TFootnoteDialog* footnotes,
                           const std::string& databasePath)
{
    // With no transfer area, the requeue is built over a null downloads pointer.
    epubLinks_ =
        std::make_unique<EpubLinks>(databasePath, global_, store.Client(),
                                    std::make_unique<DownloadRequeue>(transfers_ ? &transfers_->Downloads() : nullptr));
    // The window's own View menu for this screen (built with the main menu) reaches the same
    // handlers through the key routing; it shows with the screen.
    EpubLinks& links = *epubLinks_;
    // showScreen(true) shows the EPUB screen. showScreen(false) goes through
    // ShowShelfAfterReading, so the shelf is refreshed on return.
    epub_->Attach({.records = links,
                   .store = links,
                   .pool = pool,
                   .work = work_,
                   .global = global_,
                   .liteReader = links.LiteReader(),
                   .requeue = links,
                   .urls = links.Urls(),
                   .footnotes = footnotes,
                   .resourceFolder = GetResourceFolder(),
                   .programFolder = QApplication::applicationDirPath().toStdString(),
                   .showScreen =
                       [this](bool epub) {
                           if (epub)
                               ShowScreen(Screen::Epub);
                           else
                               ShowShelfAfterReading();
                       },
                   .setCaption = [this](const QString& caption) { setWindowTitle(caption); },
                   .setFullScreen =
                       [this](bool fullScreen) {
                           // The menu bar hides in full screen. Leaving full screen maximises the
                           // window instead of restoring its earlier geometry.
                           menuBar()->setVisible(!fullScreen);
                           fullScreen ? showFullScreen() : showMaximized();
                       },
                   .messages = &services_.messages});
}

void TFormMain::AttachReading(TaskPool& pool, DeployedStoreClient& store, TextureFactoryAdapter* textures,
                              const std::string& databasePath)
{
    // As with EPUB, the downloads are null when transfers were not attached.
    pdfLinks_ = std::make_unique<PdfReadingLinks>(transfers_ ? &transfers_->Downloads() : nullptr, textures);
    pdf_->Attach({.global = global_,
                  .users = services_.users,
                  .settings = services_.settings,
                  .messages = services_.messages,
                  .requeue = pdfLinks_->requeue,
                  .lite = pdfLinks_->lite,
                  .pool = pool,
                  .store = store.Client(),
                  .work = work_,
                  .clock = pdfLinks_->clock,
                  .databasePath = databasePath,
                  .resourceFolder = GetResourceFolder(),
                  .rendering = pdfLinks_->rendering.get(),
                  .closeHintTimer = timerCloseHint_});
    // signOutAreas_ is dereferenced unchecked, so it must exist before this call.
    signOutAreas_->SetPdfReading(pdf_);
    // The PDF screen asks for its own showing; going back passes through the refreshing return
    // path.
    connect(pdf_, &PdfScreen::ReadingShown, this, [this] { ShowScreen(Screen::Pdf); });
    connect(pdf_, &PdfScreen::ShelfRequested, this, &TFormMain::ShowShelfAfterReading);
}

// Both reading screens return through here. FrameReadingScreens::Back and the close hooks call
// ShowScreen directly and skip this refresh.
void TFormMain::ShowShelfAfterReading()
{
    ShowScreen(Screen::Shelf);
    // The book just read lost its NEW badge and, by recent activity, moves to the front; under
    // another sort the rebuild still shows the badge gone.
    if (ShelfController* controller = shelf_->Controller())
        controller->RefreshCurrentView();
}

void TFormMain::SetBookSharing(IBookSharing& sharing)
{
    // Before AttachShelf the sharing is ignored, not kept for later.
    if (shelfLinks_)
        shelfLinks_->SetSharing(&sharing);
}

IPdfReading& TFormMain::PdfReading()
{
    // The PDF screen itself serves as the reading interface.
    return *pdf_;
}

void TFormMain::AttachReadingKeys(IPdfReadingKeys& pdf, IEpubReadingKeys& epub)
{
    // Built from the two screens' key interfaces and joined to the View menus, so menus_ must
    // already exist.
    keys_ = std::make_unique<KeyRouting>(pdf, epub);
    keys_->ConnectViewMenus(*menus_);
}

}  // namespace quillby
