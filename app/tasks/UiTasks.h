#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "core/tasks/TaskPool.h"

namespace quillby {

class BackgroundWork;

// Runs an area's background work on the task pool and hands each result to the user-interface
// thread by a queued call. A result is dropped when its task was cancelled or its receiver is
// gone. Create, use and destroy on the user-interface thread.
//
// A task counts as running from Run until its result was handed over or dropped; the close and
// the logout see the running tasks through BackgroundWork and wait for them by running the event
// loop. Destroying a UiTasks cancels its tasks and waits for their work to return, because the
// work may use what its starter owns.
class UiTasks : public QObject {
    Q_OBJECT
public:
    explicit UiTasks(TaskPool& pool, QObject* parent = nullptr);
    ~UiTasks() override;

    // Adds this area's tasks to `work` as one item: breaking off cancels every running task's
    // token, and it is finished when no task runs. The item stays valid after this object is gone.
    void RegisterWith(BackgroundWork& work, const std::string& name);

    // Runs `work` on the pool; `done(result)` runs later on the user-interface thread unless the
    // task was cancelled or `receiver` was destroyed.
    template <typename Work, typename Done>
    std::shared_ptr<TaskHandle> Run(QObject* receiver, Work work, Done done)
    {
        using Result = std::invoke_result_t<Work&, const CancelToken&>;
        return Start(receiver, [work = std::move(work), done = std::move(done)](const CancelToken& token) mutable {
            auto result = std::make_shared<Result>(work(token));
            return Delivery([done, result] { done(std::move(*result)); });
        });
    }

    bool Idle() const;  // no task running or waiting for its hand-over

    struct Shared;

private:
    using Delivery = std::function<void()>;  // runs on the user-interface thread
    std::shared_ptr<TaskHandle> Start(QObject* receiver, std::function<Delivery(const CancelToken&)> work);

    TaskPool& pool_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace quillby
