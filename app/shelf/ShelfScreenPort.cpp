#include "app/shelf/ShelfScreenPort.h"

#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include "app/shelf/ShelfController.h"
#include "app/shelf/ShelfScreen.h"
#include "app/shelf/ShelfSearchBox.h"
#include "core/text/BookSearch.h"

namespace quillby {

ShelfScreenPort::ShelfScreenPort(ShelfScreen& screen) : ShelfPort(&screen), screen_(screen)
{ }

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
    return screen_.Controller() != nullptr;
}

int ShelfScreenPort::CurrentPage() const
{
    return screen_.Neighbours().pages->currentIndex();
}

void ShelfScreenPort::ShowPage(int page)
{
    screen_.Neighbours().pages->setCurrentIndex(page);
}

bool ShelfScreenPort::ThumbnailMode() const
{
    return screen_.Neighbours().thumbnailMode->isChecked();
}

bool ShelfScreenPort::Searching() const
{
    return IsSearch(screen_.Neighbours().search->text().toStdString());
}

int ShelfScreenPort::ShownCount() const
{
    const ShelfController* controller = screen_.Controller();
    if (!controller)
        return 0;
    return CurrentPage() == ShelfPages::kList ? controller->State().ShelfListCount
                                              : static_cast<int>(controller->State().ShelfBookIds.size());
}

std::optional<ShelfFilter> ShelfScreenPort::CurrentFilter() const
{
    const ShelfController* controller = screen_.Controller();
    return controller ? std::optional(controller->CurrentFilter()) : std::nullopt;
}

std::optional<long long> ShelfScreenPort::CollectionFilter() const
{
    const ShelfController* controller = screen_.Controller();
    return controller ? controller->State().ShelfCollectionFilter : std::nullopt;
}

void ShelfScreenPort::SetCollectionFilter(std::optional<long long> collectionId)
{
    if (ShelfController* controller = screen_.Controller())
        controller->State().ShelfCollectionFilter = collectionId;
}

std::vector<std::string> ShelfScreenPort::BookIds() const
{
    const ShelfController* controller = screen_.Controller();
    return controller ? controller->State().ShelfBookIds : std::vector<std::string>();
}

std::vector<bool> ShelfScreenPort::Selected() const
{
    const ShelfController* controller = screen_.Controller();
    return controller ? controller->State().ShelfSelected : std::vector<bool>();
}

void ShelfScreenPort::FillList()
{
    if (ShelfController* controller = screen_.Controller())
        controller->FillShelfList();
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

}  // namespace quillby
