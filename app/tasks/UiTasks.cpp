#include "app/tasks/UiTasks.h"

#include <QPointer>
#include <algorithm>
#include <mutex>
#include <vector>

#include "app/tasks/BackgroundWork.h"
#include "app/tasks/HandOver.h"

namespace quillby {

struct UiTasks::Shared {
    std::mutex mutex;
    // Where hand-overs are posted; null once the UiTasks is being destroyed.
    UiTasks* owner = nullptr;
    std::vector<std::shared_ptr<TaskHandle>> running;

    std::vector<std::shared_ptr<TaskHandle>> Running()
    {
        std::lock_guard lock(mutex);
        return running;
    }
};

namespace {

// Keeps a task among the running ones until the last copy of it is gone: the hand-over ran, or
// was dropped (cancelled, receiver gone, UiTasks gone, work failed).
class RunningTicket {
public:
    RunningTicket(std::shared_ptr<UiTasks::Shared> shared, std::shared_ptr<TaskHandle> handle)
        : shared_(std::move(shared)), handle_(std::move(handle))
    {
        std::lock_guard lock(shared_->mutex);
        shared_->running.push_back(handle_);
    }
    ~RunningTicket()
    {
        std::lock_guard lock(shared_->mutex);
        auto& running = shared_->running;
        running.erase(std::find(running.begin(), running.end(), handle_));
    }
    RunningTicket(const RunningTicket&) = delete;
    RunningTicket& operator=(const RunningTicket&) = delete;

    const TaskHandle& Handle() const { return *handle_; }

private:
    std::shared_ptr<UiTasks::Shared> shared_;
    std::shared_ptr<TaskHandle> handle_;
};

}  // namespace

UiTasks::UiTasks(TaskPool& pool, QObject* parent) : QObject(parent), pool_(pool), shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
}

UiTasks::~UiTasks()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->owner = nullptr;
    }
    const auto running = shared_->Running();
    for (const auto& handle : running)
        handle->Cancel();
    // Cancelled work returns within a fraction of a second; what it uses must outlive it.
    for (const auto& handle : running)
        handle->Wait();
}

void UiTasks::RegisterWith(BackgroundWork& work, const std::string& name)
{
    std::weak_ptr<Shared> shared = shared_;
    work.Register({name,
                   [shared] {
                       if (auto alive = shared.lock()) {
                           for (const auto& handle : alive->Running())
                               handle->Cancel();
                       }
                   },
                   [shared] {
                       auto alive = shared.lock();
                       return !alive || alive->Running().empty();
                   }});
}

bool UiTasks::Idle() const
{
    return shared_->Running().empty();
}

std::shared_ptr<TaskHandle> UiTasks::Start(QObject* receiver, std::function<Delivery(const CancelToken&)> work)
{
    auto handle = std::make_shared<TaskHandle>();
    auto ticket = std::make_shared<RunningTicket>(shared_, handle);
    pool_.Submit(handle,
                 [shared = shared_, ticket = std::move(ticket), target = QPointer<QObject>(receiver),
                  work = std::move(work)](const CancelToken& token) mutable {
                     // Released after the lock below: the ticket's end takes the same lock.
                     const std::shared_ptr<RunningTicket> keep = std::move(ticket);
                     Delivery delivery;
                     if (!token.IsCancelled())
                         delivery = work(token);
                     std::lock_guard lock(shared->mutex);
                     if (!delivery || token.IsCancelled() || shared->owner == nullptr)
                         return;
                     HandOver(shared->owner, [keep, target, delivery = std::move(delivery)] {
                         if (target && !keep->Handle().IsCancelled())
                             delivery();
                     });
                 });
    return handle;
}

}  // namespace quillby
