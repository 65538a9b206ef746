#include "app/mainwindow/FormMain.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/dialogs/FormAbout.h"
#include "app/mainwindow/CloseDlg.h"
#include "app/mainwindow/ForceForegroundWindow.h"
#include "app/mainwindow/MainLayout.h"
#include "app/seams/Connectivity.h"
#include "app/seams/MessageBoxes.h"
#include "app/startup/SystemPictures.h"
#include "engines/bookview/GLBookRenderer.h"

namespace quillby {

namespace {

constexpr const char* kLightGrey = "background-color: #F0F0F0;";

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

QWidget* MakePanel(QWidget* parent, const char* name, const char* style = nullptr)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    if (style) {
        panel->setAttribute(Qt::WA_StyledBackground, true);
        panel->setStyleSheet(QString::fromLatin1(style));
    }
    return panel;
}

QPushButton* MakePictureButton(QWidget* parent, const char* name, const char* picture, QRect geometry)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFlat(true);
    button->setIcon(QIcon(LoadSystemPicture(QString::fromLatin1(picture))));
    button->setIconSize(geometry.size() - QSize(4, 4));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel* MakePicture(QWidget* parent, const char* name, const char* picture, QRect geometry)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setPixmap(LoadSystemPicture(QString::fromLatin1(picture)));
    return label;
}

}  // namespace

// The steps of the start-up sequence that belong to areas not built yet.
class TFormMain::Steps final : public IStartupSteps {
public:
    explicit Steps(TFormMain& main) : main_(main) { }
    bool RunStoreSync() override { return false; }
    void SetUpShelf() override
    {
        main_.state_.ShelfReady = true;
        main_.global_.ReloginNeeded = false;
        main_.StartRestoreWindowTimer();
    }
    void CheckForUpdate() override { }

private:
    TFormMain& main_;
};

TFormMain::TFormMain(Services services, TGlobal& global, QWidget* parent)
    : QMainWindow(parent), services_(services), global_(global), startupSteps_(std::make_unique<Steps>(*this))
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Quillby E-Library"));
    setMinimumSize(layout::kMinimumWidth, layout::kMinimumHeight);
    resize(1240, 721 + 24);
    FormCreate();

    MainCloseFlow::Hooks hooks;
    hooks.readerVisible = [this] { return panelReader_->isVisibleTo(this); };
    hooks.epubVisible = [this] { return panelEpub_->isVisibleTo(this); };
    hooks.askCloseDialog = [this] { return closeDlg_ ? closeDlg_->Ask() : CloseChoice::Close; };
    hooks.closeEpubBook = [this] {
        if (closeEpubBook)
            closeEpubBook();
        else
            ShowScreen(panelViewer_);
    };
    hooks.closePdfBook = [this] {
        if (closePdfBook)
            closePdfBook();
        else
            ShowScreen(panelViewer_);
    };
    hooks.setSetting = [this](const std::string& name, const std::string& value) {
        services_.settings.Set(name, value);
    };
    hooks.sortIndex = [this] { return comboSort_->currentIndex(); };
    hooks.saveReadingPosition = [this] {
        if (saveReadingPosition)
            saveReadingPosition();
        services_.settings.Set("nuv zoom", std::to_string(trackBarZoom_->value()));
    };
    hooks.stopDownloads = [this] {
        timerDownloadBook_->stop();
        if (stopDownloads)
            stopDownloads();
    };
    hooks.pumpEvents = [](std::chrono::milliseconds limit) {
        // Hand-overs from the tasks still run; the user's clicks wait.
        QEventLoop loop;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    };
    hooks.setWindowEnabled = [this](bool enabled) { setEnabled(enabled); };
    closeFlow_ = std::make_unique<MainCloseFlow>(global_, state_, work_, std::move(hooks));
    qApp->installEventFilter(this);
}

TFormMain::~TFormMain()
{
    qApp->removeEventFilter(this);
}

IStartupSteps& TFormMain::StartupSteps()
{
    return *startupSteps_;
}

