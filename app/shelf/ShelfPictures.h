#pragma once

#include <QImage>
#include <QString>

namespace quillby {

// The pictures the thumbnail shelf paints with, read from the program's system folder.
struct ShelfPictures {
    QImage plankLeft;  // ui-44
    QImage plank;  // ui-45, stretched to the row's width
    QImage plankRight;  // ui-46
    QImage download;  // ui-33: not downloaded, not queued
    QImage cancel;  // ui-34: queued, waiting
    QImage select;  // ui-35: selected in edit mode
    QImage newBadge;  // ui-36
    QImage sample;  // ui-37
    QImage update;  // ui-38: a new edition
    QImage cancelNoInternet;  // ui-41: queued while offline
    QImage cancelLoad;  // ui-42: downloading
    QImage defaultCover;  // ui-43
    QImage autoScroll;  // ui-47, the auto-scroll cursor
    QImage openHand;
    QImage closedHand;

    static ShelfPictures Load(const QString& systemFolder);
};

}  // namespace quillby
