#include "app/mainwindow/FormMain.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTimer>
#include <QWheelEvent>

#include "app/cloud/CloudLinks.h"
#include "app/collections/CollectionsArea.h"
#include "app/dialogs/FormAbout.h"
#include "app/mainwindow/CloseDlg.h"
#include "app/mainwindow/ConnectivityWatch.h"
#include "app/mainwindow/ForceForegroundWindow.h"
#include "app/mainwindow/FrameReadingScreens.h"
#include "app/mainwindow/KeyRouting.h"
#include "app/mainwindow/MainCommands.h"
#include "app/mainwindow/MainLanguage.h"
#include "app/mainwindow/MainLayout.h"
#include "app/mainwindow/MainMenu.h"
#include "app/mainwindow/PdfReadingLinks.h"
#include "app/mainwindow/ReadingKeyLinks.h"
#include "app/mainwindow/ShelfLinks.h"
#include "app/reading/epub/EpubLinks.h"
#include "app/reading/epub/EpubScreen.h"
#include "app/reading/lite/LiteReaderChannel.h"
#include "app/reading/lite/LiteReaderLinks.h"
#include "app/reading/pdf/PdfScreen.h"
#include "app/seams/Connectivity.h"
#include "app/shelf/ShelfController.h"
#include "app/shelf/ShelfScreen.h"
#include "app/shelf/ShelfSort.h"
#include "app/shelf/ThumbnailShelf.h"
#include "app/sync/ActiveWindowSeam.h"
#include "app/sync/ShelfSyncControls.h"
#include "app/sync/SyncArea.h"
#include "app/transfers/BookDownloads.h"
#include "app/transfers/CoverFetcher.h"
#include "app/transfers/TransferArea.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/paths/DataFolders.h"
#include "core/ws/DeployedStoreClient.h"

namespace quillby {

TFormMain::TFormMain(Services services, TGlobal& global, QWidget* parent)
    : QMainWindow(parent), services_(services), global_(global)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Quillby E-Library"));
    setMinimumSize(layout::kMinimumWidth, layout::kMinimumHeight);
    resize(1240, 721 + 24);
    FormCreate();
    closeFlow_ = std::make_unique<MainCloseFlow>(global_, state_, work_, CloseHooks());
    qApp->installEventFilter(this);
}

TFormMain::~TFormMain()
{
    qApp->removeEventFilter(this);
    // The area's tasks may still hand over to the adapters below.
    delete sync_;
}

