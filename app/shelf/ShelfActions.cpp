#include "app/shelf/ShelfActions.h"

namespace quillby {

ShelfMenuState MenuStateFor(const std::optional<ShelfMenuBook>& book)
{
    ShelfMenuState state;
    if (!book) {
        state.moveToCollectionEnabled = false;
        return state;
    }
    state.downloadEnabled = true;
    state.redownloadCaption = book->downloadDate != "0";
    state.openEnabled = state.redownloadCaption;
    if (book->queued) {
        state.cancelDownloadEnabled = true;
        state.downloadEnabled = false;
        state.moveToCollectionEnabled = false;
    }
    state.buyShown = book->isSample;
    return state;
}

OpenDecision DecideOpen(const OpenRequest& r)
{
    using Action = OpenDecision::Action;
    OpenDecision d;
    if (r.from == OpenRequest::From::Cover && r.editMode) {
        // A queued book cannot be selected for a move.
        d.action = r.queued ? Action::Nothing : Action::ToggleSelection;
        return d;
    }
    if (r.from == OpenRequest::From::List && r.hasStruct == "1") {
        d.action = Action::ReadyToDownloadMessage;
        return d;
    }
    if (r.downloadDate == "0" || !r.filesPresent) {
        d.action = Action::QueueDownload;
        // Files missing: the book is not downloaded, wherever it was opened from, so the shelf
        // and the queue show it as the database does.
        d.resetDownloadDate = true;
        return d;
    }
    const bool epub = r.fileType == "nvbk";
    d.action = epub ? Action::OpenEpub : Action::OpenPdf;
    d.markSeen = true;
    d.stampLastOpen = epub || r.from != OpenRequest::From::Cover;
    return d;
}

}  // namespace quillby
