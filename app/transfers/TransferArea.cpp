/*
 * Builds the main window's BookDownloads and CoverFetcher from the program's services; both take
 * the store's Client() and Getter(). It owns the parts the downloads refer to: the free-space
 * probe, the database-backed book rows and the shelf forwarder, which the covers also refer to.
 * parts_ is made in the initialiser and declared before the two workers, so it is built before
 * them and destroyed after them. SetShelf joins the shelf later; until then ShelfForwarding drops
 * every state it receives.
 */
#include "app/transfers/TransferArea.h"

#include "app/seams/FreeDiskSpace.h"
#include "app/transfers/BookDownloads.h"
#include "app/transfers/CoverFetcher.h"
#include "app/transfers/DownloadDisplay.h"
#include "core/db/LocalDatabase.h"
#include "core/paths/DataFolders.h"
#include "core/state/Global.h"
#include "core/state/User.h"
#include "core/ws/DeployedStoreClient.h"

namespace quillby {
namespace {

// Adapts IBookRows to LocalDatabase, whose calls take the column before the book id. The value is
// passed as a DbValue made from its text.
class DatabaseBookRows final : public IBookRows {
public:
    std::string GetBookField(const std::string& userName, const std::string& bookId, const std::string& column) override
    {
        return database_.GetBookField(userName, column, bookId);
    }
    void SetBookField(const std::string& userName, const std::string& bookId, const std::string& column,
                      const std::string& value) override
    {
        database_.SetBookField(userName, column, bookId, DbValue(value));
    }

private:
    LocalDatabase database_;
};

// Passes the states on to the shelf once it has joined; nothing before.
class ShelfForwarding final : public IDownloadDisplay, public ICoverRefresh {
public:
    // Null until SetShelf. Every forward checks it, so states sent earlier are lost, not queued.
    IDownloadDisplay* display = nullptr;
    ICoverRefresh* refresh = nullptr;

    void ShowQueued(const std::string& id) override { Forward(&IDownloadDisplay::ShowQueued, id); }
    void ShowTransferStarted(const std::string& id) override { Forward(&IDownloadDisplay::ShowTransferStarted, id); }
    void ShowProgress(const std::string& id, int percent) override
    {
        if (display)
            display->ShowProgress(id, percent);
    }
    void ShowCompleted(const std::string& id, const std::string& date) override
    {
        if (display)
            display->ShowCompleted(id, date);
    }
    void ShowNotQueued(const std::string& id) override { Forward(&IDownloadDisplay::ShowNotQueued, id); }
    void ShowFailed(const std::string& id) override { Forward(&IDownloadDisplay::ShowFailed, id); }
    void ShowDropped(const std::string& id) override { Forward(&IDownloadDisplay::ShowDropped, id); }
    void RefreshShelfOverlays() override
    {
        if (refresh)
            refresh->RefreshShelfOverlays();
    }

private:
    // Calls the given one-argument display member through a member pointer, and does nothing while
    // no display is set.
    void Forward(void (IDownloadDisplay::*show)(const std::string&), const std::string& id)
    {
        if (display)
            (display->*show)(id);
    }
};

}  // namespace

// Holds what the workers refer to; owned by parts_, which outlives downloads_ and covers_.
struct TransferArea::Parts {
    SystemFreeDiskSpace freeSpace;
    DatabaseBookRows rows;
    ShelfForwarding shelf;
};

TransferArea::TransferArea(Services services, QTimer& downloadTimer, QTimer& thumbnailTimer, QWidget* window)
    : parts_(std::make_unique<Parts>())
{
    TGlobal& global = services.global;
    // `global` is captured by reference and must outlive the area. The user is read at each call,
    // so the workers see whoever is logged in when they ask; with no user, both fields are empty.
    auto account = [&global] {
        return global.CurrentUser ? BookDownloads::Account {global.CurrentUser->Token, global.CurrentUser->UserName}
                                  : BookDownloads::Account {};
    };
    downloads_ = std::make_unique<BookDownloads>(BookDownloads::Services {.pool = services.pool,
                                                                          .store = services.store.Client(),
                                                                          .getter = services.store.Getter(),
                                                                          .freeSpace = parts_->freeSpace,
                                                                          .connectivity = services.connectivity,
                                                                          .messages = services.messages,
                                                                          .display = parts_->shelf,
                                                                          .rows = parts_->rows},
                                                 downloadTimer, GetDataFolder(), GetResourceFolder(), account, window);
    // The dispatcher's query runs on its thread with a connection of its own.
    covers_ = std::make_unique<CoverFetcher>(
        CoverFetcher::Services {.pool = services.pool,
                                .store = services.store.Client(),
                                .getter = services.store.Getter(),
                                .connectivity = services.connectivity,
                                .refresh = parts_->shelf},
        thumbnailTimer, [account] { return account().userName; },
        [](const std::string& userName) { return CoverDispatchOrder(LocalDatabase(), userName); },
        GetThumbnailFolder());
}

TransferArea::~TransferArea() = default;

void TransferArea::RegisterWith(BackgroundWork& work)
{
    downloads_->RegisterWith(work);
    covers_->RegisterWith(work);
}

void TransferArea::SetShelf(IDownloadDisplay& display, ICoverRefresh& refresh)
{
    // Plain pointers are stored; the next state either worker reports reaches the shelf, and
    // nothing earlier is replayed.
    parts_->shelf.display = &display;
    parts_->shelf.refresh = &refresh;
}

}  // namespace quillby
