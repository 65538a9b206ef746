/*
 * Adapts a ShelfScreen to the ShelfPort interface that neighbouring areas call. Queries go through
 * the screen's controller and its model when a controller is present. Before that they fall back
 * to a default or to a widget's own state. Commands either forward to the controller, and do
 * nothing without one, or act directly on the widgets in the screen's Neighbours() parts. The port
 * holds no state of its own besides the screen reference, so each call reads the screen afresh.
 */
#include "app/shelf/ShelfScreenPort.h"

#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include "app/shelf/ShelfController.h"
#include "app/shelf/ShelfScreen.h"

namespace quillby {

// The port keeps a reference to the screen, so the screen must outlive it.
ShelfScreenPort::ShelfScreenPort(ShelfScreen& screen) : ShelfPort(&screen), screen_(screen)
{ }

const ShelfModel* ShelfScreenPort::Model() const
{
    // A null controller means the shelf is not joined yet; every model-based query below treats
    // that as "no model".
    const ShelfController* controller = screen_.Controller();
    return controller ? &controller->Model() : nullptr;
}

ShelfPort::Places ShelfScreenPort::NeighbourPlaces() const
{
    return screen_.NeighbourPlaces();
}

QWidget* ShelfScreenPort::Window() const
{
    return screen_.window();
}

bool ShelfScreenPort::Joined() const
{
    // Joined is exactly "a controller exists", since Model() is null only without one.
    return Model() != nullptr;
}

bool ShelfScreenPort::Ready() const
{
    // Short-circuits, so Ready is false before joining rather than dereferencing a null model.
    return Model() && Model()->Ready();
}

int ShelfScreenPort::CurrentPage() const
{
    // Before the shelf is joined nothing has turned its pages.
    return Model() ? Model()->Page() : ShelfPages::kThumbnails;
}

void ShelfScreenPort::ShowPage(int page)
{
    screen_.Neighbours().pages->setCurrentIndex(page);
}

bool ShelfScreenPort::ThumbnailMode() const
{
    // Before joining, the answer comes from the thumbnail-mode radio button, so a choice made on
    // the screen still counts.
    return Model() ? Model()->ThumbnailMode() : screen_.Neighbours().thumbnailMode->isChecked();
}

bool ShelfScreenPort::Searching() const
{
    return Model() && Model()->Searching();
}

int ShelfScreenPort::ShownCount() const
{
    return Model() ? Model()->ShownCount() : 0;
}

std::optional<ShelfFilter> ShelfScreenPort::CurrentFilter() const
{
    const ShelfController* controller = screen_.Controller();
    // The filter comes from the controller itself, not from its model, and is wrapped so "not
    // joined" is distinguishable from any filter value.
    return controller ? std::optional(controller->CurrentFilter()) : std::nullopt;
}

std::optional<long long> ShelfScreenPort::CollectionFilter() const
{
    return Model() ? Model()->CollectionFilter() : std::nullopt;
}

void ShelfScreenPort::SetCollectionFilter(std::optional<long long> collectionId)
{
    // Without a controller the new filter is dropped, not remembered for later.
    if (ShelfController* controller = screen_.Controller())
        controller->Model().SetCollectionFilter(collectionId);
}

std::vector<std::string> ShelfScreenPort::BookIds() const
{
    return Model() ? Model()->BookIds() : std::vector<std::string>();
}

std::vector<bool> ShelfScreenPort::Selected() const
{
    return Model() ? Model()->Selected() : std::vector<bool>();
}

void ShelfScreenPort::FillList()
{
    if (ShelfController* controller = screen_.Controller())
        controller->FillShelfList();
}

void ShelfScreenPort::BooksMoved()
{
    ShelfController* controller = screen_.Controller();
    // With no controller neither step runs.
    if (!controller)
        return;
    // The current view is refreshed first and the model is told afterwards.
    controller->RefreshCurrentView();
    controller->Model().BooksMoved();
}

void ShelfScreenPort::FocusCurrentView()
{
    if (ShelfController* controller = screen_.Controller())
        controller->FocusCurrentView();
}

void ShelfScreenPort::LeaveEditMode()
{
    if (ShelfController* controller = screen_.Controller())
        controller->LeaveShelfEditMode();
}

void ShelfScreenPort::SetEditEnabled(bool enabled)
{
    screen_.Neighbours().edit->setEnabled(enabled);
}

void ShelfScreenPort::MoveSelectionToCollection(const QAction* item)
{
    ShelfController* controller = screen_.Controller();
    if (!controller)
        return;
    // The Move to button's menu moves the selected books, not the context menu's book.
    controller->State().ShelfCurrentBookId.clear();
    controller->MoveToCollectionItemClick(item);
}

void ShelfScreenPort::SetSyncControlsEnabled(bool enabled)
{
    const ShelfScreen::Parts parts = screen_.Neighbours();
    // The casts give the initializer list a single element type, QWidget*, so the sync button, the
    // page stack and the covers widget can be toggled together.
    for (QWidget* control : {static_cast<QWidget*>(parts.sync), static_cast<QWidget*>(parts.pages), parts.covers})
        control->setEnabled(enabled);
}

void ShelfScreenPort::FocusCovers()
{
    // Focus moves only when the screen is visible and the thumbnail page is showing; otherwise the
    // call does nothing.
    if (screen_.isVisible() && CurrentPage() == ShelfPages::kThumbnails)
        screen_.Neighbours().thumbnailView->setFocus();
}

}  // namespace quillby
