#include "readers/lite/LiteBackground.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>

namespace quillby::lite {

LiteBackground::LiteBackground() = default;

LiteBackground::~LiteBackground()
{
    for (const auto& posted : posted_)
        if (posted->report)
            posted->handle->Cancel();
    // A write not yet started would be dropped by its pool's end: the page must reach the database.
    for (const auto& posted : posted_)
        if (!posted->report)
            posted->handle->Wait();
    reportPool_.reset();
    writes_.reset();
}

void LiteBackground::PostWrite(Job job)
{
    Post(*writes_, std::move(job), false);
}

void LiteBackground::PostReport(Job job)
{
    Post(*reportPool_, std::move(job), true);
}

void LiteBackground::Post(TaskPool& pool, Job job, bool report)
{
    std::erase_if(posted_, [](const auto& posted) { return posted->ended.load(); });
    auto posted = std::make_shared<Posted>();
    posted->report = report;
    posted_.push_back(posted);
    pool.Submit(posted->handle, [this, posted, job = std::move(job)](const CancelToken& cancel) {
        try {
            job(cancel);
        } catch (...) {
            // Nothing of the reader's work may end the program it runs in.
        }
        posted->ended = true;
        // The pools are joined before this object goes, so it is still there.
        QMetaObject::invokeMethod(this, &LiteBackground::JobEnded, Qt::QueuedConnection);
    });
}

bool LiteBackground::Idle() const
{
    return std::all_of(posted_.begin(), posted_.end(), [](const auto& posted) { return posted->ended.load(); });
}

bool LiteBackground::AwaitIdle(std::chrono::milliseconds bound)
{
    if (!Idle()) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &LiteBackground::JobEnded, &loop, [this, &loop] {
            if (Idle())
                loop.quit();
        });
        limit.start(bound);
        // A job may have ended between the check above and the connections.
        if (!Idle())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const bool idle = Idle();
    for (const auto& posted : posted_)
        if (posted->report && !posted->ended)
            posted->handle->Cancel();
    return idle;
}

}  // namespace quillby::lite
