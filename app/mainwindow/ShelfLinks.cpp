/*
 * Forwards ShelfLinks' download ports to BookDownloads and rebuilds the cover shelf's pages from
 * the local database. The page rebuild also refills the shelf controller's id list and selection
 * marks, so that all three follow the same rows.
 */
#include "app/mainwindow/ShelfLinks.h"

#include "app/shelf/ShelfController.h"
#include "app/shelf/ShelfQuery.h"
#include "app/shelf/ShelfScreen.h"
#include "app/shelf/ThumbnailShelf.h"
#include "app/transfers/BookDownloads.h"

namespace quillby {

ShelfLinks::ShelfLinks(ShelfScreen& shelf, BookDownloads& downloads, std::string databasePath)
    : shelf_(shelf), downloads_(downloads), database_(std::move(databasePath))
{ }

// The index argument is ignored; only the book id decides which download is toggled.
void ShelfLinks::ToggleBookDownload(const std::string& bookId, int)
{
    downloads_.ToggleBookDownload(bookId);
}

bool ShelfLinks::BookFilesPresent(const std::string& bookId)
{
    return downloads_.BookFilesPresent(bookId);
}

bool ShelfLinks::IsQueued(const std::string& bookId)
{
    // A book counts as queued while its id is in the download queue, whether or not its files are
    // on disk.
    return downloads_.Queue().Contains(bookId);
}

void ShelfLinks::DownloadFromMenu(const std::string& bookId)
{
    downloads_.Download1Click(bookId);
}

void ShelfLinks::CancelDownload(const std::string& bookId)
{
    downloads_.CancelDownload1Click(bookId);
}

// Without a controller nothing changes. Otherwise the rows for the current filter are loaded, and
// the id list and selection marks are rebuilt in row order, so index i names the same book in
// each. For example, 3 rows give 3 ids and 3 unselected marks.
void ShelfLinks::BuildShelfPages()
{
    ShelfController* controller = shelf_.Controller();
    if (!controller)
        return;
    std::vector<ShelfRow> rows = LoadShelfRows(database_, controller->CurrentFilter());
    ShelfState& state = controller->State();
    state.ShelfBookIds.clear();
    for (const ShelfRow& row : rows)
        state.ShelfBookIds.push_back(row.bookId);
    state.ShelfSelected.assign(rows.size(), false);
    // The rows are moved only after their ids have been copied out.
    shelf_.CoverShelf().BuildShelfPages(std::move(rows));
}

}  // namespace quillby
