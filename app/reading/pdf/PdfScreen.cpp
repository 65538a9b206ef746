#include "app/reading/pdf/PdfScreen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include "app/mainwindow/BackgroundWork.h"
#include "app/reading/pdf/ColourModes.h"
#include "app/reading/pdf/PageRendering.h"
#include "app/reading/pdf/PdfLayout.h"
#include "app/reading/pdf/StartPage.h"
#include "app/reading/pdf/ZoomRules.h"
#include "app/seams/AppServices.h"
#include "app/seams/Clock.h"
#include "app/seams/MessageBoxes.h"
#include "app/tasks/UiTasks.h"
#include "app/widgets/FormParts.h"
#include "core/db/LocalDatabase.h"
#include "core/paths/DataFolders.h"
#include "core/state/Global.h"
#include "core/util/DebugLog.h"
#include "core/ws/StoreClient.h"
#include "engines/bookview/GLBookRenderer.h"

namespace quillby {

namespace {

constexpr int kToolbarHeight = 50;
constexpr int kScrollBarWidth = 17;
constexpr int kNoticeInterval = 30000;

const char* const kCannotOpenText = "This book cannot be opened. It will be downloaded again.";
const char* const kDamagedText = "The files of this book are damaged. It will be downloaded again.";

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

// Position reports in flight. The close waits for them; they are short and are not broken off,
// so a report sent right before the close still reaches the store.
struct PdfScreen::ReportLedger {
    std::mutex mutex;
    std::vector<std::shared_ptr<TaskHandle>> handles;

