// How the areas are joined to the frame: each Attach hands an area the window's shared state,
// timers and screens, and connects the area's signals to the others.
#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QTimer>

#include "app/cloud/CloudLinks.h"
#include "app/collections/CollectionsArea.h"
#include "app/mainwindow/FormMain.h"
#include "app/mainwindow/FrameReadingScreens.h"
#include "app/mainwindow/KeyRouting.h"
#include "app/mainwindow/MainMenu.h"
#include "app/mainwindow/PdfReadingLinks.h"
#include "app/mainwindow/ShelfLinks.h"
#include "app/reading/epub/EpubLinks.h"
#include "app/reading/epub/EpubScreen.h"
#include "app/reading/lite/LiteReaderChannel.h"
#include "app/reading/lite/LiteReaderLinks.h"
#include "app/reading/pdf/PdfScreen.h"
#include "app/shelf/ShelfController.h"
#include "app/shelf/ShelfScreen.h"
#include "app/shelf/ShelfSort.h"
#include "app/sync/ActiveWindowSeam.h"
#include "app/sync/ShelfSyncControls.h"
#include "app/sync/SyncArea.h"
#include "app/transfers/BookDownloads.h"
#include "app/transfers/TransferArea.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/paths/DataFolders.h"
#include "core/ws/DeployedStoreClient.h"