void TFormMain::SetDialogs(TCloseDlg* closeDlg, TFormAbout* about)
{
    closeDlg_ = closeDlg;
    about_ = about;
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

void TFormMain::FormCreate()
{
    ILanguage& language = services_.language;
    central_ = new QWidget(this);
    central_->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(central_);

    BuildMenus();
    BuildShelfScreen();
    BuildReaderScreen();
    BuildEpubScreen();
    BuildTimers();

    comboSort_->addItems({Q(language.Caption("SortRecent")), Q(language.Caption("SortTitle")),
                          Q(language.Caption("SortAuthor")), Q(language.Caption("SortPub")),
                          Q(language.Caption("SortCat"))});
    comboSort_->setCurrentIndex(0);

    showTips_ = services_.settings.Get("nuv show tips") != "0";

    const QCursor openHand = LoadSystemCursor(QStringLiteral("Cursor/openhand.cur"));
    scrollBoxMyShelf_->widget()->setCursor(openHand);

    state_.LiteModeOn = services_.users.Get("lite_mode") == "1";
    liteModeMenuItem_->setChecked(state_.LiteModeOn);
    state_.SyncLastReadOn = services_.users.Get("syncLastRead") == "1";
    syncLastReadMenuItem_->setChecked(state_.SyncLastReadOn);
    if (services_.textures && services_.animations) {
        bookView_ = new GLBookRenderer(*services_.textures, *services_.animations, this);
        bookView_->setObjectName(QStringLiteral("BookView"));
        bookView_->AttachToPanel(panelBookView_);
        bookViewSetZoom = [this](double zoom) { bookView_->SetZoom(zoom); };
        bookViewScrollByWheel = [this](double delta) { bookView_->ScrollByWheel(delta); };
    }

    fbConnect_->setVisible(true);
    panelLiteModeHint_->hide();

    ShowScreen(panelViewer_);
}

void TFormMain::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* account = bar->addMenu(QStringLiteral("Account"));
    account->setObjectName(QStringLiteral("Setting1"));
    fbConnect_ = account->addAction(QStringLiteral("Connect with Facebook"));
    fbConnect_->setObjectName(QStringLiteral("fbconnect_menuitem"));
    QMenu* settings = bar->addMenu(QStringLiteral("Settings"));
    settings->setObjectName(QStringLiteral("Settings1"));
    liteModeMenuItem_ = settings->addAction(QStringLiteral("Lite Mode"));
    liteModeMenuItem_->setObjectName(QStringLiteral("liteModeMenuItem"));
    liteModeMenuItem_->setCheckable(true);
    syncLastReadMenuItem_ = settings->addAction(QStringLiteral("Sync last read"));
    syncLastReadMenuItem_->setObjectName(QStringLiteral("syncLastReadMenuItem"));
    syncLastReadMenuItem_->setCheckable(true);
    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help1"));
    QAction* visit = help->addAction(QStringLiteral("Visit Quillby Store"));
    visit->setObjectName(QStringLiteral("visitStoresite1"));
    QAction* about = help->addAction(QStringLiteral("About"));
    about->setObjectName(QStringLiteral("About1"));
    connect(about, &QAction::triggered, this, &TFormMain::About1Click);
}

