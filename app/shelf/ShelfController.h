#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "app/shelf/ShelfActions.h"
#include "app/shelf/ShelfMenus.h"
#include "app/shelf/ShelfModel.h"
#include "app/shelf/ShelfPorts.h"
#include "app/shelf/ShelfQuery.h"
#include "app/shelf/ShelfState.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;

namespace quillby {

class IClock;
class ILanguage;
class IMessageBoxes;
class ISettingsStore;
class IUrlOpener;
class LocalDatabase;
class ShelfListView;
class ShelfSearchBox;
class TGlobal;

// The shelf's handlers: set-up after sign-in, the list page, edit mode, the context menu, the open
// dispatch, the delayed search, the sort and the view choice. The decisions are the widget-free
// rules beside it (ShelfQuery, ShelfSort, ShelfActions, ...); this class applies them to the
// shelf's controls and hands the rest to the neighbouring areas through ShelfPorts.
class ShelfController : public QObject {
    Q_OBJECT
public:
    struct Services {
        const LocalDatabase& database;
        TGlobal& global;
        ISettingsStore& settings;
        ILanguage& language;
        IMessageBoxes& messages;
        IUrlOpener& urls;
        IClock& clock;
        std::string storeWebHost;  // "name" or "name:port"
        ShelfSort& sort;  // the main window's current sort
        ICollections& collections;
        ICloud& cloud;
        IShelfDownloads& downloads;
        IShelfReading& reading;
        IShelfCovers& covers;
        IBookSharing& sharing;
    };
    // The shelf's controls, built by ShelfScreen.
    struct Controls {
        QStackedWidget* pages = nullptr;  // PageControlNuv
        ShelfListView* list = nullptr;
        ShelfSearchBox* search = nullptr;
        QComboBox* sortBox = nullptr;
        QRadioButton* thumbnailMode = nullptr;
        QRadioButton* listMode = nullptr;
        QAbstractButton* viewAsThumb = nullptr;
        QAbstractButton* viewAsList = nullptr;
        QWidget* thumbnailView = nullptr;  // ScrollBoxMyShelf, for the focus
        QPushButton* edit = nullptr;
        QPushButton* selectAll = nullptr;
        QPushButton* toArchive = nullptr;
        QPushButton* moveToCloud = nullptr;
        ShelfPopupMenu popup;
        ShelfBookMenu bookMenu;
    };

    static constexpr int kThumbnailPage = ShelfPages::kThumbnails;
    static constexpr int kListPage = ShelfPages::kList;
    static constexpr int kCloudPage = ShelfPages::kCloud;

    ShelfController(Services services, Controls controls, QObject* parent);

    ShelfState& State() { return state_; }
    const ShelfState& State() const { return state_; }
    // What the shelf shows, which its port answers from and its neighbours observe.
    ShelfModel& Model() { return model_; }
    const ShelfModel& Model() const { return model_; }
    // The filter every shelf query uses now.
    ShelfFilter CurrentFilter() const;

    void SetUpShelf();
    // A thumbnail build's query gave these books, in shelf order.
    void ShelfRowsLoaded(std::vector<std::string> bookIds);
    void FillShelfList();
    void RefreshCurrentView();
    void FocusCurrentView();
    void LeaveShelfEditMode();
    // A sign-out: the list, the selection, the context menu's collections and the window's title
    // forget the user, and the shelf's own page shows (empty until the next user's set-up).
    void SignedOut();
    // The download's progress in the list's "Status" column and colour.
    void ShowListDownloadProgress(const std::string& bookId, int percent);
    // After a change of the book's download state: its list row shows the state the database and
    // the queue give; the stored download date is returned for the covers.
    std::string ShowDownloadState(const std::string& bookId);

    // Handlers.
    void ButtonShelfEditClick();
    void ButtonShelfSelectAllClick();
    void ListViewMyShelfClick(int row);
    void ListViewMyShelfColumnClick(ShelfSortKey key);
    // Before the context menu shows: the list row under the pointer on the list page (none when
    // there is no row), the last pressed cover's book on the thumbnail page.
    void PopupMenuMyShelfPopup(std::optional<int> listRow);
    void SetCurrentBook(const std::string& bookId) { state_.ShelfCurrentBookId = bookId; }
    void Open1Click();
    void MoveToCollectionItemClick(const QAction* item);
    void BuyThisBookMenuItemClicked();
    void AddReviewAndRatingMenuItemClicked();
    void ShareToFacebookMenuItemClicked();
    // A cover click outside edit mode, or a selection toggle in it; `coverIndex` is the cover view.
    OpenDecision CoverClick(const std::string& bookId, int coverIndex);
    void SortBy(ShelfSortKey key);  // RecentActivity1Click ... Category1Click
    void ComboBoxSortShelfChange();
    void RadioButtonThumbnailClick();
    void RadioButtonListClick();
    void ViewAsThumbBtnClick();
    void ViewAsListBtnClick();
    void SearchShelf();  // the delayed search is due
    void ImageEnSearchClick() { FocusCurrentView(); }

private:
    void RememberSort();
    // The sort, its box and its setting, without building the view.
    void ApplySort(ShelfSortKey key);
    // The page shown is a view of the shelf (not the cloud) in the mode chosen for it.
    bool CurrentViewShown() const;
    void Connect();
    std::string UserName() const;
    void Dispatch(OpenRequest::From from, const std::string& bookId, int index);
    void MarkOpened(const std::string& bookId, bool stampLastOpen);
    void OpenStorePage(const std::string& action, const std::string& bookId);
    void SetSelectAll(bool all);
    void EnableEdit(std::size_t books);
    void ToggleSelected(std::size_t position);
    int Page() const;

    Services s_;
    Controls c_;
    ShelfState state_;
    ShelfModel model_;
};

}  // namespace quillby
