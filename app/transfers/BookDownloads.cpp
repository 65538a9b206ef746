#include "app/transfers/BookDownloads.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "app/seams/Connectivity.h"
#include "app/seams/FreeDiskSpace.h"
#include "app/seams/MessageBoxes.h"
#include "app/tasks/HandOver.h"
#include "app/transfers/DownloadDisplay.h"
#include "app/transfers/DownloadPlan.h"
#include "app/widgets/Text.h"
#include "core/paths/DataFolders.h"
#include "core/tasks/TaskPool.h"

namespace quillby {

// The transferring thread reports every few kilobytes; the shelf needs no more than ~20 pictures
// a second, and a report must never wait for the user-interface thread.
struct BookDownloads::ProgressGate {
    std::atomic<long long> lastPostMs {-1000};
    static long long NowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    bool MayPost(int percent)
    {
        const long long now = NowMs();
        long long last = lastPostMs.load();
        if (percent < 100 && now - last < 50)
            return false;
        return lastPostMs.compare_exchange_strong(last, now) || percent >= 100;
    }
};

BookDownloads::BookDownloads(Services services, QTimer& timer, std::string dataFolder, std::string resourceFolder,
                             std::function<Account()> account, QWidget* messageOwner, QObject* parent)
    : QObject(parent), services_(services), timer_(timer), dataFolder_(std::move(dataFolder)),
      resourceFolder_(std::move(resourceFolder)), account_(std::move(account)), messageOwner_(messageOwner),
      tasks_(services.pool, this)
{
    timer_.stop();
    connect(&timer_, &QTimer::timeout, this, &BookDownloads::TimerDownloadBookTimer);
}

BookDownloads::~BookDownloads()
{
    // The run uses this object's services; it must have returned before they go.
    if (run_) {
        run_->Cancel();
        run_->Wait();
    }
}

void BookDownloads::RegisterWith(BackgroundWork& work)
{
    tasks_.RegisterWith(work, "book download");
}

std::string BookDownloads::BookFolder(const std::string& userName, const std::string& bookId) const
{
    return resourceFolder_ + userName + "/" + bookId;
}

bool BookDownloads::RunActive() const
{
    return run_ && !run_->Finished();
}

void BookDownloads::ArmTimer()
{
    if (stopped_ || heldByLowSpace_ || queue_.Empty() || timer_.isActive())
        return;
    timer_.start();
    // The next run starts as soon as the event loop is free, not a whole tick later; the timer
    // keeps ticking only while the queue waits (offline, a broken-off run still returning). A
    // stop in between stops the timer, and this tick then does nothing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (timer_.isActive())
                TimerDownloadBookTimer();
        },
        Qt::QueuedConnection);
}

void BookDownloads::ShelfSetUp()
{
    useSparePath_ = false;
    heldByLowSpace_ = false;
    stopped_ = false;
    ArmTimer();
}

void BookDownloads::ToggleBookDownload(const std::string& bookId)
{
    if (!queue_.Contains(bookId)) {
        queue_.Append(bookId);
        services_.display.ShowQueued(bookId);
        ArmTimer();
        return;
    }
    CancelDownload1Click(bookId);
}

void BookDownloads::Download1Click(const std::string& bookId)
{
    if (queue_.Contains(bookId))
        return;  // the menu offers Download only for a book that is not queued
    queue_.Append(bookId);
    const std::string userName = account_().userName;
    const std::string date = services_.rows.GetBookField(userName, bookId, "download_date");
    if (!date.empty() && date != "0") {
        // A re-download starts from nothing.
        DeleteBookFolder(userName, bookId);
        services_.rows.SetBookField(userName, bookId, "download_date", "0");
    }
    services_.display.ShowQueued(bookId);
    ArmTimer();
}

void BookDownloads::CancelDownload1Click(const std::string& bookId)
{
    if (!queue_.Contains(bookId))
        return;
    if (queue_.IsHead(bookId))
        BreakOffRun();
    queue_.Remove(bookId);
    services_.display.ShowNotQueued(bookId);
    ArmTimer();
}

bool BookDownloads::BookFilesPresent(const std::string& bookId)
{
    const std::string userName = account_().userName;
    IBookRows& rows = services_.rows;
    return quillby::BookFilesPresent(
        rows.GetBookField(userName, bookId, "page_count"), rows.GetBookField(userName, bookId, "pack_size"),
        rows.GetBookField(userName, bookId, "file_type"), BookFolder(userName, bookId), bookId);
}