void TFormMain::BuildShelfScreen()
{
    ILanguage& language = services_.language;
    panelViewer_ = MakePanel(central_, "PanelViewer", "QWidget#PanelViewer { background-color: white; }");
    panelRedLine_ = MakePanel(panelViewer_, "PanelRedLine", "background-color: #C8282D;");
    panelHead_ = MakePanel(panelViewer_, "PanelHead", "QWidget#PanelHead { background-color: white; }");
    MakePicture(panelHead_, "ImageHead", "ui-01.dat", QRect(0, 0, 400, 86));
    panelHeadControl_ = MakePanel(panelHead_, "PanelHeadControl");
    auto* website = MakePictureButton(panelHeadControl_, "ButtonWebsite", "ui-04.dat", QRect(0, 25, 130, 36));
    website->setText(Q(language.Caption("ELibrary")));
    website->setIconSize(QSize(28, 28));
    MakePictureButton(panelHeadControl_, "ButtonSync", "ui-05.dat", QRect(136, 25, 36, 36));
    auto* search = new QLineEdit(panelHeadControl_);
    search->setObjectName(QStringLiteral("EditSearchShelf"));
    search->setGeometry(180, 28, 200, 30);
    MakePicture(panelHeadControl_, "ImageEnSearch", "ui-06.dat", QRect(384, 28, 30, 30));
    panelHeadControl_->resize(420, 86);

    panelLeft_ = MakePanel(panelViewer_, "PanelLeft", kLightGrey);
    auto* groupEdit = new QGroupBox(panelLeft_);
    groupEdit->setObjectName(QStringLiteral("GroupBoxEdit"));
    groupEdit->setGeometry(8, 8, 204, 70);
    groupEdit->hide();
    // Moves the books selected in edit mode to My Cloud; edit mode enables it.
    auto* moveToCloud = new QPushButton(Q(language.Caption("MoveToCloud")), groupEdit);
    moveToCloud->setObjectName(QStringLiteral("moveToCloudGroupBoxBtn"));
    QFont moveToCloudFont = moveToCloud->font();
    moveToCloudFont.setPointSize(10);
    moveToCloud->setFont(moveToCloudFont);
    moveToCloud->setGeometry(104, 38, 96, 26);
    moveToCloud->setEnabled(false);
    auto* groupView = new QGroupBox(panelLeft_);
    groupView->setObjectName(QStringLiteral("GroupBoxView"));
    groupView->setGeometry(8, 90, 204, 77);
    MakePictureButton(groupView, "ViewAsThumbBtn", "ui-02.dat", QRect(8, 8, 30, 30));
    MakePictureButton(groupView, "ViewAsListBtn", "ui-03.dat", QRect(42, 8, 30, 30));
    comboSort_ = new QComboBox(groupView);
    comboSort_->setObjectName(QStringLiteral("ComboBoxSortShelf"));
    comboSort_->setGeometry(8, 42, 188, 28);

    auto* groupLibrary = new QGroupBox(panelLeft_);
    groupLibrary->setObjectName(QStringLiteral("GroupBox1"));
    groupLibrary->setGeometry(8, 250 - 90, 204, 120);
    auto* libraryButtons = MakePanel(groupLibrary, "ButtonGroupLibrary");
    libraryButtons->setGeometry(4, 20, 196, 90);
    auto* libraryLayout = new QVBoxLayout(libraryButtons);
    libraryLayout->setContentsMargins(0, 0, 0, 0);
    libraryLayout->setSpacing(0);
    for (const QString& caption : {QStringLiteral("All Books"), Q(language.Caption("MyCloud"))}) {
        auto* item = new QPushButton(caption, libraryButtons);
        item->setFixedHeight(39);
        item->setFlat(true);
        libraryLayout->addWidget(item);
    }
    libraryLayout->addStretch();

    groupBoxCollection_ = new QGroupBox(panelLeft_);
    groupBoxCollection_->setObjectName(QStringLiteral("GroupBoxCollection"));
    groupBoxCollection_->setGeometry(8, 400 - 90, 204, 94);
    auto* labelAdd = new QLabel(QStringLiteral("+"), groupBoxCollection_);
    labelAdd->setObjectName(QStringLiteral("LabelAdd"));
    labelAdd->setGeometry(176, 4, 20, 20);
    buttonGroupCollection_ = MakePanel(groupBoxCollection_, "ButtonGroupCollection");
    buttonGroupCollection_->setGeometry(4, 28, 196, 39);
    collectionLayout_ = new QVBoxLayout(buttonGroupCollection_);
    collectionLayout_->setContentsMargins(0, 0, 0, 0);
    collectionLayout_->setSpacing(0);
    auto* myShelf = new QPushButton(QStringLiteral("My Shelf"), buttonGroupCollection_);
    myShelf->setFixedHeight(39);
    myShelf->setFlat(true);
    collectionLayout_->addWidget(myShelf);
    collectionLayout_->addStretch();

    panelMidleLine_ = MakePanel(panelViewer_, "PanelMidleLine", kLightGrey);
    pageControl_ = new QStackedWidget(panelViewer_);
    pageControl_->setObjectName(QStringLiteral("PageControlNuv"));
    for (int tab = 0; tab < 8; ++tab) {
        auto* page = MakePanel(nullptr, "TabSheet");
        page->setObjectName(QStringLiteral("TabSheet%1").arg(tab));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        if (tab == 0) {
            scrollBoxMyShelf_ = new QScrollArea(page);
            scrollBoxMyShelf_->setObjectName(QStringLiteral("ScrollBoxMyShelf"));
            scrollBoxMyShelf_->setWidgetResizable(true);
            auto* shelf = MakePanel(nullptr, "ImageEnViewShelf", kLightGrey);
            scrollBoxMyShelf_->setWidget(shelf);
            pageLayout->addWidget(scrollBoxMyShelf_);
        } else if (tab == 5) {
            auto* list = new QTreeWidget(page);
            list->setObjectName(QStringLiteral("ListViewMyShelf"));
            list->setStyleSheet(QString::fromLatin1(kLightGrey));
            pageLayout->addWidget(list);
        } else if (tab == 7) {
            pageLayout->addWidget(MakePanel(page, "moveToCloudWebView"));
        }
        pageControl_->addWidget(page);
    }
    pageControl_->setCurrentIndex(0);
    panelBtLine_ = MakePanel(panelViewer_, "PanelBtLine", kLightGrey);
}

