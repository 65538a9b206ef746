#pragma once

#include "app/shelf/ShelfQuery.h"

namespace quillby {

enum class CoverBadge { None, New, Update };

// The picture at the bottom left of a cover whose book is not downloaded.
enum class CoverDownloadState {
    Downloaded,  // no picture, the cover opaque
    NotQueued,  // ui-33: a click downloads
    Waiting,  // ui-34: queued behind another book
    Downloading,  // ui-42: the head of the queue while online
    Offline,  // ui-41: queued while offline
};

// What a cover shows over its picture.
struct CoverLayers {
    bool faded = false;  // drawn at alpha 80 over grey: the book is not downloaded
    CoverBadge badge = CoverBadge::None;
    bool sample = false;
    bool selected = false;
    CoverDownloadState state = CoverDownloadState::Downloaded;
    bool progressShown = false;

    friend bool operator==(const CoverLayers&, const CoverLayers&) = default;
};

// queueIndex: the book's place in the download queue (0 = its head), -1 when not queued.
// "new" wins over "update"; the selection shows only in edit mode.
CoverLayers CoverLayersFor(const ShelfRow& book, int queueIndex, bool online, bool editMode, bool selected);

}  // namespace quillby
