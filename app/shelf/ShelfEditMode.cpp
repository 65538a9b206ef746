// The shelf's edit mode: Edit enabled by each build's books, books picked on the covers and in the
// list, Select all, and the move of the picked books to a collection.
#include <QAction>
#include <QPushButton>

#include "app/seams/AppServices.h"
#include "app/shelf/ShelfController.h"
#include "app/shelf/ShelfListView.h"
#include "app/widgets/Text.h"
#include "core/db/LocalDatabase.h"

namespace quillby {

void ShelfController::ShelfRowsLoaded(std::vector<std::string> bookIds)
{
    const std::size_t books = bookIds.size();
    model_.ShowBooks(std::move(bookIds), CurrentFilter().searchBoxText);
    EnableEdit(books);
}

void ShelfController::EnableEdit(std::size_t books)
{
    // Every build decides again, so a list fill of an empty collection does not leave Edit off
    // for the covers of a full one, nor the other way round.
    c_.edit->setEnabled(books > 0);
}

void ShelfController::ButtonShelfEditClick()
{
    if (state_.EditMode) {
        LeaveShelfEditMode();
    } else {
        state_.EditMode = true;
        c_.edit->setText(Q(s_.language.Caption("Done")));
        for (QPushButton* button : {c_.selectAll, c_.toArchive, c_.moveToCloud})
            button->setEnabled(true);
        s_.covers.ShowSelection(true, model_.Selected());
        c_.list->ShowSelection(true, model_.Selected());
    }
    FocusCurrentView();
}

void ShelfController::LeaveShelfEditMode()
{
    state_.EditMode = false;
    state_.AllSelected = false;
    c_.edit->setText(Q(s_.language.Caption("Edit")));
    c_.selectAll->setText(Q(s_.language.Caption("SelectAll")));
    for (QPushButton* button : {c_.selectAll, c_.toArchive, c_.moveToCloud})
        button->setEnabled(false);
    model_.SelectAll(false);
    s_.covers.ClearSelectionMarks();
    s_.covers.ShowSelection(false, model_.Selected());
    c_.list->ShowSelection(false, model_.Selected());
}

void ShelfController::ButtonShelfSelectAllClick()
{
    if (Page() == kThumbnailPage || Page() == kListPage)
        SetSelectAll(!state_.AllSelected);
    FocusCurrentView();
}

void ShelfController::SetSelectAll(bool all)
{
    // Queued books are selected too: a move takes the whole shelf.
    state_.AllSelected = all;
    model_.SelectAll(all);
    if (!all)
        s_.covers.ClearSelectionMarks();
    c_.selectAll->setText(Q(s_.language.Caption(all ? "DeSelect" : "SelectAll")));
    s_.covers.ShowSelection(state_.EditMode, model_.Selected());
    c_.list->ShowSelection(state_.EditMode, model_.Selected());
}

void ShelfController::ToggleSelected(std::size_t position)
{
    if (position >= model_.Selected().size())
        return;
    model_.ToggleSelected(position);
    s_.covers.ShowSelection(true, model_.Selected());
    c_.list->ShowSelection(true, model_.Selected());
}

void ShelfController::MoveToCollectionItemClick(const QAction* item)
{
    if (!item || !item->data().isValid())
        return;
    const long long id = item->data().toLongLong();
    const std::string user = UserName();
    if ((Page() == kThumbnailPage || Page() == kListPage) && !state_.ShelfCurrentBookId.empty())
        s_.database.SetBookField(user, "collection_id", state_.ShelfCurrentBookId, id);
    const std::vector<bool>& selected = model_.Selected();
    for (std::size_t i = 0; i < selected.size() && i < model_.BookIds().size(); ++i)
        if (selected[i])
            s_.database.SetBookField(user, "collection_id", model_.BookIds()[i], id);
    if (Page() == kThumbnailPage && model_.ThumbnailMode())
        s_.covers.BuildShelfPages();
    else if (Page() == kListPage && !model_.ThumbnailMode())
        FillShelfList();
    // Books left the collections they were counted in, whether or not a view was built again.
    model_.BooksMoved();
    FocusCurrentView();
    LeaveShelfEditMode();
}

}  // namespace quillby
