#pragma once

#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reading/ReadingPorts.h"
#include "app/reading/pdf/PdfSession.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QSlider;
class QTimer;

namespace quillby {

class BackgroundWork;
class GLBookRenderer;
class IBookTextureSource;
class IClock;
class IMessageBoxes;
class IPageRendering;
class ISettingsStore;
class IUserRow;
class StoreClient;
class TAnimateThread;
class TGlobal;
class TaskHandle;
class TaskPool;
class UiTasks;

// The page-image reading screen (PanelReader): the toolbar, the OpenGL book view on PanelBookView,
// its scroll bar, the loading and lite-mode panels, the full-screen buttons, the right-to-left
// notice and the tip windows. It opens a downloaded book at its start page (the store's reading
// position when another device read on later), and stores the page when the reader leaves.
class PdfScreen : public QWidget, public IPdfReading {
    Q_OBJECT
public:
    // What the screen needs to open books; until Attach it shows only its widgets.
    struct Links {
        TGlobal& global;
        IUserRow& users;
        ISettingsStore& settings;
        IMessageBoxes& messages;
        IBookRequeue& requeue;
        ILiteReader& lite;
        TaskPool& pool;
        StoreClient& store;
        BackgroundWork& work;
        IClock& clock;
        std::string databasePath;
        std::string resourceFolder;  // ends in '/'
        IPageRendering* rendering = nullptr;
        QTimer* closeHintTimer = nullptr;  // TimerCloseHint of the main window
    };

    // Without a texture source and an animation driver (widget tests, where OpenGL is not
    // available) the screen has no book view.
    PdfScreen(IBookTextureSource* textures, TAnimateThread* animations, QWidget* parent);
    ~PdfScreen() override;

    void Attach(Links links);

    // The screen's part of TFormMain.FormResize.
    void LayOut();

    // TFormMain.FormMouseWheel on this screen: with Ctrl the wheel zooms, without it scrolls.
    void WheelTurned(int delta, bool ctrl);
    // The zoom box's position (50..250), stored as "nuv zoom" when the window closes.
    int ZoomPosition() const;

    // IPdfReading.
    void OpenPdfBook(const std::string& bookId) override;
    void BackToShelf() override { ButtonBackClick(); }
    std::string CurrentBookId() const override { return session_.BookId(); }
    std::string PageBoxText() const override;

    void OpenInBookView(const std::string& bookId);
    // A book is open in the book view.
    bool BookOpen() const { return session_.IsOpen(); }
    // The start page has been chosen and shown; until then leaving stores nothing.
    bool StartPageApplied() const { return session_.StartPageApplied(); }

    // The toolbar's, the menus' and the keys' operations.
    void ButtonBackClick();
    void Singlepage1Click();
    void Twopage1Click();
    void ButtonBackwardClick();  // previous page
    void ButtonForwardClick();  // next page
    void Previoussectionup1Click();
    void Nextsectiondown1Click();
    void ButtonViewWidthClick();
    void ButtonViewHeightClick();
    void ButtonZoomInClick();
    void ButtonZoomOutClick();
    // ButtonFullScreenClick: full screen toggled, then the view finds its current page again at
    // the new size and repaints.
    void ButtonFullScreenClick();
    // Toggles full screen (F11); Esc leaves it through LeaveFullScreen.
    void Fullscreen1Click();
    void LeaveFullScreen();
    bool FullScreen() const { return fullScreen_; }
    // 0 day, 1 night, 2 sepia.
    void ColourModeClick(int mode);
    // A digit typed on the book: it goes to the page box, which takes the focus.
    void TypeIntoPageBox(QChar digit);
    void EditPageNumberEnter();
    void EditZoomEnter();

    void ShowRightToLeftHint();
    void CloseTips();
    // How long an opening's tips wait for its page to show sharp before they show without it.
    void SetTipsWaitForPage(std::chrono::milliseconds wait) { tips_.waitForPage = wait; }

    // The main window's close: the page, the opening time and the zoom are stored, the page
    // reported (the close waits for the report through BackgroundWork); nothing before the
    // start page was applied.
    void SaveReadingPosition();

