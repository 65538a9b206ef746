#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tasks/UiTasks.h"

class QTimer;

namespace quillby {

class BackgroundWork;
class IConnectivity;
class IHttpGetter;
class LocalDatabase;
class StoreClient;
class TaskHandle;
class TaskPool;

// The shelf's side of the cover fetch: redraw the covers, loading files that have appeared.
// Called on the user-interface thread.
class ICoverRefresh {
public:
    virtual ~ICoverRefresh() = default;
    virtual void RefreshShelfOverlays() = 0;
};

// The signed-in user's book ids, latest opened first, archived books included.
std::vector<std::string> CoverDispatchOrder(const LocalDatabase& database, const std::string& userName);

// Fetches the small covers that are not on disk after each synchronisation: a one-shot timer
// starts a dispatcher on the pool, which hands the user's books to at most ten slots at once and
// waits on their completion (the pool has a thread for the dispatcher and each slot). Create, use
// and destroy on the user-interface thread.
class CoverFetcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlots = 10;

    struct Services {
        TaskPool& pool;
        StoreClient& store;  // getBookThumbnailLink goes to the store's plain-http address
        IHttpGetter& getter;
        IConnectivity& connectivity;
        ICoverRefresh& refresh;
    };

    using BookIds = std::function<std::vector<std::string>(const std::string& userName)>;
    // `timer` is the main window's TimerGetThumbnail (1000 ms, one-shot); `userName` is read when
    // a dispatch starts, `bookIds` runs on the dispatcher's thread with that name;
    // `thumbnailFolder` ends in '/'.
    CoverFetcher(Services services, QTimer& timer, std::function<std::string()> userName, BookIds bookIds,
                 std::string thumbnailFolder, QObject* parent = nullptr);
    ~CoverFetcher() override;

    // The close and the logout break the fetch off through this.
    void RegisterWith(BackgroundWork& work);

    // After a synchronisation: the timer fires once a second later.
    void SynchronisationDone();
    void TimerGetThumbnailTimer();
    // Breaks the dispatch off: no more books are handed out, transfers end, no final refresh.
    void Stop();
    bool Dispatching() const;

signals:
    // A dispatch ended (after its final refresh, when it had one); tests wait on it.
    void DispatchEnded();

private:
    struct Dispatch;
    static void RunDispatch(const std::shared_ptr<Dispatch>& dispatch, const CancelToken& cancel);

    Services services_;
    QTimer& timer_;
    std::function<std::string()> userName_;
    BookIds bookIds_;
    std::string thumbnailFolder_;
    UiTasks tasks_;
    std::shared_ptr<TaskHandle> dispatcher_;
};

}  // namespace quillby
