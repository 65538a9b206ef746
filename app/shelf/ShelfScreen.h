#pragma once

#include <QWidget>
#include <memory>

#include "app/shelf/ShelfController.h"
#include "app/shelf/ShelfPort.h"
#include "app/widgets/Captions.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quillby {

class ILanguage;
class ShelfScreenPort;
class ShelfSearchBox;
class ThumbnailShelf;

// The shelf (PanelViewer): the header with the store button and the search box, the left column
// with the view, library and collection boxes, and the page control with the covers, the list
// and My Cloud. The frame lays it out on every resize and routes the window's commands to it.
class ShelfScreen : public QWidget, public ICaptioned {
    Q_OBJECT
public:
    // The controls the window's frame, the synchronisation and the sign-out fill in or listen to;
    // all are built with the screen.
    struct Parts {
        QStackedWidget* pages;  // PageControlNuv
        QRadioButton* thumbnailMode;
        ShelfSearchBox* search;
        QAbstractButton* website;  // ButtonWebsite
        QAbstractButton* sync;  // ButtonSync
        QPushButton* edit;  // ButtonShelfEdit
        QPushButton* selectAll;  // ButtonShelfSelectAll
        QComboBox* sortBox;  // ComboBoxSortShelf
        QWidget* thumbnailView;  // ScrollBoxMyShelf
        QWidget* covers;  // ImageEnViewShelf
        QMenu* bookMenu;  // My Book
        QAction* syncItem;  // My Book's Sync1
    };

    ShelfScreen(ILanguage& language, QWidget* parent);
    ~ShelfScreen() override;

    Parts Neighbours() const;
    // The shelf as the collections and My Cloud see it, and the places they fill.
    ShelfPort& Port();
    ShelfPort::Places NeighbourPlaces() const;
    // The window's caption table reaches the shelf's controls and menus here.
    bool SetCaption(std::string_view control, const QString& text) override;

    // Gives the shelf its database, seams and neighbouring areas; until then the shelf shows its
    // controls but runs none of its handlers.
    void Connect(ShelfController::Services services);
    // The shelf's handlers, for the frame and the cover view to route to; null before Connect.
    ShelfController* Controller() { return controller_.get(); }
    // The shelf's part of the sign-in set-up (nothing before Connect).
    void SetUpShelf();
    // The main menu "My Book" joins the window's menu bar.
    void AddMenusTo(QMenuBar* bar);

    // The shelf's part of TFormMain.FormResize. The bottom strip and the collection list follow
    // the whole window's height (frame and title included), the rest the screen's own size.
    void LayOut(int windowHeight);

    // The first set-up has run: from now on a change of the cover columns rebuilds the pages.
    void SetShelfReady() { shelfReady_ = true; }
    int SortIndex() const;
    void SelectSort(int index);
    // The covers on their planks (page 0), for the shelf's controller to fill and listen to.
    ThumbnailShelf& CoverShelf() { return *thumbnailShelf_; }

    // The first-run tip under the store button; it follows the button through every layout.
    void ShowFirstRunTip();
    void HideFirstRunTip();
    bool FirstRunTipShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildHeader();
    void BuildLeftColumn();
    void BuildPages();
    void PlaceFirstRunTip();
    // The header's buttons and "Add" take the width their captions need.
    void FitCaptions(int width);
    QWidget* MakePagingPanel(QWidget* parent, const char* name, const char* next, const char* previous);
    void ShowPagingPanels();
    void CoverMenuRequested(int position);

    ILanguage& language_;
    QWidget* panelRedLine_ = nullptr;
    QWidget* panelHead_ = nullptr;
    QWidget* panelHeadControl_ = nullptr;
    QPushButton* buttonWebsite_ = nullptr;
    QAbstractButton* buttonSync_ = nullptr;
    QLabel* imageEnSearch_ = nullptr;
    QWidget* panelLeft_ = nullptr;
    QWidget* panelMidleLine_ = nullptr;
    QWidget* panelBtLine_ = nullptr;
    QGroupBox* groupBoxCollection_ = nullptr;
    QLabel* labelAdd_ = nullptr;
    QWidget* buttonGroupCollection_ = nullptr;
    QWidget* buttonGroupLibrary_ = nullptr;
    QStackedWidget* pageControl_ = nullptr;
    QScrollArea* scrollBoxMyShelf_ = nullptr;
    QWidget* cloudHolder_ = nullptr;
    ThumbnailShelf* thumbnailShelf_ = nullptr;
    QWidget* panelPageShelfTop_ = nullptr;
    QWidget* panelPageShelfBt_ = nullptr;
    QComboBox* comboSort_ = nullptr;
    ShelfController::Controls controls_;
    std::unique_ptr<ShelfController> controller_;
    QLabel* firstRunTip_ = nullptr;
    ShelfScreenPort* port_ = nullptr;
    bool shelfReady_ = false;
    int shelfColumnsLaidOut_ = 0;
};

}  // namespace quillby
