#include "app/mainwindow/FormMain.h"

#include <algorithm>

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWheelEvent>

#include "app/dialogs/FormAbout.h"
#include "app/mainwindow/ForceForegroundWindow.h"
#include "app/mainwindow/KeyRouting.h"
#include "app/mainwindow/MainCommands.h"
#include "app/mainwindow/MainLanguage.h"
#include "app/mainwindow/MainLayout.h"
#include "app/mainwindow/MainMenu.h"
#include "app/mainwindow/ReadingKeyLinks.h"
#include "app/reading/epub/EpubScreen.h"
#include "app/reading/pdf/PdfScreen.h"
#include "app/shelf/ShelfController.h"
#include "app/shelf/ShelfScreen.h"
#include "app/shelf/ShelfSort.h"
#include "app/widgets/Captions.h"
#include "app/widgets/FormParts.h"
#include "core/deploy/DeploymentSettings.h"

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
}

void TFormMain::SetDialogs(TCloseDlg* closeDlg, TFormAbout* about)
{
    closeDlg_ = closeDlg;
    about_ = about;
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
    keys_ = std::make_unique<KeyRouting>(readingKeys_->pdfKeys, readingKeys_->epubKeys);
    keys_->ConnectViewMenus(*menus_);
    ShowScreen(Screen::Shelf);
}

void TFormMain::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    menus_ = std::make_unique<MainMenus>(BuildMainMenus(*bar));
    menus_->liteMode->setChecked(services_.users.Get("lite_mode") == "1");
    menus_->syncLastRead->setChecked(services_.users.Get("syncLastRead") == "1");
    connect(menus_->about, &QAction::triggered, this, &TFormMain::About1Click);
    shelf_->AddMenusTo(bar);
    menus_->book = shelf_->Neighbours().bookMenu;
    AddBookMenuItems(*menus_->book);
    ArrangeMainMenus(*bar, *menus_);
    commands_ = new MainCommands({.language = services_.language,
                                  .settings = services_.settings,
                                  .users = services_.users,
                                  .messages = services_.messages,
                                  .state = state_,
                                  .global = global_,
                                  .deployment = GetDeploymentSettings()},
                                 *this);
    commands_->Connect(*menus_, *shelf_->Neighbours().website);
    connect(commands_, &MainCommands::languageChanged, this, &TFormMain::SettingLanguage);
}

void TFormMain::SettingLanguage()
{
    // The window's caption table covers its menus, the shelf's controls and the EPUB screen's menu.
    ChildCaptions menus(*menuBar());
    ICaptioned* const parts[] = {&menus, shelf_, epub_};
    ApplyMainCaptions(parts, services_.language);
    ShelfController* controller = shelf_->Controller();
    const ShelfScreen::Parts shelf = shelf_->Neighbours();
    ApplyShelfCaptions({.edit = shelf.edit, .selectAll = shelf.selectAll, .sortBox = shelf.sortBox}, services_.language,
                       {controller && controller->State().EditMode, controller && controller->State().AllSelected,
                        static_cast<int>(state_.CurrentSort.key)});
    // The counted captions ("All Books (n)", "My Shelf (n)") in the new language.
    emit LanguageApplied();
    commands_->CheckCurrentLanguage();
    // The captions' widths changed; the menu bar's height may follow, which resizes the screens.
    FormResize();
}

void TFormMain::BuildTimers()
{
    // The areas' timers are made with the areas; these two are the frame's own, and the two after
    // them stand idle.
    timerFirstTime_ = MakeTimer(this, "TimerFirstTime", 30000);
    MakeTimer(this, "TimerScollKinetic", 20);
    timerRestoreWindow_ = MakeTimer(this, "TimerRestoreWindow", 500);
    timerRestoreWindow_->setSingleShot(true);
    MakeTimer(this, "TimerEpub1", 100);

    connect(timerFirstTime_, &QTimer::timeout, this, &TFormMain::TimerFirstTimeTimer);
    connect(timerRestoreWindow_, &QTimer::timeout, this, &TFormMain::TimerRestoreWindowTimer);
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

void TFormMain::ShowShelfAfterReading()
{
    ShowScreen(Screen::Shelf);
    // The book just read lost its NEW badge and, by recent activity, moves to the front; under
    // another sort the rebuild still shows the badge gone.
    if (ShelfController* controller = shelf_->Controller())
        controller->RefreshCurrentView();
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
    // The screens fill what the menu bar leaves: a menu bar that changes its height (the other
    // language's font) resizes them without resizing the window.
    if (event->type() == QEvent::Resize && watched == screens_->currentWidget())
        FormResize();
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
    // A close during the last session's EPUB book does not keep the next one's close from
    // leaving its book first.
    state_.EpubClosedOnExit = false;
    if (const std::optional<ShelfSortKey> key = SortKeyFromSetting(services_.settings.Get("nuv sort"))) {
        state_.CurrentSort = SortFor(*key);
        shelf_->SelectSort(static_cast<int>(*key));
    }
    emit ShelfSettingUp();
    shelf_->SetUpShelf();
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
    menus_->connectFacebook->setVisible(visible);
}

void TFormMain::SetFullScreen(bool fullScreen)
{
    menuBar()->setVisible(!fullScreen);
    fullScreen ? showFullScreen() : showMaximized();
}

IPdfReading& TFormMain::PdfReading()
{
    return *pdf_;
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

}  // namespace quillby
