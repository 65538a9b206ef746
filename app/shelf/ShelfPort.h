#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "app/shelf/ShelfPorts.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QWidget;

namespace quillby {

// The shelf as the areas beside it (the collections, My Cloud, the synchronisation) see it: which
// page and view it shows, what it filters by and counts, the places they fill with their own
// controls, and the commands they give it. It answers from the shelf's model and tells them when
// any of that changed, when a control of theirs was pressed on it or when its layout changed.
class ShelfPort : public QObject {
    Q_OBJECT
public:
    // The places the neighbours fill: the library box's two buttons, the collection box with its
    // button column and "Add" label, and My Cloud's page.
    struct Places {
        QWidget* libraryColumn;
        QGroupBox* collectionBox;
        QWidget* collectionColumn;
        QLabel* addCollection;
        QWidget* cloudPage;
        QMenu* moveToCollection;  // the context menu's MovetoCollection1
        QMenu* bookMenu;  // My Book
    };

    using QObject::QObject;

    virtual Places NeighbourPlaces() const = 0;
    // The window the shelf is on, which owns the neighbours' messages.
    virtual QWidget* Window() const = 0;

    // The shelf is joined to its database and runs its handlers.
    virtual bool Joined() const = 0;
    // The shelf is set up for a signed-in user: its counts mean something.
    virtual bool Ready() const = 0;
    virtual int CurrentPage() const = 0;
    virtual void ShowPage(int page) = 0;
    virtual bool ThumbnailMode() const = 0;
    // The search box holds a search (not empty, not its placeholder).
    virtual bool Searching() const = 0;
    // The books the current page shows (0 before the shelf is joined).
    virtual int ShownCount() const = 0;
    // The query the shelf's view shows; false before the shelf is joined.
    virtual std::optional<ShelfFilter> CurrentFilter() const = 0;
    virtual std::optional<long long> CollectionFilter() const = 0;
    virtual void SetCollectionFilter(std::optional<long long> collectionId) = 0;
    // The books the covers show, in shelf order, and which of them edit mode picked.
    virtual std::vector<std::string> BookIds() const = 0;
    virtual std::vector<bool> Selected() const = 0;

    // Fills the list again from the database.
    virtual void FillList() = 0;
    // Books changed collection or were written outside the shelf: the view showing is built again
    // and what is counted beside it follows.
    virtual void BooksMoved() = 0;
    virtual void FocusCurrentView() = 0;
    virtual void LeaveEditMode() = 0;
    virtual void SetEditEnabled(bool enabled) = 0;
    // The selected books go to the collection of a Move to menu's item (not the context menu's book).
    virtual void MoveSelectionToCollection(const QAction* item) = 0;
    // The Sync button, the page control and the covers, off while a synchronisation runs.
    virtual void SetSyncControlsEnabled(bool enabled) = 0;
    // The covers take the keyboard when the shelf shows them (after a synchronisation).
    virtual void FocusCovers() = 0;

signals:
    // Anything the queries above answer changed: the page, the view, the filter, the books shown
    // or picked, their counts.
    void changed();
    // The edit group's Move to and Move to Cloud buttons.
    void MoveToClicked();
    void MoveToCloudClicked();
    // The shelf was laid out for a window of this outer height.
    void LaidOut(int windowHeight);
};

}  // namespace quillby
