#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "app/sync/LibrarySync.h"
#include "app/sync/SyncPorts.h"
#include "app/widgets/BusyCursor.h"
#include "core/db/LocalDatabase.h"

class QTimer;
class QWidget;

namespace quillby {

class BackgroundWork;
class IActiveWindow;
class IMessageBoxes;
class TaskHandle;
class TaskPool;
class TGlobal;
struct TUser;
class TWaiting;
class UiTasks;
struct MainWindowState;

// The main window's store synchronisation: the runs with the please-wait form, their triggers
// (the Sync button, the menu item, the version poll, all through TimerSyncMyBook), the
// foreground watch and the library-version poll on the task pool.
class SyncArea : public QObject {
    Q_OBJECT
public:
    struct Services {
        MainWindowState& state;
        TGlobal& global;
        ISyncStore& store;
        TaskPool& pool;
        BackgroundWork& work;
        IMessageBoxes& messages;
        IReadingScreens& reading;
        IDownloads& downloads;
        ISignOut& signOut;
        IActiveWindow& activeWindow;
        ISyncShelf& shelf;
        std::string databasePath;
        // Deletes a book's downloaded files; DeleteBookFolder unless a test records it.
        std::function<void(const std::string& userName, const std::string& bookId)> deleteBookFolder;
    };
    // The main window's timer objects this area drives.
    struct Timers {
        QTimer* syncMyBook;
        QTimer* getForeground;
        QTimer* checkBookValid;
        QTimer* getThumbnail;
    };

    SyncArea(Services services, Timers timers, QWidget* window, QObject* parent = nullptr);
    ~SyncArea() override;

    // The please-wait form; without one a run shows none.
    void SetWaitingForm(TWaiting* waiting) { waiting_ = waiting; }

    // One run: the request, the parse and the transaction go to the task pool; this thread shows
    // the outcome when they are done, and the window paints and answers meanwhile. False when no
    // run started (one is under way, or nobody is signed in); otherwise RunFinished follows unless
    // the close or the logout breaks the run off.
    bool StartStoreSync();
    // A run is under way (its request, or one of its message boxes).
    bool Running() const { return running_; }

    void ButtonSyncClick();
    void Sync1Click();
    // Every connectivity check of the main window: online arms the foreground watch, offline
    // resets it.
    void ConnectivityChecked(bool online);
    // Starts the foreground watch (the shelf set-up does).
    void StartForegroundWatch();

    void TimerSyncMyBookTimer();
    void TimerGetForegroundTimer();
    void TimerCheckBookValidTimer();
    bool PollRunning() const;

signals:
    // A run ended and the window was restored: the reply was applied to the rows, the book list
    // and the shelf (or there was nothing to apply). The one "sync applied" signal of the program.
    void RunFinished(SyncOutcome::Kind kind);
    // A version poll's answer reached this thread (dropped answers included, as false).
    void PollFinished(bool needsSync);

private:
    bool BeginRun();
    // Shows what a run wrote (the rows are already committed) and ends the run.
    void ShowOutcome(const SyncOutcome& outcome, const std::string& userName);
    void HandleOutdatedBooks(const SyncOutcome& outcome, const std::string& userName);
    void EndRun(SyncOutcome::Kind kind);
    bool SameUser(const TUser* user, const std::string& userName) const;
    QWidget* ShownWindowOrNone() const;

    Services services_;
    Timers timers_;
    QWidget* window_;
    TWaiting* waiting_ = nullptr;
    LocalDatabase database_;
    std::unique_ptr<UiTasks> tasks_;
    std::shared_ptr<TaskHandle> syncTask_;
    std::shared_ptr<TaskHandle> pollTask_;
    bool running_ = false;
    BusyCursor busyCursor_;
};

}  // namespace quillby
