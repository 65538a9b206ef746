// The shelf's edit mode: Edit enabled by each build's books, books picked on the covers and in the
// list, Select all, and the move of the picked books to a collection.
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include "app/seams/AppServices.h"
#include "app/shelf/ShelfController.h"
#include "app/shelf/ShelfListView.h"
#include "app/widgets/Text.h"
#include "core/db/LocalDatabase.h"

namespace quillby {

void ShelfController::ShelfRowsLoaded(std::vector<std::string> bookIds)
{
    state_.ShelfBookIds = std::move(bookIds);
    state_.ShelfSelected.assign(state_.ShelfBookIds.size(), false);
    EnableEdit(state_.ShelfBookIds.size());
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
        s_.covers.ShowSelection(true, state_.ShelfSelected);
        c_.list->ShowSelection(true, state_.ShelfSelected);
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
    state_.ShelfSelected.assign(state_.ShelfSelected.size(), false);
    s_.covers.ClearSelectionMarks();
    s_.covers.ShowSelection(false, state_.ShelfSelected);
    c_.list->ShowSelection(false, state_.ShelfSelected);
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
    state_.ShelfSelected.assign(state_.ShelfBookIds.size(), all);
    if (!all)
        s_.covers.ClearSelectionMarks();
    c_.selectAll->setText(Q(s_.language.Caption(all ? "DeSelect" : "SelectAll")));
    s_.covers.ShowSelection(state_.EditMode, state_.ShelfSelected);
    c_.list->ShowSelection(state_.EditMode, state_.ShelfSelected);
}

void ShelfController::ToggleSelected(std::size_t position)
{
    if (position >= state_.ShelfSelected.size())
        return;
    state_.ShelfSelected[position] = !state_.ShelfSelected[position];
    s_.covers.ShowSelection(true, state_.ShelfSelected);
    c_.list->ShowSelection(true, state_.ShelfSelected);
}

void ShelfController::MoveToCollectionItemClick(const QAction* item)
{
    if (!item || !item->data().isValid())
        return;
    const long long id = item->data().toLongLong();
    const std::string user = UserName();
    if ((Page() == kThumbnailPage || Page() == kListPage) && !state_.ShelfCurrentBookId.empty())
        s_.database.SetBookField(user, "collection_id", state_.ShelfCurrentBookId, id);
    for (std::size_t i = 0; i < state_.ShelfSelected.size() && i < state_.ShelfBookIds.size(); ++i) {
        if (!state_.ShelfSelected[i])
            continue;
        state_.ShelfSelected[i] = false;
        s_.database.SetBookField(user, "collection_id", state_.ShelfBookIds[i], id);
    }
    if (Page() == kThumbnailPage && c_.thumbnailMode->isChecked())
        s_.covers.BuildShelfPages();
    else if (Page() == kListPage && c_.listMode->isChecked())
        FillShelfList();
    s_.collections.UpdateShelfCaptions();
    FocusCurrentView();
    LeaveShelfEditMode();
}

}  // namespace quillby
