#include "app/reading/epub/EpubScreen.h"

#include "app/reading/ReadingPorts.h"
#include "core/paths/DataFolders.h"

// A damaged book goes back to the download queue.

namespace quillby {

void EpubScreen::DamagedBook()
{
    // UnpackEpub does nothing while an old container.xml is there: the unpacked files go, so the
    // downloaded container is unpacked afresh, and the book goes back on the download queue.
    // Nothing is deleted unless it lies inside the resource folder, nor through a link.
    DeleteFolderInside(links_->resourceFolder, session_.TempFolder().string());
    const std::string bookId = session_.BookId();
    TakeDown(false);
    links_->requeue.QueueBookAgain(bookId);
}

}  // namespace quillby
