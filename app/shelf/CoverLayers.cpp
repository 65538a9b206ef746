/*
 * Turns a shelf row's "0"/"1" text fields and its queue place into a cover's overlays; badge,
 * sample and selection are set for every book.
 */
#include "app/shelf/CoverLayers.h"

namespace quillby {

CoverLayers CoverLayersFor(const ShelfRow& book, int queueIndex, bool online, bool editMode, bool selected)
{
    CoverLayers layers;
    if (book.isNew == "1")
        layers.badge = CoverBadge::New;
    else if (book.hasNewEdition == "1")
        layers.badge = CoverBadge::Update;
    layers.sample = book.isSample == "1";
    layers.selected = editMode && selected;
    // A download date other than "0" means downloaded: no fading and no progress. Example:
    // queueIndex 2 online gives Waiting; the same book offline gives Offline.
    if (book.downloadDate != "0")
        return layers;
    layers.faded = true;
    if (queueIndex < 0) {
        layers.state = CoverDownloadState::NotQueued;
        return layers;
    }
    layers.progressShown = true;
    if (!online)
        layers.state = CoverDownloadState::Offline;
    else
        layers.state = queueIndex == 0 ? CoverDownloadState::Downloading : CoverDownloadState::Waiting;
    return layers;
}

}  // namespace quillby
