#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/tasks/UiTasks.h"
#include "app/transfers/DownloadQueue.h"
#include "app/transfers/DownloadRun.h"

class QTimer;
class QWidget;

namespace quillby {

class BackgroundWork;
class IConnectivity;
class IDownloadDisplay;
class IFreeDiskSpace;
class IHttpGetter;
class IMessageBoxes;
class StoreClient;
class TaskPool;
class TaskHandle;

// The book downloads of the main window: the queue, the timer that starts one run at a time on
// the task pool, and the ways a run is broken off. Create, use and destroy on the user-interface
// thread; the runs themselves are RunBookDownload on the pool.
class BookDownloads : public QObject {
    Q_OBJECT
public:
    struct Services {
        TaskPool& pool;
        StoreClient& store;
        IHttpGetter& getter;
        IFreeDiskSpace& freeSpace;
        IConnectivity& connectivity;
        IMessageBoxes& messages;
        IDownloadDisplay& display;
        IBookRows& rows;
    };
    // Who is signed in, read when a run starts.
    struct Account {
        std::string token;
        std::string userName;
    };

    // `timer` is the main window's TimerDownloadBook (100 ms); it runs only while the queue has
    // work, and a run starts without waiting for its tick when the queue gets work or a run ends. `dataFolder` is the folder whose file system the free-space guard checks;
    // `resourceFolder` holds the users' book folders (ends in '/').
    BookDownloads(Services services, QTimer& timer, std::string dataFolder, std::string resourceFolder,
                  std::function<Account()> account, QWidget* messageOwner = nullptr, QObject* parent = nullptr);
    ~BookDownloads() override;

    // The close and the logout break the running download off through this.
    void RegisterWith(BackgroundWork& work);

    const DownloadQueue& Queue() const { return queue_; }
    bool UseSparePath() const { return useSparePath_; }
    // The shelf set-up: the primary path again, and a timer held by low free space may run again.
    void ShelfSetUp();

    // Queues a book that is not queued; takes a queued one off (breaking its run off).
    void ToggleBookDownload(const std::string& bookId);
    // The context menu's Download: queues the book; one downloaded before is deleted first.
    void Download1Click(const std::string& bookId);
    // The context menu's Cancel Download.
    void CancelDownload1Click(const std::string& bookId);
    // Every file the book's row calls for is in its folder.
    bool BookFilesPresent(const std::string& bookId);

    // Break-offs. The close and the logout stop the timer (the close also empties the queue); a
    // dropped connection and the synchronisation's cancel of an updated book leave the queue as
    // it is, the book at the head, nothing stamped and no message.
    void StopForClose();
    void StopForLogout();
    void ConnectionDropped();
    void CancelRunOf(const std::string& bookId);

    // One tick of TimerDownloadBook.
    void TimerDownloadBookTimer();

    // Tests: the longest wait without data (30 s in the program) and the stamp's clock.
    void SetStallLimitForTest(int milliseconds) { stallLimitMs_ = milliseconds; }
    void SetDeadlineForTest(int milliseconds) { deadlineMs_ = milliseconds; }
    void SetStampForTest(std::function<std::string()> stamp) { stamp_ = std::move(stamp); }
    bool RunActive() const;

private:
    std::string BookFolder(const std::string& userName, const std::string& bookId) const;
    void StartRun();
    void BreakOffRun();
    void RunFinished(const std::string& bookId, const DownloadRunOutcome& outcome);
    void ReportProgress(const std::string& bookId, int percent);
    void ArmTimer();

    Services services_;
    QTimer& timer_;
    std::string dataFolder_;
    std::string resourceFolder_;
    std::function<Account()> account_;
    QWidget* messageOwner_;
    UiTasks tasks_;
    DownloadQueue queue_;
    bool useSparePath_ = false;
    bool heldByLowSpace_ = false;
    bool stopped_ = false;  // closed or logged out: no more runs until the next shelf set-up
    int stallLimitMs_ = 30000;
    int deadlineMs_ = kDownloadDeadlineMs;
    std::function<std::string()> stamp_;
    std::shared_ptr<TaskHandle> run_;
    std::string runBookId_;
    std::string progressBookId_;  // the book whose progress is shown; empty between runs
    // Progress hand-overs: at most one every 50 ms, the latest per cent wins.
    struct ProgressGate;
};

}  // namespace quillby
