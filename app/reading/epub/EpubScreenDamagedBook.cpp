#include "app/reading/epub/EpubScreen.h"

#include <filesystem>
#include <system_error>

#include "app/reading/ReadingPorts.h"

// A damaged book goes back to the download queue.

namespace quillby {

void EpubScreen::DamagedBook()
{
    // UnpackEpub does nothing while an old container.xml is there: the unpacked files go, so the
    // downloaded container is unpacked afresh, and the book goes back on the download queue.
    std::error_code error;
    std::filesystem::path resources = std::filesystem::weakly_canonical(links_->resourceFolder, error);
    if (!resources.has_filename())
        resources = resources.parent_path();
    std::error_code tempError;
    const std::filesystem::path temp = std::filesystem::weakly_canonical(session_.TempFolder(), tempError);
    const auto relative = temp.lexically_relative(resources);
    // Nothing is deleted unless it lies inside the resource folder.
    if (!error && !tempError && !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".")
        std::filesystem::remove_all(temp, error);
    const std::string bookId = session_.BookId();
    TakeDown(false);
    links_->requeue.QueueBookAgain(bookId);
}

}  // namespace quillby