void TFormMain::BuildReaderScreen()
{
    panelReader_ = MakePanel(central_, "PanelReader", "QWidget#PanelReader { background-color: #505050; }");
    panelHeadReader_ =
        MakePanel(panelReader_, "PanelHeadReader", "QWidget#PanelHeadReader { background-color: white; }");
    struct ButtonDef {
        const char* name;
        const char* picture;
    };
    const ButtonDef buttons[] = {
        {"ButtonBack", "ui-07.dat"},
        {"ButtonSinglePage", "ui-08.dat"},
        {"ButtonTwoPage", "ui-09.dat"},
        {"ButtonPrew", "ui-10.dat"},
        {"RzBitBtnBackward", "ui-11.dat"},
        {"RzBitBtnForward", "ui-12.dat"},
        {"ButtonNext", "ui-13.dat"},
        {"ButtonViewWidth", "ui-14.dat"},
        {"ButtonViewHeight", "ui-15.dat"},
        {"ButtonFullScreen", "ui-16.dat"},
        {"RzBmpButtonPDFDayMode", "ui-24.dat"},
        {"RzBmpButtonPDFNightMode", "ui-25.dat"},
        {"RzBmpButtonPDFSepia", "ui-26.dat"},
        {"switchToLiteModeBtn", "ui-30.dat"},
        {"ButtonZoomOut", "ui-18.dat"},
    };
    int left = 8;
    for (const ButtonDef& entry : buttons) {
        MakePictureButton(panelHeadReader_, entry.name, entry.picture, QRect(left, 7, 36, 36));
        left += 40;
    }
    editPageNumber_ = new QLineEdit(QStringLiteral("1"), panelHeadReader_);
    editPageNumber_->setObjectName(QStringLiteral("EditPageNumber"));
    editPageNumber_->setGeometry(left + 4, 12, 52, 26);
    left += 60;
    editZoom_ = new QLineEdit(QStringLiteral("100"), panelHeadReader_);
    editZoom_->setObjectName(QStringLiteral("EditZoom"));
    editZoom_->setGeometry(left + 4, 12, 48, 26);
    left += 56;
    MakePictureButton(panelHeadReader_, "ButtonZoomIn", "ui-17.dat", QRect(left + 4, 7, 36, 36));
    left += 44;
    openStruct_ = MakePictureButton(panelHeadReader_, "RzBmpButtonOpenStruct", "ui-27.dat", QRect(left, 7, 36, 36));
    trackBarZoom_ = new QSlider(Qt::Horizontal, panelHeadReader_);
    trackBarZoom_->setObjectName(QStringLiteral("TrackBarZoom"));
    trackBarZoom_->setRange(50, 250);
    trackBarZoom_->setValue(100);

    panelBookView_ = MakePanel(panelReader_, "PanelBookView", "QWidget#PanelBookView { background-color: #505050; }");
    scrollBarReader_ = new QScrollBar(Qt::Vertical, panelReader_);
    scrollBarReader_->setObjectName(QStringLiteral("ScrollBarReader"));
    panelLoadingPDF_ = new QLabel(QStringLiteral("Loading pages..."), panelReader_);
    panelLoadingPDF_->setObjectName(QStringLiteral("PanelLoadingPDF"));
    panelLoadingPDF_->setAlignment(Qt::AlignCenter);
    panelLoadingPDF_->setStyleSheet(QStringLiteral("background-color: white; color: black;"));
    panelLoadingPDF_->hide();
    panelLiteModeHint_ = MakePanel(panelReader_, "PanelLiteModeHint", "background-color: white;");
    panelLiteModeHint_->resize(420, 90);
    MakePicture(panelLiteModeHint_, "liteModeHintImg", "ui-31.dat", QRect(0, 0, 390, 90));
    MakePictureButton(panelLiteModeHint_, "liteModeHintImgCloseBtn", "ui-32.dat", QRect(394, 4, 22, 22));
    auto* fullScreenButtons = MakePanel(panelReader_, "PanelFullScreenButton");
    fullScreenButtons->setGeometry(0, 0, 130, 44);
    MakePictureButton(fullScreenButtons, "ButtonCloseFullScreen", "ui-19.dat", QRect(4, 4, 36, 36));
    MakePictureButton(fullScreenButtons, "ButtonViewHeightFullSc", "ui-20.dat", QRect(46, 4, 36, 36));
    MakePictureButton(fullScreenButtons, "ButtonViewWidthFullSc", "ui-21.dat", QRect(88, 4, 36, 36));
    auto* backwardFull = MakePictureButton(panelReader_, "RzBitBtnBackwardFullSc", "ui-22.dat", QRect(0, 0, 48, 48));
    auto* forwardFull = MakePictureButton(panelReader_, "RzBitBtnForwardFullSc", "ui-29.dat", QRect(0, 0, 48, 48));
    for (QWidget* w : {static_cast<QWidget*>(fullScreenButtons), static_cast<QWidget*>(backwardFull),
                       static_cast<QWidget*>(forwardFull)}) {
        w->raise();
        w->hide();
    }
}