    // Makes the book view's context current for texture uploads; false without a view.
    bool MakeViewContextCurrent();
    GLBookRenderer* BookView() const { return bookView_; }
    // Where the lite reader's hint goes.
    QWidget* ReaderPanel() { return this; }

    // Closes the book open on this screen without storing anything.
    void CloseBook();

signals:
    // The frame shows this screen (View shown, My Book hidden) ...
    void ReadingShown();
    // ... or the shelf again (View hidden, My Book shown).
    void ShelfRequested();
    void SwitchToLiteModeRequested();
    void OpenMultimediaRequested();

protected:
    // The book view joins the window the first time this screen shows.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    // The frame lays the screen out when the window resizes; hiding the menu bar for full screen
    // resizes the screen alone.
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ReportLedger;

    void BuildToolbar();
    void BuildPanels();
    void BuildContextMenu();
    void ConnectControls();
    void StackOverBookView();
    // The book view's window leaves out the panels shown over it, which the main window paints.
    void UpdateBookViewMask();

    bool OpenBookPacks(const std::string& bookId, const std::string& bookFolder, int pageCount, int packSize);
    void ChooseStartPage(const std::string& bookId);
    void ApplyStartPage(int page, const std::string& logLine);
    // The view, the page box and the scroll bar at the page.
    void ShowPage(int page);
    void BookViewEvent(const QString& name, double value);
    // Stores the view's page (and reports it) when it is a page of the book; the page stored.
    std::optional<int> StorePage();
    void StoreLeavingPosition();
    void ReportPage(const std::string& bookId, const std::string& page);
    void BookCannotOpen(const std::string& bookId, const QString& text);
    void PackDamaged(const std::string& bookId);
    void SetZoomPosition(int position);
    // The general error report's conversion error for a box's text that is not a whole number.
    void ReportNotWholeNumber(const QString& text);
    void ShowTips();
    void ShowTipsOnceThePageShows();
    void ShowPendingTips(unsigned opening);
    // The tip windows go clear of the notices and panels shown over the book, whole on the screen.
    void PlaceTips();
    bool SyncLastReadOn() const;
    std::string UserName() const;
    std::string BookField(const std::string& bookId, const char* column) const;
    void SetBookField(const std::string& bookId, const char* column, const std::string& value) const;
    void PlaceFullScreenButtons();

    std::unique_ptr<Links> links_;
    std::unique_ptr<UiTasks> tasks_;
    std::shared_ptr<ReportLedger> reports_;
    std::shared_ptr<TaskHandle> startTask_;

    // PanelHeadReader and the boxes on it.
    struct Toolbar {
        QWidget* panel = nullptr;
        QPushButton* openStruct = nullptr;
        QSlider* zoomTrack = nullptr;
        QLineEdit* zoomBox = nullptr;
        QLineEdit* pageBox = nullptr;
        QLabel* pageCount = nullptr;  // "/" and the book's page count
    };
    // The buttons shown over the book in full screen.
    struct FullScreenButtons {
        QWidget* panel = nullptr;
        QWidget* backward = nullptr;
        QWidget* forward = nullptr;
    };
    // The right-to-left notice and the timer that hides it.
    struct RightToLeftNotice {
        QLabel* notice = nullptr;
        QTimer* timer = nullptr;
    };
    struct Tips {
        QCheckBox* showTips = nullptr;
        std::vector<QWidget*> windows;
        unsigned pendingOpening = 0;  // the opening whose tips wait for its page; 0 for none
        std::chrono::milliseconds waitForPage {1000};  // longest wait for the page to show sharp
        QMetaObject::Connection pageShownWatch;  // the view's frames, watched while they wait
    };
    struct ContextMenu {
        QMenu* popup = nullptr;
        QAction* fullScreenItem = nullptr;
    };

    GLBookRenderer* bookView_ = nullptr;
    QWidget* panelBookView_ = nullptr;
    QScrollBar* scrollBarReader_ = nullptr;
    QLabel* panelLoadingPDF_ = nullptr;
    Toolbar toolbar_;
    FullScreenButtons fullScreenButtons_;
    RightToLeftNotice rightToLeft_;
    Tips tips_;
    ContextMenu menu_;

    PdfSession session_;
    bool fullScreen_ = false;
};

}  // namespace quillby
