#pragma once

#include <optional>
#include <string>

namespace quillby {

// What the shelf's context menu offers for the book it acts on.
struct ShelfMenuState {
    bool openEnabled = false;
    bool downloadEnabled = false;
    bool redownloadCaption = false;  // "Caption_ReDownload" instead of "Caption_Download"
    bool cancelDownloadEnabled = false;
    bool moveToCollectionEnabled = true;
    bool buyShown = false;  // only for samples
};

// The book under the menu: nothing when there is none (a list page without a row under the
// pointer), then every book item is disabled.
struct ShelfMenuBook {
    std::string downloadDate;
    bool queued = false;
    bool isSample = false;
};
ShelfMenuState MenuStateFor(const std::optional<ShelfMenuBook>& book);

// What a click on a cover, a list row or the Open item does with a book.
struct OpenRequest {
    enum class From { Cover, List, OpenItem };
    From from = From::Cover;
    bool editMode = false;  // covers only: a click selects
    bool queued = false;
    std::string downloadDate;
    bool filesPresent = false;
    std::string fileType;
    std::string hasStruct;
};

struct OpenDecision {
    enum class Action {
        Nothing,
        ToggleSelection,
        ReadyToDownloadMessage,  // "Ready to Download"
        QueueDownload,  // or take it off the queue when it was queued
        OpenPdf,
        OpenEpub,
    };
    Action action = Action::Nothing;
    bool resetDownloadDate = false;  // a downloaded book whose files are missing is downloaded again
    bool markSeen = false;  // is_new and has_new_edition := "0"
    bool stampLastOpen = false;  // last_open_date := now (the PDF screen stamps it when it leaves)
};

// Download state first, then the book's files, then its type: every book that is downloaded opens.
OpenDecision DecideOpen(const OpenRequest& request);

}  // namespace quillby
