#pragma once

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/mainwindow/BackgroundWork.h"
#include "app/mainwindow/MainCloseFlow.h"
#include "app/mainwindow/MainWindowState.h"
#include "app/startup/AppServices.h"
#include "app/startup/StartupSequence.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QSlider;
class QStackedWidget;
class QTreeWidget;
class QVBoxLayout;

namespace quillby {

class IMessageBoxes;
class IConnectivity;
class IBookTextureSource;
class TAnimateThread;
class GLBookRenderer;
class TCloseDlg;
class TFormAbout;

// The main window's frame: it owns the three screens (shelf, page-image reader, EPUB reader),
// the timers, and one collaborator per area; the areas share MainWindowState.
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
        // OpenGL is not available) the reading panel stays empty.
        IBookTextureSource* textures = nullptr;
        TAnimateThread* animations = nullptr;
    };

    TFormMain(Services services, TGlobal& global, QWidget* parent = nullptr);
    ~TFormMain() override;

    void SetDialogs(TCloseDlg* closeDlg, TFormAbout* about);

    MainWindowState& State() { return state_; }
    BackgroundWork& Work() { return work_; }
    IStartupSteps& StartupSteps();

    // Start-up sequence entry points.
    void ShowMinimisedDisabled();
    void FormResize();
    void CloseByProgram();
    void SetFacebookConnectVisible(bool visible);
    void ShowFirstRunTip();
    void StartRestoreWindowTimer();

    void TimerFirstTimeTimer();
    void TimerRestoreWindowTimer();
    void About1Click();

    // Book view hooks, set when the book view is attached.
    std::function<void(double)> bookViewSetZoom;
    std::function<void(double)> bookViewScrollByWheel;
    // Reading-screen hooks of later areas.
    std::function<void()> closeEpubBook;
    std::function<void()> closePdfBook;
    std::function<void()> saveReadingPosition;
    std::function<void()> stopDownloads;

    // Screens.
    QWidget* PanelViewer() const { return panelViewer_; }
    QWidget* PanelReader() const { return panelReader_; }
    QWidget* PanelEpub() const { return panelEpub_; }
    QWidget* PanelBookView() const { return panelBookView_; }
    GLBookRenderer* BookView() const { return bookView_; }
    QStackedWidget* PageControlNuv() const { return pageControl_; }
    QSlider* TrackBarZoom() const { return trackBarZoom_; }
    QComboBox* ComboBoxSortShelf() const { return comboSort_; }
    QLabel* FirstRunTip() const { return firstRunTip_; }
    void ShowScreen(QWidget* panel);
    int CollectionCount() const;
    // The window's outer height (frame and title included), which the layout sums use.
    int WindowHeight() const;

    // TFormMain.FormMouseWheel; true when the wheel was used here.
    bool FormMouseWheel(int delta, bool ctrl);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Steps;
    void FormCreate();
    void BuildMenus();
    void BuildShelfScreen();
    void BuildReaderScreen();
    void BuildEpubScreen();
    void BuildTimers();
    void KeepMinimumWindowSize();
    QTimer* MakeTimer(const char* name, int interval, bool enabled);

    Services services_;
    TGlobal& global_;
    MainWindowState state_;
    BackgroundWork work_;
    std::unique_ptr<MainCloseFlow> closeFlow_;
    std::unique_ptr<Steps> startupSteps_;
    TCloseDlg* closeDlg_ = nullptr;
    TFormAbout* about_ = nullptr;

    QWidget* central_ = nullptr;
    QWidget* panelViewer_ = nullptr;
    QWidget* panelReader_ = nullptr;
    QWidget* panelEpub_ = nullptr;
    QWidget* panelRedLine_ = nullptr;
    QWidget* panelHead_ = nullptr;
    QWidget* panelHeadControl_ = nullptr;
    QWidget* panelLeft_ = nullptr;
    QWidget* panelMidleLine_ = nullptr;
    QWidget* panelBtLine_ = nullptr;
    QGroupBox* groupBoxCollection_ = nullptr;
    QWidget* buttonGroupCollection_ = nullptr;
    QVBoxLayout* collectionLayout_ = nullptr;
    QStackedWidget* pageControl_ = nullptr;
    QScrollArea* scrollBoxMyShelf_ = nullptr;
    QComboBox* comboSort_ = nullptr;
    QWidget* panelHeadReader_ = nullptr;
    QWidget* panelBookView_ = nullptr;
    GLBookRenderer* bookView_ = nullptr;
    QScrollBar* scrollBarReader_ = nullptr;
    QLabel* panelLoadingPDF_ = nullptr;
    QWidget* panelLiteModeHint_ = nullptr;
    QPushButton* openStruct_ = nullptr;
    QSlider* trackBarZoom_ = nullptr;
    QLineEdit* editPageNumber_ = nullptr;
    QLineEdit* editZoom_ = nullptr;
    QWidget* panelEpubHead_ = nullptr;
    QTreeWidget* treeEpub_ = nullptr;
    QWidget* chromiumEpub_ = nullptr;
    QComboBox* comboEpubFont_ = nullptr;
    QAction* fbConnect_ = nullptr;
    QAction* liteModeMenuItem_ = nullptr;
    QAction* syncLastReadMenuItem_ = nullptr;
    QLabel* firstRunTip_ = nullptr;
    QTimer* timerFirstTime_ = nullptr;
    QTimer* timerRestoreWindow_ = nullptr;
    QTimer* timerDownloadBook_ = nullptr;
    QTimer* timerCheckInternet_ = nullptr;
    bool showTips_ = true;
};

}  // namespace quillby
