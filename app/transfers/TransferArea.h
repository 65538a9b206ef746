#pragma once

#include <memory>

class QTimer;
class QWidget;

namespace quillby {

class BackgroundWork;
class BookDownloads;
class CoverFetcher;
class DeployedStoreClient;
class IConnectivity;
class ICoverRefresh;
class IDownloadDisplay;
class IMessageBoxes;
class TaskPool;
class TGlobal;

// The main window's transfers over the program's pool and store client: book downloads on
// TimerDownloadBook and the cover fetch on TimerGetThumbnail, with the local database's mybooks
// rows and the data folder's free space. Until the shelf joins, its display and refresh do nothing.
class TransferArea {
public:
    struct Services {
        TaskPool& pool;
        DeployedStoreClient& store;
        TGlobal& global;
        IConnectivity& connectivity;
        IMessageBoxes& messages;
    };

    TransferArea(Services services, QTimer& downloadTimer, QTimer& thumbnailTimer, QWidget* window);
    ~TransferArea();

    void RegisterWith(BackgroundWork& work);
    // The shelf's side, made after this area; both must outlive this object.
    void SetShelf(IDownloadDisplay& display, ICoverRefresh& refresh);

    BookDownloads& Downloads() { return *downloads_; }
    CoverFetcher& Covers() { return *covers_; }

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<BookDownloads> downloads_;
    std::unique_ptr<CoverFetcher> covers_;
};

}  // namespace quillby