namespace quillby {

void TFormMain::AttachTransfers(TaskPool& pool, DeployedStoreClient& store)
{
    transfers_ = std::make_unique<TransferArea>(
        TransferArea::Services {pool, store, global_, services_.connectivity, services_.messages}, *timerDownloadBook_,
        *timerGetThumbnail_, this);
    transfers_->RegisterWith(work_);
}

void TFormMain::AttachLiteReader(IPdfReading& pdf, TaskPool& pool, DeployedStoreClient& store,
                                 const std::string& databasePath)
{
    liteReader_ =
        std::make_unique<LiteReaderLinks>(LiteReaderLinks::Links {services_.users, global_, services_.messages, pdf,
                                                                  pool, store, work_, databasePath, this},
                                          *findChild<QTimer*>(QStringLiteral("switchToNormalModeTimer")),
                                          *findChild<QAction*>(QStringLiteral("liteModeMenuItem")));
    // Both reading screens close the lite reader and the media viewer before a book opens.
    ILiteReader& reader = liteReader_->Reader();
    if (pdfLinks_)
        pdfLinks_->lite.SetTarget(&reader);
    if (epubLinks_)
        epubLinks_->LiteReader().SetTarget(&reader);
    LiteReaderChannel& channel = liteReader_->Channel();
    channel.SetReaderPanel(pdf_->ReaderPanel());
    connect(pdf_, &PdfScreen::SwitchToLiteModeRequested, &channel, &LiteReaderChannel::SwitchToLiteModeBtnClick);
    connect(pdf_, &PdfScreen::OpenMultimediaRequested, &channel, &LiteReaderChannel::RzBmpButtonOpenStructClick);
    connect(&channel, &LiteReaderChannel::LastOpenDateWritten, this, [this] {
        ShelfController* controller = shelf_->Controller();
        if (controller && state_.CurrentSort.key == ShelfSortKey::RecentActivity)
            controller->RefreshCurrentView();
    });
}

ILiteReader* TFormMain::LiteReader()
{
    return liteReader_ ? &liteReader_->Reader() : nullptr;
}

void TFormMain::AttachSync(SyncLinks links)
{
    readingScreens_ = std::make_unique<FrameReadingScreens>(*this, *pdf_, *epub_);
    activeWindow_ = std::make_unique<QtActiveWindow>(this);
    // The view first, then the counted captions, which read what it shows.
    shelfSync_ = std::make_unique<ShelfSyncControls>(shelf_, [this] {
        if (ShelfController* controller = shelf_->Controller())
            controller->RefreshCurrentView();
        if (shelfLinks_)
            shelfLinks_->UpdateShelfCaptions();
    });
    SyncArea::Services services {
        state_,           global_,         links.store,   links.pool,     work_,       services_.messages,
        *readingScreens_, links.downloads, links.signOut, *activeWindow_, *shelfSync_, links.databasePath,
        nullptr};
    auto timer = [this](const char* name) { return findChild<QTimer*>(QLatin1String(name)); };
    sync_ = new SyncArea(services,
                         {timer("TimerSyncMyBook"), timer("TimerGetForeground"), timer("TimerCheckBookValid"),
                          timer("TimerGetThumbnail")},
                         this, this);
    sync_->SetWaitingForm(links.waiting);
    if (auto* button = shelf_->findChild<QAbstractButton*>(QStringLiteral("ButtonSync")))
        connect(button, &QAbstractButton::clicked, sync_, &SyncArea::ButtonSyncClick);
    if (auto* item = findChild<QAction*>(QStringLiteral("Sync1")))
        connect(item, &QAction::triggered, sync_, &SyncArea::Sync1Click);
}

void TFormMain::AttachShelf(const std::string& databasePath)
{
    shelfLinks_ = std::make_unique<ShelfLinks>(*shelf_, transfers_->Downloads(), databasePath);
    ShelfLinks& links = *shelfLinks_;
    shelf_->Connect({links.Database(), global_, services_.settings, services_.language, services_.messages,
                     links.Urls(), links.Clock(), GetDeploymentSettings().storeWebHost, state_.CurrentSort, links,
                     links, links, links, links, links});
    transfers_->SetShelf(links, links);
    if (readingScreens_)
        links.SetReading(readingScreens_.get());
}

void TFormMain::AttachCollections(IAddCollectionDialog& dialog, TaskPool& pool, DeployedStoreClient& store,
                                  TWaiting* waiting)
{
    CollectionsArea::Services services {shelfLinks_->Database(),
                                        global_,
                                        services_.language,
                                        services_.messages,
                                        dialog,
                                        *shelf_,
                                        *shelfLinks_,
                                        state_,
                                        [this] {
                                            if (sync_)
                                                sync_->ButtonSyncClick();
                                        },
                                        [this] { findChild<QTimer*>(QStringLiteral("TimerSyncMyBook"))->start(); },
                                        [this] {
                                            if (cloud_)
                                                cloud_->ArchiveOrMyCloudButtonGroupItemsClick();
                                        },
                                        [this] { return WindowHeight(); }};
    collections_ = std::make_unique<CollectionsArea>(std::move(services));
    // The collections add My Book's Collection submenu: it takes its place before Sync My Shelf.
    ArrangeMainMenus(*menuBar(), *menus_);
    cloud_ = std::make_unique<CloudArea>(
        DeployedCloudServices({shelfLinks_->Database(), global_, services_.messages, *shelf_, *shelfLinks_,
                               *shelfLinks_, state_, *collections_, store, waiting, &sync_, this}));
    cloud_->AttachTasks(pool, work_);
    shelfLinks_->ForwardTo(collections_.get(), cloud_.get());
}

void TFormMain::AttachEpub(TaskPool& pool, DeployedStoreClient& store, TFootnoteDialog* footnotes,
                           const std::string& databasePath)
{
    epubLinks_ = std::make_unique<EpubLinks>(databasePath, global_, store.Client(),
                                             transfers_ ? &transfers_->Downloads() : nullptr);
    // The window's own View menu for this screen (built with the main menu) reaches the same
    // handlers through the key routing; it shows with the screen.
    EpubLinks& links = *epubLinks_;
    epub_->Attach({links, links, pool, work_, global_, links.LiteReader(), links, links.Urls(), footnotes,
                   GetResourceFolder(), QApplication::applicationDirPath().toStdString(),
                   [this](bool epub) {
                       if (epub)
                           ShowScreen(Screen::Epub);
                       else
                           ShowShelfAfterReading();
                   },
                   [this](const QString& caption) { setWindowTitle(caption); },
                   [this](bool fullScreen) {
                       menuBar()->setVisible(!fullScreen);
                       fullScreen ? showFullScreen() : showMaximized();
                   },
                   &services_.messages});
}

void TFormMain::AttachReading(TaskPool& pool, DeployedStoreClient& store, TextureFactoryAdapter* textures,
                              const std::string& databasePath)
{
    pdfLinks_ = std::make_unique<PdfReadingLinks>(transfers_ ? &transfers_->Downloads() : nullptr, textures);
    pdf_->Attach({global_, services_.users, services_.settings, services_.messages, pdfLinks_->requeue, pdfLinks_->lite,
                  pool, store.Client(), work_, pdfLinks_->clock, databasePath, GetResourceFolder(),
                  pdfLinks_->rendering.get(), findChild<QTimer*>(QStringLiteral("TimerCloseHint"))});
    connect(pdf_, &PdfScreen::ReadingShown, this, [this] { ShowScreen(Screen::Pdf); });
    connect(pdf_, &PdfScreen::ShelfRequested, this, &TFormMain::ShowShelfAfterReading);
}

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
    if (shelfLinks_)
        shelfLinks_->SetSharing(&sharing);
}

IPdfReading& TFormMain::PdfReading()
{
    return *pdf_;
}

void TFormMain::AttachReadingKeys(IPdfReadingKeys& pdf, IEpubReadingKeys& epub)
{
    keys_ = std::make_unique<KeyRouting>(pdf, epub);
    keys_->ConnectViewMenus(*menus_);
}

}  // namespace quillby
