#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

#include "app/mainwindow/MainCloseFlow.h"
#include "app/seams/AppServices.h"
#include "app/state/MainWindowState.h"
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
class IPdfReadingKeys;
class IEpubReadingKeys;
class KeyRouting;
class MainCommands;
struct MainMenus;
class IPdfReading;
struct ReadingKeyLinks;

// The main window's frame: it stacks the three screens (shelf, page-image reader, EPUB reader),
// holds the menu bar and routes the window's keys, wheel and commands to the screen showing. The
// areas are built and joined around it by the composition root; they share MainWindowState.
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

    // The stacked screens, for the composition root to join to the areas.
    ShelfScreen& Shelf() { return *shelf_; }
    PdfScreen& Pdf() { return *pdf_; }
    EpubScreen& Epub() { return *epub_; }
    IPdfReading& PdfReading();
    // The menu commands the frame handles (the account dialogs' owners call back into them).
    MainCommands& Commands() { return *commands_; }
    MainWindowState& State() { return state_; }
    BackgroundWork& Work() { return work_; }
    // The menu items other areas handle (the account dialogs, the session, the update).
    const MainMenus& Menus() const { return *menus_; }
    // Restores the window half a second after the start-up's update step.
    QTimer& RestoreWindowTimer() { return *timerRestoreWindow_; }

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
    // The EPUB screen's full screen hides the menu bar.
    void SetFullScreen(bool fullScreen);

    // TFormMain.SettingLanguage: the menus' and the shelf's captions from the language file.
    void SettingLanguage();

signals:
    // A close went through and the window hid: the program ends, or the login shows again.
    void Closed();
    // A close goes on: downloads, cover fetches and the media viewer stop before the wait.
    void ClosingStopsTransfers();
    // The sign-in's shelf set-up, after the stored sort and before the shelf is built.
    void ShelfSettingUp();
    // The captions were set from the language file; counted captions follow.
    void LanguageApplied();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void FormCreate();
    void BuildMenus();
    void BuildTimers();
    MainCloseFlow::Hooks CloseHooks();
    void KeepMinimumWindowSize();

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
    QTimer* timerFirstTime_ = nullptr;
    QTimer* timerRestoreWindow_ = nullptr;
    std::unique_ptr<MainMenus> menus_;
    MainCommands* commands_ = nullptr;
    std::unique_ptr<ReadingKeyLinks> readingKeys_;
    std::unique_ptr<KeyRouting> keys_;
};

}  // namespace quillby