void TFormMain::AttachTransfers(TaskPool& pool, DeployedStoreClient& store)
{
    pool_ = &pool;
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

void TFormMain::SetDialogs(TCloseDlg* closeDlg, TFormAbout* about)
{
    closeDlg_ = closeDlg;
    about_ = about;
}

void TFormMain::AttachSync(SyncLinks links)
{
    readingScreens_ = std::make_unique<FrameReadingScreens>(*this, *pdf_, *epub_);
    activeWindow_ = std::make_unique<QtActiveWindow>(this);
    shelfSync_ = std::make_unique<ShelfSyncControls>(shelf_, [this] {
        if (ShelfController* controller = shelf_->Controller())
            controller->RefreshCurrentView();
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

void TFormMain::AttachCollections(IAddCollectionDialog& dialog, DeployedStoreClient& store, TWaiting* waiting)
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
    cloud_ = std::make_unique<CloudArea>(
        DeployedCloudServices({shelfLinks_->Database(), global_, services_.messages, *shelf_, *shelfLinks_,
                               *shelfLinks_, state_, *collections_, store, waiting, &sync_, this}));
    if (pool_)
        cloud_->AttachTasks(*pool_, work_);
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
                   [this](bool epub) { ShowScreen(epub ? Screen::Epub : Screen::Shelf); },
                   [this](const QString& caption) { setWindowTitle(caption); },
                   [this](bool fullScreen) {
                       menuBar()->setVisible(!fullScreen);
                       fullScreen ? showFullScreen() : showMaximized();
                   }});
}

void TFormMain::AttachReading(TaskPool& pool, DeployedStoreClient& store, TextureFactoryAdapter* textures,
                              const std::string& databasePath)
{
    pdfLinks_ = std::make_unique<PdfReadingLinks>(transfers_ ? &transfers_->Downloads() : nullptr, textures);
    pdf_->Attach({global_, services_.users, services_.settings, services_.messages, pdfLinks_->requeue, pdfLinks_->lite,
                  pool, store.Client(), work_, pdfLinks_->clock, databasePath, GetResourceFolder(),
                  pdfLinks_->rendering.get(), findChild<QTimer*>(QStringLiteral("TimerCloseHint"))});
    connect(pdf_, &PdfScreen::ReadingShown, this, [this] { ShowScreen(Screen::Pdf); });
    connect(pdf_, &PdfScreen::ShelfRequested, this, [this] { ShowScreen(Screen::Shelf); });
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

void TFormMain::FormCreate()
{
    screens_ = new QStackedWidget(this);
    screens_->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(screens_);
    shelf_ = new ShelfScreen(services_.language, screens_);
    pdf_ = new PdfScreen(services_.textures, services_.animations, screens_);
    epub_ = new EpubScreen(screens_);
    for (QWidget* screen : {static_cast<QWidget*>(shelf_), static_cast<QWidget*>(pdf_), static_cast<QWidget*>(epub_)})
        screens_->addWidget(screen);

    BuildMenus();
    BuildTimers();
    readingKeys_ = std::make_unique<ReadingKeyLinks>(*pdf_, *epub_);
    AttachReadingKeys(readingKeys_->pdfKeys, readingKeys_->epubKeys);
    ShowScreen(Screen::Shelf);
}

void TFormMain::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    menus_ = std::make_unique<MainMenus>(BuildMainMenus(*bar));
    accountMenu_ = menus_->account;
    settingsMenu_ = menus_->settings;
    helpMenu_ = menus_->help;
    fbConnect_ = accountMenu_->findChild<QAction*>(QStringLiteral("fbconnect_menuitem"));
    findChild<QAction*>(QStringLiteral("liteModeMenuItem"))->setChecked(services_.users.Get("lite_mode") == "1");
    findChild<QAction*>(QStringLiteral("syncLastReadMenuItem"))->setChecked(services_.users.Get("syncLastRead") == "1");
    connect(findChild<QAction*>(QStringLiteral("About1")), &QAction::triggered, this, &TFormMain::About1Click);
    shelf_->AddMenusTo(bar);
    if (auto* book = findChild<QMenu*>(QStringLiteral("Book1")))
        AddBookMenuItems(*book);
    commands_ = new MainCommands({services_.language, services_.settings, services_.users, services_.messages, state_,
                                  global_, GetDeploymentSettings()},
                                 *this);
    commands_->Connect(*menus_);
    connect(commands_, &MainCommands::languageChanged, this, &TFormMain::SettingLanguage);
}

void TFormMain::SettingLanguage()
{
    // The window's caption table covers the shelf's controls too.
    ApplyMainCaptions(*this, services_.language);
    ShelfController* controller = shelf_->Controller();
    ApplyShelfCaptions(*this, services_.language,
                       {controller && controller->State().EditMode, controller && controller->State().AllSelected,
                        static_cast<int>(state_.CurrentSort.key)});
    commands_->CheckCurrentLanguage();
}

void TFormMain::AttachReadingKeys(IPdfReadingKeys& pdf, IEpubReadingKeys& epub)
{
    keys_ = std::make_unique<KeyRouting>(pdf, epub);
    keys_->ConnectViewMenus(*menus_);
}

QTimer* TFormMain::MakeTimer(const char* name, int interval, bool enabled)
{
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    if (enabled)
        timer->start();
    return timer;
}

void TFormMain::BuildTimers()
{
    // A timer with nothing to do yet stays off, so an idle window does not wake for it; the
    // download queue turns TimerDownloadBook on once book downloads exist.
    MakeTimer("TimerSyncMyBook", 50, false);
    timerGetThumbnail_ = MakeTimer("TimerGetThumbnail", 1000, false);
    MakeTimer("TimerGetForeground", 1000, false);
    timerDownloadBook_ = MakeTimer("TimerDownloadBook", 100, false);
    timerCheckInternet_ = MakeTimer("TimerCheckInternet", 2000, true);
    MakeTimer("TimerCloseHint", 30000, false);
    timerFirstTime_ = MakeTimer("TimerFirstTime", 30000, false);
    MakeTimer("TimerScollKinetic", 20, false);
    timerRestoreWindow_ = MakeTimer("TimerRestoreWindow", 500, false);
    timerRestoreWindow_->setSingleShot(true);
    MakeTimer("TimerCheckBookValid", 1, false);
    MakeTimer("TimerEpub1", 100, false);
    MakeTimer("switchToNormalModeTimer", 2500, false);

    connect(timerFirstTime_, &QTimer::timeout, this, &TFormMain::TimerFirstTimeTimer);
    connect(timerRestoreWindow_, &QTimer::timeout, this, &TFormMain::TimerRestoreWindowTimer);
    auto* watch = new ConnectivityWatch(
        services_.connectivity, state_,
        {*timerCheckInternet_, findChild<QTimer*>(QStringLiteral("TimerGetForeground")), accountMenu_, helpMenu_},
        this);
    connect(watch, &ConnectivityWatch::checked, this, [this](bool online) {
        if (sync_)
            sync_->ConnectivityChecked(online);
    });
    connect(watch, &ConnectivityWatch::connectionMissing, this, [this] {
        if (transfers_)
            transfers_->Downloads().ConnectionDropped();
    });
    // The head of the queue shows as downloading only while online.
    connect(watch, &ConnectivityWatch::changed, this, [this](bool online) {
        if (shelfLinks_)
            shelfLinks_->ShowOnline(online);
        else
            shelf_->CoverShelf().update();
    });
}

MainCloseFlow::Hooks TFormMain::CloseHooks()
{
    MainCloseFlow::Hooks hooks;
    hooks.readerVisible = [this] { return Showing(Screen::Pdf); };
    hooks.epubVisible = [this] { return Showing(Screen::Epub); };
    hooks.askCloseDialog = [this] { return closeDlg_ ? closeDlg_->Ask() : CloseChoice::Close; };
    hooks.closeEpubBook = [this] {
        epub_->Back();
        ShowScreen(Screen::Shelf);
    };
    hooks.closePdfBook = [this] {
        pdf_->ButtonBackClick();
        ShowScreen(Screen::Shelf);
    };
    hooks.setSetting = [this](const std::string& name, const std::string& value) {
        services_.settings.Set(name, value);
    };
    hooks.sortIndex = [this] { return shelf_->SortIndex(); };
    hooks.saveReadingPosition = [this] {
        pdf_->SaveReadingPosition();
        services_.settings.Set("nuv zoom", std::to_string(pdf_->ZoomPosition()));
    };
    hooks.stopDownloads = [this] {
        // The media viewer's window lives in this process: it goes before the wait.
        if (liteReader_)
            liteReader_->Reader().CloseMediaViewer();
        timerDownloadBook_->stop();
        if (transfers_) {
            transfers_->Downloads().StopForClose();
            transfers_->Covers().Stop();
        }
    };
    hooks.pumpEvents = [](std::chrono::milliseconds limit) {
        // Hand-overs from the tasks still run; the user's clicks wait.
        QEventLoop loop;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    };
    hooks.setWindowEnabled = [this](bool enabled) { setEnabled(enabled); };
    return hooks;
}

void TFormMain::ShowScreen(Screen screen)
{
    switch (screen) {
    case Screen::Shelf:
        screens_->setCurrentWidget(shelf_);
        break;
    case Screen::Pdf:
        screens_->setCurrentWidget(pdf_);
        break;
    case Screen::Epub:
        screens_->setCurrentWidget(epub_);
        break;
    }
    ShowViewMenus(*menus_, screen == Screen::Pdf, screen == Screen::Epub);
    FormResize();
}

bool TFormMain::Showing(Screen screen) const
{
    const QWidget* current = screens_->currentWidget();
    switch (screen) {
    case Screen::Shelf:
        return current == shelf_;
    case Screen::Pdf:
        return current == pdf_;
    case Screen::Epub:
        return current == epub_;
    }
    return false;
}

void TFormMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    KeepMinimumWindowSize();
    FormResize();
}

