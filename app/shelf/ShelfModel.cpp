/*
 * Holds the shelf's display state and announces every change through the single `changed` signal,
 * so listeners read again whatever they need. The page, view, filter and readiness setters emit
 * only when the value differs. ShowBooks, SelectAll and Clear emit on every call, and
 * ToggleSelected emits whenever its position is in range. The picks are rebuilt whenever the book
 * list changes, so they stay as long as BookIds.
 */
#include "app/shelf/ShelfModel.h"

#include <utility>

#include "core/text/BookSearch.h"

namespace quillby {

void ShelfModel::SetPage(int page)
{
    if (page == page_)
        return;
    page_ = page;
    emit changed();
}

void ShelfModel::SetThumbnailMode(bool on)
{
    if (on == thumbnailMode_)
        return;
    thumbnailMode_ = on;
    emit changed();
}

void ShelfModel::SetCollectionFilter(std::optional<long long> collectionId)
{
    if (collectionId == collectionFilter_)
        return;
    collectionFilter_ = collectionId;
    emit changed();
}

void ShelfModel::ShowBooks(std::vector<std::string> bookIds, std::string searchBoxText)
{
    bookIds_ = std::move(bookIds);
    // Earlier picks are dropped because positions now refer to the new list.
    selected_.assign(bookIds_.size(), false);
    searching_ = IsSearch(searchBoxText);
    emit changed();
}

void ShelfModel::SelectAll(bool all)
{
    selected_.assign(bookIds_.size(), all);
    emit changed();
}

void ShelfModel::ToggleSelected(std::size_t position)
{
    // A position past the end is ignored, with no signal.
    if (position >= selected_.size())
        return;
    selected_[position] = !selected_[position];
    emit changed();
}

void ShelfModel::SetReady(bool ready)
{
    if (ready == ready_)
        return;
    ready_ = ready;
    emit changed();
}

// Page and view mode outlast a sign-out; only the user's books, picks, filter, search and
// readiness go.
void ShelfModel::Clear()
{
    bookIds_.clear();
    selected_.clear();
    collectionFilter_.reset();
    searching_ = false;
    ready_ = false;
    emit changed();
}

}  // namespace quillby