void TFormMain::BuildEpubScreen()
{
    panelEpub_ = MakePanel(central_, "PanelEpub", "QWidget#PanelEpub { background-color: white; }");
    panelEpubHead_ = MakePanel(panelEpub_, "PanelEpubHead", "QWidget#PanelEpubHead { background-color: white; }");
    const char* const buttons[][2] = {
        {"RzBmpButtonEpubBack", "ui-07.dat"},     {"RzBmpButtonEpubIndex", "ui-23.dat"},
        {"RzBmpButtonEpubPrev", "ui-10.dat"},     {"RzBmpButtonEpubPrevSection", "ui-11.dat"},
        {"RzBmpButtonNextSection", "ui-12.dat"},  {"RzBmpButtonEpubNext", "ui-13.dat"},
        {"RzBmpButtonEpubZoomOut", "ui-18.dat"},  {"RzBmpButtonEpubZoomIn", "ui-17.dat"},
        {"RzBmpButtonEpubDay", "ui-24.dat"},      {"RzBmpButtonEpubNight", "ui-25.dat"},
        {"RzBmpButtonEpubSepia", "ui-26.dat"},    {"RzBmpButtonFullEpub", "ui-16.dat"},
        {"RzBmpButtonContentTable", "ui-27.dat"},
    };
    int left = 8;
    for (const auto& entry : buttons) {
        MakePictureButton(panelEpubHead_, entry[0], entry[1], QRect(left, 7, 36, 36));
        left += 40;
    }
    comboEpubFont_ = new QComboBox(panelEpubHead_);
    comboEpubFont_->setObjectName(QStringLiteral("RzComboBoxEpubFont"));
    comboEpubFont_->setGeometry(left + 8, 11, 140, 28);
    comboEpubFont_->addItems({QStringLiteral("AngsanaUPC"), QStringLiteral("BrowalliaUPC"), QStringLiteral("CordiaUPC"),
                              QStringLiteral("FreesiaUPC"), QStringLiteral("IrisUPC")});
    comboEpubFont_->setCurrentIndex(0);
    auto* exitFull = MakePictureButton(panelEpub_, "RzBmpButtonExitFullEpub", "ui-28.dat", QRect(0, 0, 36, 36));
    exitFull->hide();
    treeEpub_ = new QTreeWidget(panelEpub_);
    treeEpub_->setObjectName(QStringLiteral("RzTreeViewEpub"));
    treeEpub_->setHeaderHidden(true);
    chromiumEpub_ = MakePanel(panelEpub_, "ChromiumEpub1", "QWidget#ChromiumEpub1 { background-color: white; }");
}

