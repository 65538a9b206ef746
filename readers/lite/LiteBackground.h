#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "core/tasks/TaskPool.h"

namespace quillby::lite {

// The lite reader's work away from its window: the rows it writes when it closes and its page
// reports to the store. Writes run in order on a thread of their own, so the page is always in the
// database before the hand-back that makes the program read it; reports run on another, so a slow
// store never holds a write back. Create, use and destroy on the user-interface thread.
class LiteBackground : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(const CancelToken&)>;

    LiteBackground();
    // Cancels the reports, lets the writes finish and joins both threads.
    ~LiteBackground() override;

    void PostWrite(Job job);
    void PostReport(Job job);

    // Runs the event loop (without user input) until every job ended or `bound` passed; then
    // cancels the reports still running. True when everything had ended in time.
    bool AwaitIdle(std::chrono::milliseconds bound);
    bool Idle() const;

signals:
    void JobEnded();

private:
    struct Posted {
        std::shared_ptr<TaskHandle> handle = std::make_shared<TaskHandle>();
        std::atomic<bool> ended {false};  // set before JobEnded is posted
        bool report = false;
    };
    void Post(TaskPool& pool, Job job, bool report);

    std::vector<std::shared_ptr<Posted>> posted_;
    std::unique_ptr<TaskPool> writes_ = std::make_unique<TaskPool>(1);
    std::unique_ptr<TaskPool> reportPool_ = std::make_unique<TaskPool>(1);
};

}  // namespace quillby::lite