void TFormMain::showEvent(QShowEvent* event)
{
    // The language may have changed on the login since the window last showed.
    if (!event->spontaneous())
        SettingLanguage();
    QMainWindow::showEvent(event);
    KeepMinimumWindowSize();
    FormResize();
}

void TFormMain::KeepMinimumWindowSize()
{
    // The minimum is the whole window's, frame and title included, as the layout sums count it.
    const QSize frame = frameGeometry().size() - size();
    setMinimumSize(std::max(0, layout::kMinimumWidth - frame.width()),
                   std::max(0, layout::kMinimumHeight - frame.height()));
}

void TFormMain::FormResize()
{
    // Each screen fills the client area (the stack sizes them); the EPUB screen alone is laid
    // out while it shows.
    if (Showing(Screen::Epub)) {
        epub_->LayOut();
        return;
    }
    shelf_->LayOut(WindowHeight());
    pdf_->LayOut();
}

int TFormMain::WindowHeight() const
{
    // Before the window is first shown (and without a window manager) the frame is empty and this
    // is the widget's own height.
    return frameGeometry().height();
}

bool TFormMain::FormMouseWheel(int delta, bool ctrl)
{
    if (!Showing(Screen::Pdf))
        return false;
    pdf_->WheelTurned(delta, ctrl);
    return true;
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (keys_ && keys_->HandleKeyEvent(*this, watched, event, Showing(Screen::Pdf), Showing(Screen::Epub)))
        return true;
    // The wheel anywhere on the window reaches the reading screen first.
    if (event->type() == QEvent::Wheel && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == this) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (FormMouseWheel(wheel->angleDelta().y(), wheel->modifiers() & Qt::ControlModifier))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TFormMain::focusNextPrevChild(bool next)
{
    // Tab moves the focus only on the page-image screen; the shelf and the EPUB screen keep it.
    if (!Showing(Screen::Pdf))
        return false;
    return QMainWindow::focusNextPrevChild(next);
}

bool TFormMain::MakeBookViewContextCurrent()
{
    return pdf_->MakeViewContextCurrent();
}

void TFormMain::ShowMinimisedDisabled()
{
    setEnabled(false);
    showMinimized();
}

void TFormMain::SetUpShelf()
{
    shelf_->SetShelfReady();
    global_.ReloginNeeded = false;
    if (const std::optional<ShelfSortKey> key = SortKeyFromSetting(services_.settings.Get("nuv sort"))) {
        state_.CurrentSort = SortFor(*key);
        shelf_->SelectSort(static_cast<int>(*key));
    }
    if (shelfLinks_) {
        ThumbnailShelf& covers = shelf_->CoverShelf();
        covers.SetHintSource(&shelfLinks_->Database(), global_.CurrentUser ? global_.CurrentUser->UserName : "");
        shelfLinks_->ShowOnline(state_.IsOnline);
        // A new sign-in tries the primary path again, lets a queue held for space go on, and
        // lets the downloads a logout stopped run again.
        transfers_->Downloads().ShelfSetUp();
    }
    shelf_->SetUpShelf();
    timerRestoreWindow_->start();
    if (sync_)
        sync_->StartForegroundWatch();
}

void TFormMain::TimerRestoreWindowTimer()
{
    timerRestoreWindow_->stop();
    showMaximized();
    ForceForegroundWindow(this);
}

void TFormMain::SetFacebookConnectVisible(bool visible)
{
    fbConnect_->setVisible(visible);
}

void TFormMain::ShowFirstRunTip()
{
    if (services_.settings.Get("nuv first time") == "1")
        return;
    shelf_->ShowFirstRunTip();
    timerFirstTime_->start();
}

void TFormMain::TimerFirstTimeTimer()
{
    timerFirstTime_->stop();
    shelf_->HideFirstRunTip();
}

void TFormMain::About1Click()
{
    if (about_)
        about_->exec();
    commands_->ResetAwayTicks();
}

void TFormMain::CloseByProgram()
{
    if (!closeFlow_->Run())
        return;
    hide();
    emit Closed();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    if (!closeFlow_->Run()) {
        event->ignore();
        return;
    }
    event->accept();
    emit Closed();
}

}  // namespace quillby
