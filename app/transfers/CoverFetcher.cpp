#include "app/transfers/CoverFetcher.h"

#include <QPointer>
#include <QTimer>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "app/seams/Connectivity.h"
#include "app/tasks/HandOver.h"
#include "core/db/LocalDatabase.h"
#include "core/paths/DataFolders.h"
#include "core/tasks/TaskPool.h"
#include "core/ws/CancelToken.h"
#include "core/ws/HttpGet.h"
#include "core/ws/StoreClient.h"

namespace quillby {

std::vector<std::string> CoverDispatchOrder(const LocalDatabase& database, const std::string& userName)
{
    std::vector<std::string> ids;
    SqliteConnection connection = database.Open();
    for (const DbRow& row :
         connection.Query("SELECT book_id FROM mybooks WHERE user_name = ? ORDER BY last_open_date DESC", {userName}))
        ids.push_back(row.at(0));
    return ids;
}

// One dispatch as its pool threads share it.
struct CoverFetcher::Dispatch {
    Dispatch(TaskPool& pool, StoreClient& store, IHttpGetter& getter, std::function<std::vector<std::string>()> bookIds,
             std::string smallFolder)
        : pool(pool), store(store), getter(getter), bookIds(std::move(bookIds)), smallFolder(std::move(smallFolder))
    { }

    TaskPool& pool;
    StoreClient& store;
    IHttpGetter& getter;
    std::function<std::vector<std::string>()> bookIds;
    std::string smallFolder;
    std::function<void()> refresh;  // queues RefreshShelfOverlays to the user-interface thread

    std::mutex mutex;
    std::condition_variable slotFreed;
    bool busy[kSlots] = {};
    bool roundDone = false;
};

CoverFetcher::CoverFetcher(Services services, QTimer& timer, std::function<std::string()> userName, BookIds bookIds,
                           std::string thumbnailFolder, QObject* parent)
    : QObject(parent), services_(services), timer_(timer), userName_(std::move(userName)), bookIds_(std::move(bookIds)),
      thumbnailFolder_(std::move(thumbnailFolder)), tasks_(services.pool, this)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CoverFetcher::TimerGetThumbnailTimer);
}

CoverFetcher::~CoverFetcher()
{
    // The slots use this object's services; the dispatcher returns only after its slots did.
    if (dispatcher_) {
        dispatcher_->Cancel();
        dispatcher_->Wait();
    }
}

void CoverFetcher::RegisterWith(BackgroundWork& work)
{
    tasks_.RegisterWith(work, "cover fetch");
}

bool CoverFetcher::Dispatching() const
{
    return dispatcher_ && !dispatcher_->Finished();
}

void CoverFetcher::SynchronisationDone()
{
    timer_.start();
}

void CoverFetcher::Stop()
{
    timer_.stop();
    if (dispatcher_)
        dispatcher_->Cancel();
}

void CoverFetcher::TimerGetThumbnailTimer()
{
    timer_.stop();
    // One dispatch at a time: a synchronisation that comes meanwhile fetches nothing more.
    if (Dispatching() || !services_.connectivity.IsConnected())
        return;
    QPointer<CoverFetcher> self(this);
    ICoverRefresh& refresh = services_.refresh;
    auto dispatch = std::make_shared<Dispatch>(
        services_.pool, services_.store, services_.getter, [ids = bookIds_, name = userName_()] { return ids(name); },
        thumbnailFolder_ + "small/");
    dispatch->refresh = [self, &refresh] {
        HandOver(self, [self, &refresh] {
            if (self)
                refresh.RefreshShelfOverlays();
        });
    };
    dispatcher_ = tasks_.Run(
        this,
        [dispatch](const CancelToken& cancel) {
            RunDispatch(dispatch, cancel);
            return true;
        },
        [this](bool) {
            services_.refresh.RefreshShelfOverlays();
            emit DispatchEnded();
        });
}

void CoverFetcher::RunDispatch(const std::shared_ptr<Dispatch>& dispatch, const CancelToken& cancel)
{
    std::error_code error;
    std::filesystem::create_directories(dispatch->smallFolder, error);
    const std::vector<std::string> ids = dispatch->bookIds();
    std::vector<std::shared_ptr<TaskHandle>> workers;
    int offered = 0;
    for (const std::string& id : ids) {
        if (cancel.IsCancelled())
            break;
        const std::string name = id + ".jpg";
        if (!IsValidBookId(id) || FileEntryExists(dispatch->smallFolder + name, name))
            continue;  // on disk already: never fetched again
        int slot = 0;
        {
            std::unique_lock lock(dispatch->mutex);
            // Woken by a slot's end; the bounded wait only re-reads the cancel flag, for a pool
            // that stops and drops slots that never started (and so never wake it).
            while (!dispatch->slotFreed.wait_for(lock, std::chrono::milliseconds(200), [&] {
                if (cancel.IsCancelled())
                    return true;
                for (slot = 0; slot < kSlots; ++slot)
                    if (!dispatch->busy[slot])
                        return true;
                return false;
            })) { }
            if (cancel.IsCancelled())
                break;
            dispatch->busy[slot] = true;
            if (++offered >= kSlots)
                dispatch->roundDone = true;
        }
        auto worker = dispatch->pool.Submit([dispatch, &cancel, id, slot](const CancelToken& own) {
            const std::string path = dispatch->smallFolder + id + ".jpg";
            const std::string link = dispatch->store.WsGetBookThumbnailLink("small", id, &cancel);
            bool saved = false;
            if (!link.empty() && !cancel.IsCancelled() && !own.IsCancelled()) {
                GetRequest request;
                request.url = link;
                request.cancel = &cancel;
                // Saved only on status 200 with the whole body, through a temporary and a rename.
                saved = dispatch->getter.GetToFile(request, path).Ok();
            }
            bool refresh = false;
            {
                std::lock_guard lock(dispatch->mutex);
                dispatch->busy[slot] = false;
                // The first slot shows covers as they come once every slot had its first book.
                refresh = saved && slot == 0 && dispatch->roundDone && !cancel.IsCancelled();
            }
            dispatch->slotFreed.notify_all();
            if (refresh)
                dispatch->refresh();
        });
        if (worker->Finished() && worker->IsCancelled()) {
            // Dropped by a stopping pool before it started: its slot is free again.
            std::lock_guard lock(dispatch->mutex);
            dispatch->busy[slot] = false;
        }
        workers.push_back(std::move(worker));
    }
    // The slots use the dispatch's token and state: wait for every one, even after a break-off
    // (their transfers end within half a second then).
    for (const auto& worker : workers)
        worker->Wait();
}

}  // namespace quillby
