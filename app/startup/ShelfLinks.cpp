/*
 * Forwards the shelf's download calls to the download queue and turns the queue's events into
 * cover and list updates. Every queue call is skipped, or answers false, until JoinDownloads has
 * set the queue. Controller calls are skipped while the shelf screen has none. Shelf pages are
 * built from database rows under the controller's current filter: their ids go to the controller
 * and the rows to the cover shelf.
 */
#include "app/startup/ShelfLinks.h"

#include "app/shelf/ShelfController.h"
#include "app/shelf/ShelfQuery.h"
#include "app/shelf/ShelfScreen.h"
#include "app/shelf/ThumbnailShelf.h"
#include "app/transfers/BookDownloads.h"
#include "app/transfers/DownloadQueue.h"
#include "core/db/LocalDatabase.h"

namespace quillby {

ShelfLinks::ShelfLinks(ShelfScreen& shelf, const LocalDatabase& database) : shelf_(shelf), database_(database)
{ }

// The index is ignored; the queue is keyed by book id alone.
void ShelfLinks::ToggleBookDownload(const std::string& bookId, int)
{
    if (downloads_)
        downloads_->ToggleBookDownload(bookId);
}

bool ShelfLinks::BookFilesPresent(const std::string& bookId)
{
    return downloads_ && downloads_->BookFilesPresent(bookId);
}

bool ShelfLinks::IsQueued(const std::string& bookId)
{
    return downloads_ && downloads_->Queue().Contains(bookId);
}

void ShelfLinks::DownloadFromMenu(const std::string& bookId)
{
    if (downloads_)
        downloads_->Download1Click(bookId);
}

void ShelfLinks::CancelDownload(const std::string& bookId)
{
    if (downloads_)
        downloads_->CancelDownload1Click(bookId);
}

void ShelfLinks::BuildShelfPages()
{
    ShelfController* controller = shelf_.Controller();
    if (!controller)
        return;
    // The ids are copied out before the rows are moved into the cover shelf, so both views get the
    // same rows in the same order.
    std::vector<ShelfRow> rows = LoadShelfRows(database_, controller->CurrentFilter());
    std::vector<std::string> ids;
    ids.reserve(rows.size());
    for (const ShelfRow& row : rows)
        ids.push_back(row.bookId);
    controller->ShelfRowsLoaded(std::move(ids));
    shelf_.CoverShelf().BuildShelfPages(std::move(rows));
}

void ShelfLinks::ResetWheel()
{
    shelf_.CoverShelf().ResetWheel();
}

void ShelfLinks::ShowSelection(bool editMode, const std::vector<bool>& selected)
{
    ThumbnailShelf& covers = shelf_.CoverShelf();
    covers.SetEditMode(editMode);
    // Position i of the flags is the cover index. Covers past the end of the vector keep their
    // marks.
    for (std::size_t i = 0; i < selected.size(); ++i)
        covers.SetSelected(static_cast<int>(i), selected[i]);
}

void ShelfLinks::ShowProgress(const std::string& bookId, int percent)
{
    shelf_.CoverShelf().SetDownloadProgress(bookId, percent);
    // The cover's progress is set even when there is no controller; only the list line needs one.
    if (ShelfController* controller = shelf_.Controller())
        controller->ShowListDownloadProgress(bookId, percent);
}

// The passed date is ignored: ShowQueueChange reads the state back through the controller instead.
void ShelfLinks::ShowCompleted(const std::string& bookId, const std::string&)
{
    ShowQueueChange(bookId);
}

void ShelfLinks::ShowQueueChange(const std::string& bookId)
{
    // The database's download date decides, as a fresh build would: a book queued again after its
    // files went missing fades at once, and a finished one turns opaque.
    ThumbnailShelf& covers = shelf_.CoverShelf();
    if (ShelfController* controller = shelf_.Controller())
        covers.SetBookDownloaded(bookId, controller->ShowDownloadState(bookId));
    if (downloads_)
        covers.SetDownloadQueue(downloads_->Queue().Ids());
}

void ShelfLinks::RefreshShelfOverlays()
{
    shelf_.CoverShelf().RefreshShelfOverlays();
}

void ShelfLinks::ShowOnline(bool online)
{
    shelf_.CoverShelf().SetOnline(online);
}

void DownloadCancel::Cancel(const std::string& bookId)
{
    // Before the queue joins, no download can be running, so there is nothing to cancel.
    if (downloads_)
        downloads_->CancelRunOf(bookId);
}

}  // namespace quillby
