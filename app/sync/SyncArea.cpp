#include "app/sync/SyncArea.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QWidget>

#include "app/seams/ActiveWindowSeam.h"
#include "app/seams/ForegroundWatch.h"
#include "app/seams/MessageBoxes.h"
#include "app/state/MainWindowState.h"
#include "app/sync/VersionPoll.h"
#include "app/tasks/UiTasks.h"
#include "app/widgets/Text.h"
#include "app/widgets/Waiting.h"
#include "core/paths/DataFolders.h"
#include "core/state/Global.h"
#include "core/util/DebugLog.h"
#include "core/util/ReleaseFreeMemory.h"

namespace quillby {

namespace {

const char* const kOfflineText = "Internet connection appear to be offline.\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้";
const char* const kInvalidTokenText = "Invalid token! Please re-sign in.\r";
const char* const kTooLargeText =
    "The store's list of your books is too large to read. Nothing on your shelf was changed.\r"
    "รายการหนังสือจากร้านมีขนาดใหญ่เกินกว่าจะอ่านได้ ชั้นหนังสือของคุณไม่มีการเปลี่ยนแปลง";
// Larger than the lists of the largest accounts (10,000 books make 5 MB).
constexpr std::size_t kLargeReplyBytes = 16u * 1024u * 1024u;
const char* const kCurrentBookUpdatedText =
    "Found new update for current book.\rApp will temporary close to update this.";

}  // namespace

SyncArea::SyncArea(Services services, Timers timers, QWidget* window, QObject* parent)
    : QObject(parent), services_(std::move(services)), timers_(timers), window_(window),
      database_(services_.databasePath.empty() ? LocalDatabase() : LocalDatabase(services_.databasePath)),
      tasks_(std::make_unique<UiTasks>(services_.pool, this))
{
    if (!services_.deleteBookFolder)
        services_.deleteBookFolder = [](const std::string& userName, const std::string& bookId) {
            DeleteBookFolder(userName, bookId);
        };
    tasks_->RegisterWith(services_.work, "sync");
    // Each of these fires once per start; whoever wants another tick starts it again.
    for (QTimer* timer : {timers_.syncMyBook, timers_.getForeground, timers_.checkBookValid})
        timer->setSingleShot(true);
    connect(timers_.syncMyBook, &QTimer::timeout, this, &SyncArea::TimerSyncMyBookTimer);
    connect(timers_.getForeground, &QTimer::timeout, this, &SyncArea::TimerGetForegroundTimer);
    connect(timers_.checkBookValid, &QTimer::timeout, this, &SyncArea::TimerCheckBookValidTimer);
}

SyncArea::~SyncArea() = default;

void SyncArea::ButtonSyncClick()
{
    if (!services_.state.IsOnline) {
        services_.messages.Message(window_, QString(), Q(kOfflineText), MessageIcon::None);
        return;
    }
    timers_.syncMyBook->start();
}

void SyncArea::Sync1Click()
{
    timers_.syncMyBook->start();
}

void SyncArea::TimerSyncMyBookTimer()
{
    timers_.syncMyBook->stop();
    StartStoreSync();
}

bool SyncArea::BeginRun()
{
    timers_.syncMyBook->stop();
    // A run whose hand-over was dropped (the close or the logout broke it off) ended without its
    // closing steps: restore the window before deciding.
    if (running_ && syncTask_ && syncTask_->IsCancelled())
        EndRun(SyncOutcome::Kind::Failed);
    if (running_ || !services_.global.CurrentUser)
        return false;
    running_ = true;
    if (waiting_) {
        waiting_->ShowSyncLine(true);
        if (waiting_->ShowOnSync)
            waiting_->show();
        waiting_->ShowOnSync = true;
    }
    busyCursor_.Set(true);
    services_.shelf.SetSyncControlsEnabled(false);
    services_.state.IsOnline = true;
    return true;
}

namespace {

// What a run hands to the user-interface thread: the outcome, and the user's book list as the
// database holds it after the run.
struct RunResult {
    SyncOutcome outcome;
    TBookList books;
};

}  // namespace

bool SyncArea::StartStoreSync()
{
    if (!BeginRun())
        return false;
    const TUser* user = services_.global.CurrentUser.get();
    ISyncStore& store = services_.store;
    syncTask_ = tasks_->Run(
        this,
        [&store, database = database_, token = user->Token, version = user->MyBooksVersion,
         userName = user->UserName](const CancelToken& cancel) {
            RunResult result;
            const LibrarySync sync(database, userName);
            std::optional<MovingToCloudMarks> marks;
            try {
                if (MovingToCloudMarks found = sync.MarksMovingToCloud(); !found.empty())
                    marks = std::move(found);
            } catch (const SqliteError& e) {
                DebugLog(std::string("sync: moves to My Cloud not read: ") + e.what());
            }
            bool tooLarge = false;
            bool large = false;
            {
                // The version "0" asks for every book the store has in My Books, which settles the
                // marks taken now.
                const std::string reply = store.SyncMyBooks(token, marks ? "0" : version, &cancel, &tooLarge);
                if (cancel.IsCancelled())
                    return result;
                try {
                    sync.LoadBookList(result.books, false);
                } catch (const SqliteError& e) {
                    // The reply's own transaction meets the same fault and changes nothing.
                    DebugLog(std::string("sync: book list not loaded: ") + e.what());
                }
                if (tooLarge)
                    result.outcome.kind = SyncOutcome::Kind::TooLarge;
                else if (!reply.empty())
                    result.outcome = sync.ApplyReply(reply, result.books, marks ? &*marks : nullptr);
                large = reply.size() > kLargeReplyBytes;
            }
            // A reply past any account's size leaves its pages with the allocator: they go back now.
            if (tooLarge || large)
                ReleaseFreeMemory();
            return result;
        },
        [this, user, userName = user->UserName](RunResult result) {
            // A reply for a user who is no longer signed in is not theirs to show.
            if (!SameUser(user, userName)) {
                EndRun(SyncOutcome::Kind::Failed);
                return;
            }
            TBookList& books = services_.state.BookList;
            if (result.outcome.kind == SyncOutcome::Kind::Updated || books.empty())
                books = std::move(result.books);
            ShowOutcome(result.outcome, userName);
        });
    return true;
}

void SyncArea::ShowOutcome(const SyncOutcome& outcome, const std::string& userName)
{
    TUser* user = services_.global.CurrentUser.get();
    if (user && !outcome.version.empty())
        user->MyBooksVersion = outcome.version;

    if (outcome.kind == SyncOutcome::Kind::InvalidToken) {
        services_.messages.Message(ShownWindowOrNone(), QString(), QString::fromLatin1(kInvalidTokenText),
                                   MessageIcon::None);
        services_.signOut.SignOut();
        services_.global.ReloginNeeded = true;
    } else if (outcome.kind == SyncOutcome::Kind::Updated) {
        HandleOutdatedBooks(outcome, userName);
        // Their rows are gone: what a cut-off move to My Cloud left behind goes now.
        for (const std::string& bookId : outcome.movedToCloud) {
            services_.downloads.Cancel(bookId);
            services_.deleteBookFolder(userName, bookId);
        }
        services_.shelf.Refresh();
    } else if (outcome.kind == SyncOutcome::Kind::TooLarge) {
        services_.messages.Message(ShownWindowOrNone(), QString(), Q(kTooLargeText), MessageIcon::None);
    }
    EndRun(outcome.kind);
}

void SyncArea::HandleOutdatedBooks(const SyncOutcome& outcome, const std::string& userName)
{
    // After the commit: leaving a reading screen writes its position, which must not wait on the
    // run's transaction.
    for (const std::string& bookId : outcome.outdatedBooks) {
        const IReadingScreens::Shown shown = services_.reading.ShownBook();
        if (shown.screen != IReadingScreens::Screen::None && shown.bookId == bookId) {
            services_.messages.Warning(QApplication::activeWindow(), QString::fromLatin1(kCurrentBookUpdatedText));
            services_.reading.Back(shown.screen);
        }
        // A download still running would write the old edition's files into the new folder.
        services_.downloads.Cancel(bookId);
        services_.deleteBookFolder(userName, bookId);
    }
}

void SyncArea::EndRun(SyncOutcome::Kind kind)
{
    services_.shelf.SetSyncControlsEnabled(true);
    services_.shelf.FocusShelf();
    services_.state.Foreground.Reset();
    timers_.getThumbnail->start();
    if (waiting_)
        waiting_->hide();
    busyCursor_.Set(false);
    syncTask_.reset();
    running_ = false;
    emit RunFinished(kind);
}

QWidget* SyncArea::ShownWindowOrNone() const
{
    // At start-up the main window is still disabled and minimised: a box it owned could not be
    // answered.
    return window_ && window_->isEnabled() && window_->isVisible() ? window_ : nullptr;
}

bool SyncArea::SameUser(const TUser* user, const std::string& userName) const
{
    const TUser* current = services_.global.CurrentUser.get();
    return current && current == user && current->UserName == userName;
}

void SyncArea::ConnectivityChecked(bool online)
{
    if (online)
        timers_.getForeground->start();
    else
        services_.state.Foreground.Reset();
}

void SyncArea::StartForegroundWatch()
{
    timers_.getForeground->start();
}

void SyncArea::TimerGetForegroundTimer()
{
    timers_.getForeground->stop();
    if (services_.state.Foreground.Tick(services_.activeWindow.Front()))
        timers_.checkBookValid->start();
}

bool SyncArea::PollRunning() const
{
    return pollTask_ && !pollTask_->Finished();
}

void SyncArea::TimerCheckBookValidTimer()
{
    timers_.checkBookValid->stop();
    const TUser* user = services_.global.CurrentUser.get();
    if (PollRunning() || !user)
        return;
    ISyncStore& store = services_.store;
    pollTask_ = tasks_->Run(
        this,
        // The stored version is read again there: TUser belongs to the user-interface thread.
        [&store, database = database_, token = user->Token](const CancelToken& cancel) {
            return PollStore(store, database, token, cancel);
        },
        [this, user, userName = user->UserName](bool needsSync) {
            const bool wanted = needsSync && SameUser(user, userName);
            if (wanted)
                timers_.syncMyBook->start();
            emit PollFinished(wanted);
        });
}

}  // namespace quillby