void TFormMain::BuildTimers()
{
    // A timer with nothing to do yet stays off, so an idle window does not wake for it; the
    // download queue turns TimerDownloadBook on once book downloads exist.
    MakeTimer("TimerSyncMyBook", 50, false);
    MakeTimer("TimerGetThumbnail", 1000, false);
    MakeTimer("TimerGetForeground", 1000, false);
    timerDownloadBook_ = MakeTimer("TimerDownloadBook", 100, false);
    MakeTimer("TimerSearchShelf", 200, false);
    timerCheckInternet_ = MakeTimer("TimerCheckInternet", 2000, true);
    MakeTimer("TimerCloseHint", 30000, false);
    timerFirstTime_ = MakeTimer("TimerFirstTime", 30000, false);
    MakeTimer("TimerScollKinetic", 20, false);
    timerRestoreWindow_ = MakeTimer("TimerRestoreWindow", 500, false);
    timerRestoreWindow_->setSingleShot(true);
    MakeTimer("TimerCheckBookValid", 1, false);
    MakeTimer("TimerEpub1", 100, false);
    MakeTimer("TimerPDFReverseHint", 30000, false);
    MakeTimer("switchToNormalModeTimer", 2500, false);

    connect(timerFirstTime_, &QTimer::timeout, this, &TFormMain::TimerFirstTimeTimer);
    connect(timerRestoreWindow_, &QTimer::timeout, this, &TFormMain::TimerRestoreWindowTimer);
    connect(timerCheckInternet_, &QTimer::timeout, this, [this] {
        state_.IsOnline = services_.connectivity.IsConnected();
        state_.WasOnline = state_.IsOnline;
    });
}

void TFormMain::ShowScreen(QWidget* panel)
{
    for (QWidget* screen : {panelViewer_, panelReader_, panelEpub_})
        screen->setVisible(screen == panel);
    FormResize();
}

int TFormMain::CollectionCount() const
{
    return collectionLayout_->count() - 1;  // the stretch is not an item
}

void TFormMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    KeepMinimumWindowSize();
    FormResize();
}

void TFormMain::showEvent(QShowEvent* event)
{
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
    if (!central_ || panelEpub_->isVisibleTo(this)) {
        if (central_) {
            const QSize client = central_->size();
            panelEpub_->setGeometry(0, 0, client.width(), client.height());
            panelEpubHead_->setGeometry(0, 0, client.width(), 50);
            treeEpub_->setGeometry(0, 50, 260, client.height() - 50);
            chromiumEpub_->setGeometry(260, 50, client.width() - 260, client.height() - 50);
        }
        return;
    }
    const int W = central_->width();
    const int H = central_->height();
    // The bottom strip and the collection list follow the whole window's height, frame and title
    // included: a 768-pixel window has room for three collection rows.
    const int windowHeight = WindowHeight();
    for (QWidget* screen : {panelViewer_, panelReader_, panelEpub_})
        screen->setGeometry(0, 0, W, H);

    // Shelf.
    panelRedLine_->setGeometry(0, 0, W, 4);
    panelHead_->setGeometry(0, 4, W, 86);
    panelHeadControl_->move(W - 430, 0);
    panelLeft_->setGeometry(0, 90, 220, H - 90);
    panelMidleLine_->setGeometry(220, 90, 2, windowHeight);
    const int bottomLineTop = windowHeight - 58;
    panelBtLine_->setGeometry(222, bottomLineTop, W - 222, 58);
    pageControl_->setGeometry(222, 90, W - 222, std::max(0, std::min(bottomLineTop, H) - 90));

    const int listHeight = layout::CollectionListHeight(windowHeight, CollectionCount());
    buttonGroupCollection_->setFixedHeight(listHeight);
    groupBoxCollection_->setFixedHeight(layout::CollectionGroupHeight(listHeight));

    state_.ShelfColumns = layout::ShelfColumns(scrollBoxMyShelf_->width());
    if (state_.ShelfColumns != state_.ShelfColumnsLaidOut && state_.ShelfReady) {
        state_.ShelfColumnsLaidOut = state_.ShelfColumns;
        // The shelf pages rebuild themselves here once they exist.
    }

    // Page-image reader.
    const bool headVisible = panelHeadReader_->isVisibleTo(panelReader_);
    const int headHeight = headVisible ? 50 : 0;
    panelHeadReader_->setGeometry(0, 0, W, 50);
    panelBookView_->setGeometry(0, headHeight, W - 17, H - headHeight);
    scrollBarReader_->setGeometry(W - 17, headHeight, 17, H - headHeight);
    panelLoadingPDF_->setGeometry((W - 260) / 2, layout::LoadingPanelTop(H, headVisible), 260, 22);
    const int trackLeft = openStruct_->x() + openStruct_->width() + 10;
    trackBarZoom_->setGeometry(
        trackLeft, 12, std::max(60, panelHeadReader_->width() - (openStruct_->x() + openStruct_->width()) - 25 - 10),
        26);
    if (panelLiteModeHint_->isVisibleTo(panelReader_))
        panelLiteModeHint_->move(0, H - panelLiteModeHint_->height() - 1);
}