    void Add(std::shared_ptr<TaskHandle> handle)
    {
        std::lock_guard lock(mutex);
        std::erase_if(handles, [](const auto& h) { return h->Finished(); });
        handles.push_back(std::move(handle));
    }
    bool Finished()
    {
        std::lock_guard lock(mutex);
        return std::all_of(handles.begin(), handles.end(), [](const auto& h) { return h->Finished(); });
    }
};

PdfScreen::PdfScreen(IBookTextureSource* textures, TAnimateThread* animations, QWidget* parent)
    : QWidget(parent), reports_(std::make_shared<ReportLedger>())
{
    setObjectName(QStringLiteral("PanelReader"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#PanelReader { background-color: #505050; }"));
    BuildToolbar();
    BuildPanels();
    BuildContextMenu();
    if (textures && animations) {
        // A window of its own, embedded in PanelBookView the first time the screen shows, so
        // the main window's own widgets are never composited through OpenGL.
        bookView_ = new GLBookRenderer(*textures, *animations);
        bookView_->setObjectName(QStringLiteral("BookView"));
    }
    ConnectControls();
}

PdfScreen::~PdfScreen()
{
    for (QWidget* tip : tips_)
        tip->close();
    // Once attached, the view belongs to its container in PanelBookView.
    if (bookView_ && !bookView_->Container())
        delete bookView_;
}

void PdfScreen::Attach(Links links)
{
    links_ = std::make_unique<Links>(std::move(links));
    tasks_ = std::make_unique<UiTasks>(links_->pool, this);
    tasks_->RegisterWith(links_->work, "page-image start page");
    links_->work.Register({"page-image position reports", {}, [ledger = reports_] { return ledger->Finished(); }});
    if (links_->rendering)
        links_->rendering->SetOnPackDamaged([this](const std::string& bookId) {
            // The factory is in the middle of its hand-over: the book closes after it returns.
            QMetaObject::invokeMethod(
                this, [this, bookId] { PackDamaged(bookId); }, Qt::QueuedConnection);
        });
    if (links_->closeHintTimer)
        connect(links_->closeHintTimer, &QTimer::timeout, this, &PdfScreen::CloseTips);
    checkBoxShowTips_->setChecked(links_->settings.Get("nuv show tips") != "0");
}

void PdfScreen::showEvent(QShowEvent* event)
{
    if (bookView_ && !bookView_->Container()) {
        // The view fixes its row width from the panel it joins: the panel takes the screen's
        // present size first. A page of the main window's stack gets its size only when it is
        // first shown, after the frame last laid it out; a view joined to the panel of that
        // earlier size fits its pages with a zoom far above the track bar's range.
        LayOut();
        bookView_->AttachToPanel(panelBookView_);
        StackOverBookView();
    }
    QWidget::showEvent(event);
}

void PdfScreen::StackOverBookView()
{
    // The book view is a native window, and a native window lies over every plain widget of the
    // main window. Its container is a native window itself (without making its ancestors
    // native); the panels shown over the view stay plain widgets (a native child of a window
    // that composes through OpenGL, as the main window does for its browser, is never flushed
    // and shows stale pixels), and the container leaves out the places they cover.
    QWidget* container = bookView_->Container();
    container->setAttribute(Qt::WA_DontCreateNativeAncestors);
    container->winId();
    for (QObject* child : children())
        if (child->isWidgetType())
            child->installEventFilter(this);
    UpdateBookViewMask();
}

void PdfScreen::UpdateBookViewMask()
{
    QWidget* container = bookView_ ? bookView_->Container() : nullptr;
    if (!container)
        return;
    // The container fills the panel (it may not have followed the panel's new size yet).
    const QRegion whole(panelBookView_->rect());
    QRegion shown = whole;
    for (QObject* child : children()) {
        auto* overlay = qobject_cast<QWidget*>(child);
        if (!overlay || overlay == panelBookView_ || overlay->isWindow() || !overlay->isVisibleTo(this))
            continue;
        shown -= QRect(panelBookView_->mapFrom(this, overlay->pos()), overlay->size());
    }
    if (shown == whole)
        container->clearMask();
    else
        container->setMask(shown);
}

void PdfScreen::childEvent(QChildEvent* event)
{
    // Panels added later (the lite-mode hint) are left out of the view like the screen's own.
    if (event->added() && event->child()->isWidgetType() && bookView_ && bookView_->Container())
        event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

void PdfScreen::BuildToolbar()
{
    panelHeadReader_ = MakePanel(this, "PanelHeadReader", "QWidget#PanelHeadReader { background-color: white; }");
    struct ButtonDef {
        const char* name;
        const char* picture;
        const char* hint;
    };
    const ButtonDef buttons[] = {
        {"ButtonBack", "ui-07.dat", "Back to my shelf"},
        {"ButtonSinglePage", "ui-08.dat", "Single page"},
        {"ButtonTwoPage", "ui-09.dat", "Two page"},
        {"ButtonPrew", "ui-10.dat", "Previous page"},
        {"RzBitBtnBackward", "ui-11.dat", "Previous section"},
        {"RzBitBtnForward", "ui-12.dat", "Next section"},
        {"ButtonNext", "ui-13.dat", "Next page"},
        {"ButtonViewWidth", "ui-14.dat", "Fit width"},
        {"ButtonViewHeight", "ui-15.dat", "Fit height"},
        {"ButtonFullScreen", "ui-16.dat", "View in Full screen"},
        {"RzBmpButtonPDFDayMode", "ui-24.dat", "Day mode"},
        {"RzBmpButtonPDFNightMode", "ui-25.dat", "Night mode"},
        {"RzBmpButtonPDFSepia", "ui-26.dat", "Sepia mode"},
        {"switchToLiteModeBtn", "ui-30.dat", "Switch to Lite Mode"},
        {"ButtonZoomOut", "ui-18.dat", "Zoom out"},
    };
    int left = 8;
    for (const ButtonDef& entry : buttons) {
        MakePictureButton(panelHeadReader_, entry.name, entry.picture, QRect(left, 7, 36, 36))
            ->setToolTip(QString::fromUtf8(entry.hint));
        left += 40;
    }
    editPageNumber_ = MakeChild<QLineEdit>(panelHeadReader_, "EditPageNumber", QRect(left + 4, 12, 40, 26));
    editPageNumber_->setText(QStringLiteral("1"));
    editPageNumber_->setAttribute(Qt::WA_InputMethodEnabled, false);
    labelPageNumber_ = MakeChild<QLabel>(panelHeadReader_, "LabelPageNumber", QRect(left + 46, 12, 44, 26));
    labelPageNumber_->setText(QStringLiteral("/"));
    left += 92;
    editZoom_ = MakeChild<QLineEdit>(panelHeadReader_, "EditZoom", QRect(left + 4, 12, 40, 26));
    editZoom_->setText(QStringLiteral("100"));
    editZoom_->setAttribute(Qt::WA_InputMethodEnabled, false);
    MakeChild<QLabel>(panelHeadReader_, "LabelPercent", QRect(left + 46, 12, 14, 26))->setText(QStringLiteral("%"));
    left += 62;
    MakePictureButton(panelHeadReader_, "ButtonZoomIn", "ui-17.dat", QRect(left + 4, 7, 36, 36))
        ->setToolTip(QStringLiteral("Zoom in"));
    left += 44;
    openStruct_ = MakePictureButton(panelHeadReader_, "RzBmpButtonOpenStruct", "ui-27.dat", QRect(left, 7, 36, 36));
    openStruct_->setToolTip(QStringLiteral("Open mulimedia"));
    openStruct_->hide();
    trackBarZoom_ = new QSlider(Qt::Horizontal, panelHeadReader_);
    trackBarZoom_->setObjectName(QStringLiteral("TrackBarZoom"));
    trackBarZoom_->setRange(pdfreading::kZoomMin, pdfreading::kZoomMax);
    trackBarZoom_->setValue(100);
    checkBoxShowTips_ = MakeChild<QCheckBox>(panelHeadReader_, "CheckBoxShowTips", QRect(0, 0, 10, 10));
    checkBoxShowTips_->setChecked(true);
    checkBoxShowTips_->hide();
}

void PdfScreen::BuildPanels()
{
    panelBookView_ = MakePanel(this, "PanelBookView", "QWidget#PanelBookView { background-color: #505050; }");
    scrollBarReader_ = new QScrollBar(Qt::Vertical, this);
    scrollBarReader_->setObjectName(QStringLiteral("ScrollBarReader"));
    scrollBarReader_->setRange(1, 1);
    panelLoadingPDF_ = new QLabel(QStringLiteral("Loading pages..."), this);
    panelLoadingPDF_->setObjectName(QStringLiteral("PanelLoadingPDF"));
    panelLoadingPDF_->setAlignment(Qt::AlignCenter);
    panelLoadingPDF_->setStyleSheet(QStringLiteral("background-color: white; color: black;"));
    panelLoadingPDF_->hide();
    panelReverse_ = new QLabel(this);
    panelReverse_->setObjectName(QStringLiteral("RzPanelPDFReverse"));
    panelReverse_->setAlignment(Qt::AlignCenter);
    panelReverse_->setStyleSheet(QStringLiteral("background-color: white; color: black;"));
    panelReverse_->resize(560, 36);
    panelReverse_->installEventFilter(this);
    panelReverse_->hide();
    timerReverseHint_ = new QTimer(this);
    timerReverseHint_->setObjectName(QStringLiteral("TimerPDFReverseHint"));
    timerReverseHint_->setInterval(kNoticeInterval);
    // The full-screen controls lie over the book view, hidden until full screen.
    panelFullScreenButton_ = MakeChild<QWidget>(this, "PanelFullScreenButton", QRect(0, 0, 130, 44));
    MakePictureButton(panelFullScreenButton_, "ButtonCloseFullScreen", "ui-19.dat", QRect(4, 4, 36, 36));
    MakePictureButton(panelFullScreenButton_, "ButtonViewHeightFullSc", "ui-20.dat", QRect(46, 4, 36, 36));
    MakePictureButton(panelFullScreenButton_, "ButtonViewWidthFullSc", "ui-21.dat", QRect(88, 4, 36, 36));
    backwardFullScreen_ = MakePictureButton(this, "RzBitBtnBackwardFullSc", "ui-22.dat", QRect(0, 0, 48, 48));
    forwardFullScreen_ = MakePictureButton(this, "RzBitBtnForwardFullSc", "ui-29.dat", QRect(0, 0, 48, 48));
    for (QWidget* control : {panelFullScreenButton_, backwardFullScreen_, forwardFullScreen_}) {
        control->raise();
        control->hide();
    }
}

void PdfScreen::ConnectControls()
{
    const auto onClick = [this](const char* name, auto handler) {
        if (auto* button = findChild<QPushButton*>(QString::fromLatin1(name)))
            connect(button, &QPushButton::clicked, this, handler);
    };
    onClick("ButtonBack", [this] { ButtonBackClick(); });
    onClick("ButtonSinglePage", [this] { Singlepage1Click(); });
    onClick("ButtonTwoPage", [this] { Twopage1Click(); });
    onClick("ButtonPrew", [this] { ButtonBackwardClick(); });
    onClick("ButtonNext", [this] { ButtonForwardClick(); });
    onClick("RzBitBtnBackward", [this] { Previoussectionup1Click(); });
    onClick("RzBitBtnBackwardFullSc", [this] { Previoussectionup1Click(); });
    onClick("RzBitBtnForward", [this] { Nextsectiondown1Click(); });
    onClick("RzBitBtnForwardFullSc", [this] { Nextsectiondown1Click(); });
    onClick("ButtonViewWidth", [this] { ButtonViewWidthClick(); });
    onClick("ButtonViewWidthFullSc", [this] { ButtonViewWidthClick(); });
    onClick("ButtonViewHeight", [this] { ButtonViewHeightClick(); });
    onClick("ButtonViewHeightFullSc", [this] { ButtonViewHeightClick(); });
    onClick("ButtonFullScreen", [this] { ButtonFullScreenClick(); });
    onClick("ButtonCloseFullScreen", [this] { ButtonFullScreenClick(); });
    onClick("ButtonZoomIn", [this] { ButtonZoomInClick(); });
    onClick("ButtonZoomOut", [this] { ButtonZoomOutClick(); });
    onClick("RzBmpButtonPDFDayMode", [this] { ColourModeClick(pdfreading::kDay); });
    onClick("RzBmpButtonPDFNightMode", [this] { ColourModeClick(pdfreading::kNight); });
    onClick("RzBmpButtonPDFSepia", [this] { ColourModeClick(pdfreading::kSepia); });
    onClick("switchToLiteModeBtn", [this] { emit SwitchToLiteModeRequested(); });
    onClick("RzBmpButtonOpenStruct", [this] { emit OpenMultimediaRequested(); });

    connect(trackBarZoom_, &QSlider::valueChanged, this, [this](int position) {
        // TrackBarZoomChange.
        if (bookView_)
            bookView_->SetZoom(position / 100.0);
        editZoom_->setText(QString::number(position));
        panelBookView_->setFocus();
    });
    connect(scrollBarReader_, &QScrollBar::valueChanged, this, [this](int position) {
        // ScrollBarReaderScroll: every position the reader scrolls to.
        if (bookView_)
            bookView_->GoToPage(position, true, false);
    });
    connect(timerReverseHint_, &QTimer::timeout, this, [this] {
        panelReverse_->hide();
        timerReverseHint_->stop();
    });
    connect(checkBoxShowTips_, &QCheckBox::toggled, this, [this](bool on) {
        if (on && isVisible() && bookOpen_)
            ShowTips();
        else if (!on)
            CloseTips();
    });
    editPageNumber_->installEventFilter(this);
    editZoom_->installEventFilter(this);
    panelBookView_->setFocusPolicy(Qt::StrongFocus);
}

bool PdfScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched->parent() == this) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            UpdateBookViewMask();
            break;
        default:
            break;
        }
    }
    if (watched == panelReverse_ && event->type() == QEvent::MouseButtonPress) {
        // RzPanelPDFReverseClick.
        panelReverse_->hide();
        timerReverseHint_->stop();
        return true;
    }
    if ((watched == editPageNumber_ || watched == editZoom_) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == editPageNumber_)
                EditPageNumberEnter();
            else
                EditZoomEnter();
            return true;
        }
        // Keys that type something other than digits, backspace or the decimal separator are
        // swallowed; moving keys pass.
        const QString text = key->text();
        if (key->key() == Qt::Key_Backspace)
            return false;
        if (!text.isEmpty() && text.at(0).isPrint()) {
            const QString separator = QLocale().decimalPoint();
            const char32_t decimal = separator.isEmpty() ? U'.' : separator.at(0).unicode();
            return !pdfreading::EditBoxKeyAccepted(text.at(0).unicode(), decimal);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PdfScreen::LayOut()
{
    const int W = width();
    const int H = height();
    const bool headVisible = panelHeadReader_->isVisibleTo(this);
    const int headHeight = headVisible ? kToolbarHeight : 0;
    panelHeadReader_->setGeometry(0, 0, W, kToolbarHeight);
    panelBookView_->setGeometry(0, headHeight, W - kScrollBarWidth, H - headHeight);
    scrollBarReader_->setGeometry(W - kScrollBarWidth, headHeight, kScrollBarWidth, H - headHeight);
    panelLoadingPDF_->setGeometry((W - 260) / 2, layout::LoadingPanelTop(H, headVisible), 260, 22);
    const int structRight = openStruct_->x() + openStruct_->width();
    trackBarZoom_->setGeometry(structRight + 10, 12, std::max(60, panelHeadReader_->width() - structRight - 25 - 10),
                               26);
    panelReverse_->move(panelBookView_->x() + (panelBookView_->width() - panelReverse_->width()) / 2,
                        panelBookView_->y() + 10);
    PlaceFullScreenButtons();
}

void PdfScreen::PlaceFullScreenButtons()
{
    const QRect view = panelBookView_->geometry();
    panelFullScreenButton_->move(view.right() + 1 - panelFullScreenButton_->width() - 5, view.top() + 5);
    const int top =
        static_cast<int>(std::lround(view.top() + view.height() / 2.0 - forwardFullScreen_->height() / 2.0));
    backwardFullScreen_->move(view.left() + 5, top);
    forwardFullScreen_->move(view.right() + 1 - forwardFullScreen_->width() - 5, top);
}

void PdfScreen::WheelTurned(int delta, bool ctrl)
{
    if (ctrl) {
        SetZoomPosition(layout::ZoomAfterWheel(trackBarZoom_->value(), delta));
    } else if (bookView_) {
        bookView_->ScrollByWheel(delta * 0.7);
    }
}

int PdfScreen::ZoomPosition() const
{
    return trackBarZoom_->value();
}

void PdfScreen::SetZoomPosition(int position)
{
    // The track bar's change handler sets the view's zoom and the zoom box; setting the same
    // position again still reaches the view.
    if (trackBarZoom_->value() == position) {
        if (bookView_)
            bookView_->SetZoom(position / 100.0);
        editZoom_->setText(QString::number(position));
    } else {
        trackBarZoom_->setValue(position);
    }
}

std::string PdfScreen::PageBoxText() const
{
    return editPageNumber_->text().toStdString();
}

void PdfScreen::CloseBook()
{
    ++opening_;
    if (startTask_)
        startTask_->Cancel();
    startTask_.reset();
    bookOpen_ = false;
    startPageApplied_ = false;
    if (bookView_)
        bookView_->CloseBook();
}

bool PdfScreen::MakeViewContextCurrent()
{
    return bookView_ && bookView_->MakeContextCurrent();
}

// ---- Opening -------------------------------------------------------------------------------

std::string PdfScreen::UserName() const
{
    const TUser* user = links_ ? links_->global.CurrentUser.get() : nullptr;
    return user ? user->UserName : std::string();
}

std::string PdfScreen::BookField(const std::string& bookId, const char* column) const
{
    return LocalDatabase(links_->databasePath).GetBookField(UserName(), column, bookId);
}

void PdfScreen::SetBookField(const std::string& bookId, const char* column, const std::string& value) const
{
    LocalDatabase(links_->databasePath).SetBookField(UserName(), column, bookId, DbValue(value));
}

bool PdfScreen::SyncLastReadOn() const
{
    return links_ && links_->users.Get("syncLastRead") == "1";
}

void PdfScreen::OpenPdfBook(const std::string& bookId)
{
    if (!links_)
        return;
    ILiteReader& lite = links_->lite;
    const bool liteMode = lite.LiteModeOn();
    lite.CloseLiteReader();
    lite.CloseMediaViewer();
    if (liteMode) {
        reopenAt_.reset();
        if (bookOpen_) {
            CloseBook();
            emit ShelfRequested();
        }
        currentBookId_ = bookId;
        lite.OpenInLiteReader(bookId);
        return;
    }
    OpenInBookView(bookId);
}

void PdfScreen::BookCannotOpen(const std::string& bookId, const QString& text)
{
    reopenAt_.reset();
    links_->requeue.QueueBookAgain(bookId);
    links_->messages.Warning(window(), text);
}

void PdfScreen::OpenInBookView(const std::string& bookId)
{
    if (!links_)
        return;
    // A row that does not describe a book laid out in packs, or names that could lead outside
    // the book's folder, do not open; the files are fetched again.
    const auto pageCount = pdfreading::WholeNumber(BookField(bookId, "page_count"));
    const auto packSize = pdfreading::WholeNumber(BookField(bookId, "pack_size"));
    if (!IsValidBookId(bookId) || !IsValidUserName(UserName()) || !pageCount || *pageCount <= 0 || !packSize ||
        *packSize <= 0) {
        BookCannotOpen(bookId, QString::fromUtf8(kCannotOpenText));
        return;
    }
    if (bookOpen_)
        CloseBook();

    const bool hasStruct = BookField(bookId, "has_struct") == "1";
    links_->users.Set("mode_switching", "0");
    const bool invert = BookField(bookId, "invert_read_direction") == "1";
    if (links_->rendering)
        links_->rendering->SetInvertReadDirection(invert);
    if (bookView_)
        bookView_->SetInvertReadDirection(invert);

    currentBookId_ = bookId;
    pageCount_ = *pageCount;
    ++opening_;
    damageHandled_ = false;
    emit ReadingShown();
    if (bookView_) {
        bookView_->InitGL();
        bookView_->SetOnViewEvent(
            [this](GLBookRenderer&, const QString& name, double value) { BookViewEvent(name, value); });
    }
    openStruct_->setVisible(hasStruct);

    std::string colour;
    try {
        colour = links_->users.Get("colorMode");
    } catch (...) {
        // A row that cannot be read reads as day.
    }
    const int mode = pdfreading::ColourModeFromSetting(colour);
    if (TUser* user = links_->global.CurrentUser.get())
        user->ColorMode = mode;
    if (links_->rendering)
        links_->rendering->SetColorMode(mode);

    labelPageNumber_->setText(QStringLiteral("/") + QString::number(pageCount_));
    {
        const QSignalBlocker block(scrollBarReader_);
        scrollBarReader_->setRange(1, pageCount_);
    }
    const TUser* user = links_->global.CurrentUser.get();
    window()->setWindowTitle(QStringLiteral("Quillby E-Library - ") + Q(user ? user->DisplayName : std::string()) +
                             QStringLiteral("'s ") + Q(BookField(bookId, "book_name")));

    if (fullScreen_)
        LeaveFullScreen();
    if (bookView_)
        bookView_->SetFullScreen(false);
    for (QWidget* control : {panelFullScreenButton_, backwardFullScreen_, forwardFullScreen_})
        control->hide();

    const std::string bookFolder = links_->resourceFolder + UserName() + "/" + bookId + "/";
    bookOpen_ = OpenBookPacks(bookId, bookFolder, pageCount_, *packSize);
    ChooseStartPage(bookId);

    if (invert)
        ShowRightToLeftHint();
    else
        panelReverse_->hide();
    LayOut();
    if (checkBoxShowTips_->isChecked())
        ShowTips();
    if (links_->users.Get("doublePageMode") == "0")
        Singlepage1Click();
    else
        Twopage1Click();
    editZoom_->setText(QString::number(trackBarZoom_->value()));
    panelBookView_->setFocus();
    links_->lite.OpenedInBookView();
}

bool PdfScreen::OpenBookPacks(const std::string& bookId, const std::string& bookFolder, int pageCount, int packSize)
{
    std::error_code error;
    std::filesystem::create_directories(bookFolder + "temp", error);
    if (!bookView_)
        return true;
    bookView_->SetCacheFolder(bookFolder + "temp/");
    return bookView_->OpenBook(bookId, pageCount, packSize, bookFolder);
}

void PdfScreen::ChooseStartPage(const std::string& bookId)
{
    startPageApplied_ = false;
    if (reopenAt_) {
        // A colour change: the page it just stored, without asking the store, whose answer
        // could be older than the report still on its way.
        const int page = *reopenAt_;
        reopenAt_.reset();
        const pdfreading::StartPage start =
            pdfreading::ChooseStartPage({std::to_string(page), {}}, std::nullopt, pageCount_);
        ApplyStartPage(start.page, start.logLine);
        return;
    }
    // The local values are read now: the shelf writes last_open_date as soon as the opening
    // returns, and a later read would always count as newer than the store's.
    const pdfreading::LocalPosition local {BookField(bookId, "current_page"), BookField(bookId, "last_open_date")};
    const TUser* user = links_->global.CurrentUser.get();
    if (!SyncLastReadOn() || !user) {
        const pdfreading::StartPage start = pdfreading::ChooseStartPage(local, std::nullopt, pageCount_);
        ApplyStartPage(start.page, start.logLine);
        return;
    }
    const unsigned opening = opening_;
    const int pageCount = pageCount_;
    StoreClient* store = &links_->store;
    startTask_ = tasks_->Run(
        this,
        [store, token = user->Token, bookId](const CancelToken& cancel) {
            return store->WsUserOpenBook(token, bookId, &cancel);
        },
        [this, opening, local, pageCount](std::string reply) {
            if (opening != opening_ || !bookOpen_)
                return;  // the reader left this opening meanwhile
            startTask_.reset();
            const pdfreading::StartPage start = pdfreading::ChooseStartPage(local, reply, pageCount);
            ApplyStartPage(start.page, start.logLine);
        });
}

void PdfScreen::ApplyStartPage(int page, const std::string& logLine)
{
    DebugLog(logLine);
    if (bookView_)
        bookView_->GoToPage(page, true, false);
    editPageNumber_->setText(QString::number(page));
    {
        const QSignalBlocker block(scrollBarReader_);
        scrollBarReader_->setValue(page);
    }
    startPageApplied_ = bookOpen_;
}

void PdfScreen::BookViewEvent(const QString& name, double value)
{
    if (name == QLatin1String("zoom")) {
        {
            const QSignalBlocker block(trackBarZoom_);
            trackBarZoom_->setValue(static_cast<int>(std::lround(value * 100)));
        }
        editZoom_->setText(QString::number(trackBarZoom_->value()));
        DebugLogFmt("zOom %.2f", value);
    } else if (name == QLatin1String("thumbs")) {
        const int page = static_cast<int>(std::lround(value));
        editPageNumber_->setText(QString::number(page));
        {
            const QSignalBlocker block(scrollBarReader_);
            scrollBarReader_->setValue(page);
        }
        editZoom_->setText(QString::number(trackBarZoom_->value()));
    } else if (name == QLatin1String("page")) {
        DebugLogFmt("Current Page %d", bookView_ ? bookView_->GetCurrentPage() : 0);
    }
}

// ---- Leaving and storing ---------------------------------------------------------------------

std::optional<int> PdfScreen::StorePage()
{
    if (!links_ || !bookOpen_ || !startPageApplied_ || !bookView_)
        return std::nullopt;
    const std::optional<int> page = pdfreading::PageToStore(bookView_->GetCurrentPage(), pageCount_);
    if (!page)
        return std::nullopt;
    const std::string text = std::to_string(*page);
    SetBookField(currentBookId_, "current_page", text);
    if (SyncLastReadOn())
        ReportPage(currentBookId_, text);
    return page;
}

void PdfScreen::ReportPage(const std::string& bookId, const std::string& page)
{
    const TUser* user = links_->global.CurrentUser.get();
    if (!user)
        return;
    auto handle = std::make_shared<TaskHandle>();
    reports_->Add(handle);
    links_->pool.Submit(handle, [store = &links_->store, token = user->Token, page, bookId](const CancelToken&) {
        // The reply is not read: a report that fails is not repeated.
        store->WsSetReadingPagePdf(token, page, bookId, nullptr);
    });
}

void PdfScreen::StoreLeavingPosition()
{
    if (!links_ || !bookOpen_ || !startPageApplied_)
        return;
    StorePage();
    links_->settings.Set("nuv zoom", std::to_string(trackBarZoom_->value()));
    SetBookField(currentBookId_, "last_open_date", pdfreading::LastOpenStamp(links_->clock.Now()));
}

void PdfScreen::SaveReadingPosition()
{
    StoreLeavingPosition();
}

void PdfScreen::ButtonBackClick()
{
    CloseTips();
    if (fullScreen_)
        LeaveFullScreen();
    StoreLeavingPosition();
    const TUser* user = links_ ? links_->global.CurrentUser.get() : nullptr;
    window()->setWindowTitle(QStringLiteral("Quillby E-Library - ") + Q(user ? user->DisplayName : std::string()) +
                             QStringLiteral("'s shelf"));
    CloseBook();
    panelReverse_->hide();
    timerReverseHint_->stop();
    if (links_)
        links_->lite.CloseMediaViewer();
    emit ShelfRequested();
}

void PdfScreen::PackDamaged(const std::string& bookId)
{
    if (!links_ || damageHandled_)
        return;
    damageHandled_ = true;
    if (bookOpen_ && bookId == currentBookId_)
        ButtonBackClick();
    links_->requeue.QueueBookAgain(bookId);
    links_->messages.Warning(window(), QString::fromUtf8(kDamagedText));
}

void PdfScreen::ColourModeClick(int mode)
{
    if (!links_)
        return;
    TUser* user = links_->global.CurrentUser.get();
    if (!user || user->ColorMode == mode)
        return;
    const int zoom = trackBarZoom_->value();
    user->ColorMode = mode;
    links_->users.Set("colorMode", pdfreading::ColourModeSetting(mode));
    const bool wasOpen = bookOpen_;
    std::optional<int> page;
    if (bookOpen_ && startPageApplied_) {
        page = StorePage();
        links_->settings.Set("nuv zoom", std::to_string(zoom));
    }
    if (!wasOpen)
        return;
    if (bookView_)
        bookView_->CloseBook();
    reopenAt_ = page;
    OpenPdfBook(currentBookId_);
    if (links_->rendering)
        links_->rendering->ClearBookOpened();
    SetZoomPosition(zoom);
}

}  // namespace quillby
