#pragma once

#include "app/cloud/CloudArea.h"

class QWidget;

namespace quillby {

class DeployedStoreClient;
class SyncArea;
class TWaiting;

// My Cloud's steps in the program: the store client's deleteFromMyBook, the book folders and
// small covers on disk, the synchronisation without the please-wait form and the offer's dialog
// over `window`.
struct CloudLinkParts {
    const LocalDatabase& database;
    TGlobal& global;
    IMessageBoxes& messages;
    ShelfScreen& shelf;
    IShelfCovers& covers;
    IShelfDownloads& downloads;
    MainWindowState& state;
    CollectionsArea& collections;
    DeployedStoreClient& store;
    TWaiting* waiting;
    SyncArea* const* sync;  // the main window's synchronisation, once attached
    QWidget* window;
};
CloudArea::Services DeployedCloudServices(const CloudLinkParts& parts);

}  // namespace quillby