int TFormMain::WindowHeight() const
{
    // Before the window is first shown (and without a window manager) the frame is empty and this
    // is the widget's own height.
    return frameGeometry().height();
}

bool TFormMain::FormMouseWheel(int delta, bool ctrl)
{
    if (!panelReader_->isVisibleTo(this))
        return false;
    if (ctrl || state_.CtrlHeld) {
        trackBarZoom_->setValue(layout::ZoomAfterWheel(trackBarZoom_->value(), delta));
        if (bookViewSetZoom)
            bookViewSetZoom(trackBarZoom_->value() / 100.0);
    } else if (bookViewScrollByWheel) {
        bookViewScrollByWheel(delta * 0.7);
    }
    return true;
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == this) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (FormMouseWheel(wheel->angleDelta().y(), wheel->modifiers() & Qt::ControlModifier))
                return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease)
        state_.ShelfDragging = false;
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::ShowMinimisedDisabled()
{
    setEnabled(false);
    showMinimized();
}

void TFormMain::StartRestoreWindowTimer()
{
    timerRestoreWindow_->start();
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
    if (!firstRunTip_) {
        firstRunTip_ = new QLabel(central_);
        firstRunTip_->setObjectName(QStringLiteral("FirstRunTipWindow"));
        firstRunTip_->setText(QStringLiteral("คุณสามารถกดที่ปุ่ม E-Library เพื่อเลือกหนังสือใน Quillby E-Library ได้"));
        QFont font = firstRunTip_->font();
        font.setPointSize(11);
        firstRunTip_->setFont(font);
        firstRunTip_->setStyleSheet(
            QStringLiteral("background-color: #FFFFE1; color: black; border: 1px solid #767676; padding: 2px 6px;"));
    }
    firstRunTip_->adjustSize();
    firstRunTip_->resize(std::max(380, firstRunTip_->width()), std::max(20, firstRunTip_->height()));
    QPoint at = panelHeadControl_->mapTo(central_, QPoint(0, 90));
    at.setX(std::max(0, std::min(at.x(), central_->width() - firstRunTip_->width() - 8)));
    firstRunTip_->move(at);
    firstRunTip_->raise();
    firstRunTip_->show();
    timerFirstTime_->start();
}

void TFormMain::TimerFirstTimeTimer()
{
    timerFirstTime_->stop();
    if (firstRunTip_) {
        firstRunTip_->hide();
        firstRunTip_->deleteLater();
        firstRunTip_ = nullptr;
    }
}

void TFormMain::About1Click()
{
    if (about_)
        about_->exec();
}

void TFormMain::CloseByProgram()
{
    if (closeFlow_->Run())
        hide();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    if (!closeFlow_->Run()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace quillby