void BookDownloads::BreakOffRun()
{
    // Only this run's own token: a cover dispatch starting meanwhile cannot clear it.
    progressBookId_.clear();
    if (run_)
        run_->Cancel();
}

void BookDownloads::StopForClose()
{
    timer_.stop();
    stopped_ = true;
    queue_.Clear();
    BreakOffRun();
}

void BookDownloads::StopForLogout()
{
    timer_.stop();
    stopped_ = true;
    BreakOffRun();
}

void BookDownloads::ConnectionDropped()
{
    if (RunActive())
        BreakOffRun();
    ArmTimer();
}

void BookDownloads::CancelRunOf(const std::string& bookId)
{
    if (RunActive() && IndexOfText(bookId, {runBookId_}) == 0)
        BreakOffRun();
    ArmTimer();
}

void BookDownloads::TimerDownloadBookTimer()
{
    const std::int64_t freeBytes = services_.freeSpace.FreeBytes(dataFolder_);
    if (freeBytes >= 0 && freeBytes < kMinimumFreeBytes) {
        timer_.stop();
        heldByLowSpace_ = true;
        services_.messages.Information(messageOwner_, Q(download_text::kLowFreeSpace));
        return;
    }
    if (RunActive())
        return;
    // A broken-off run has returned: its result was dropped, so it is let go here.
    run_.reset();
    if (queue_.Empty()) {
        timer_.stop();
        return;
    }
    if (!services_.connectivity.IsConnected())
        return;  // the queue waits for the connection
    StartRun();
}

void BookDownloads::StartRun()
{
    timer_.stop();
    const Account account = account_();
    DownloadRunInput input;
    input.bookId = *queue_.Head();
    input.token = account.token;
    input.userName = account.userName;
    input.bookFolder = BookFolder(account.userName, input.bookId);
    input.useSparePath = useSparePath_;
    input.stallLimitMs = stallLimitMs_;
    input.deadlineMs = deadlineMs_;
    runBookId_ = input.bookId;
    progressBookId_ = input.bookId;

    auto gate = std::make_shared<ProgressGate>();
    QPointer<BookDownloads> self(this);
    DownloadRunHooks hooks;
    const std::string bookId = input.bookId;
    hooks.transferStarted = [self, bookId] {
        HandOver(self, [self, bookId] {
            if (self)
                self->services_.display.ShowTransferStarted(bookId);
        });
    };
    hooks.progress = [self, bookId, gate](int percent) {
        if (!gate->MayPost(percent))
            return;
        HandOver(self, [self, bookId, percent] {
            if (self)
                self->ReportProgress(bookId, percent);
        });
    };
    hooks.stampNow = stamp_;

    StoreClient& store = services_.store;
    IHttpGetter& getter = services_.getter;
    IBookRows& rows = services_.rows;
    run_ = tasks_.Run(
        this,
        [input, &store, &getter, &rows, hooks](const CancelToken& cancel) {
            return RunBookDownload(input, store, getter, rows, cancel, hooks);
        },
        [this, bookId](DownloadRunOutcome outcome) { RunFinished(bookId, outcome); });
}

void BookDownloads::ReportProgress(const std::string& bookId, int percent)
{
    // Reports still queued when their run ended or was broken off are stale.
    if (bookId == progressBookId_)
        services_.display.ShowProgress(bookId, percent);
}

void BookDownloads::RunFinished(const std::string& bookId, const DownloadRunOutcome& outcome)
{
    using Kind = DownloadRunOutcome::Kind;
    run_.reset();
    // The run's reports were posted before its end, so they have been shown by now.
    progressBookId_.clear();
    const auto message = [this](const std::string& text) { services_.messages.Information(messageOwner_, Q(text)); };
    switch (outcome.kind) {
    case Kind::Completed:
        queue_.Remove(bookId);
        services_.display.ShowCompleted(bookId, outcome.downloadDate);
        break;
    case Kind::SwitchToSpare:
        useSparePath_ = true;
        services_.display.ShowFailed(bookId);
        break;
    case Kind::Dropped:
        if (!outcome.message.empty())
            message(outcome.message);
        queue_.Remove(bookId);
        services_.display.ShowDropped(bookId);
        break;
    case Kind::OtherType:
        message(outcome.message);
        queue_.Remove(bookId);
        services_.display.ShowNotQueued(bookId);
        break;
    case Kind::Cancelled:
        break;
    }
    ArmTimer();
}

}  // namespace quillby
