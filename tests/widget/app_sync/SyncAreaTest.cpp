/*
 * Runs SyncArea against a real SQLite file, copied from the template and upgraded, with a
 * two-thread TaskPool. The fakes all append to one shared Log, so the order of messages, screen
 * exits, cancellations, deletions and sign-outs can be compared. Each test sets the store's reply,
 * starts a run or a poll, waits on RunFinished or PollFinished, then checks the database, the
 * signed-in user, MainWindowState and the shelf. Requests and writes happen on pool threads, so
 * the fake store guards its fields with a mutex, and its hooks run off the window thread.
 * Parameterised suites cover poll replies and the foreground watch's away-tick count.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>

#include "app/seams/ActiveWindowSeam.h"
#include "app/seams/MessageBoxes.h"
#include "app/state/MainWindowState.h"
#include "app/sync/SyncArea.h"
#include "app/tasks/BackgroundWork.h"
#include "app/widgets/Waiting.h"
#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "core/state/Global.h"
#include "core/tasks/TaskPool.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/db/DbTestSupport.h"

namespace quillby {
namespace {

using json = nlohmann::json;
using Log = std::vector<std::string>;

// A book row with default fields; members overwrite them through update. For example, Book("12",
// {{"is_sample", "1"}}) gives book 12 with is_sample "1".
json Book(const std::string& id, json members = json::object())
{
    json book = {{"book_id", id},
                 {"book_edition", "1"},
                 {"book_name", "Book " + id},
                 {"is_sample", "0"},
                 {"buy_date", "2024-05-06 07:08:09"}};
    book.update(members);
    return book;
}

// A successful reply whose count is the length of books. One test rewrites that count afterwards
// so the list looks incomplete.
std::string Reply(const json& books, const std::string& version = "v2")
{
    return json {{"status", {{"success", "True"}, {"message", "OK"}}},
                 {"data", {{"count", books.size()}, {"version", version}, {"books", books}}},
                 {"update", "1"}}
        .dump();
}

// A failure status carrying the message the area treats as a rejected token, as the sign-out test
// shows.
const std::string kInvalidToken =
    json {{"status", {{"success", "False"}, {"message", "MYBOOKInvalidToken"}}}, {"data", json::object()}}.dump();

class FakeStore final : public ISyncStore {
public:
    // duringSync runs before the lock is taken, so a hook can change the database while the
    // request is out. The reply is empty when replyOverLimit is set, with *overLimit raised.
    std::string SyncMyBooks(const std::string& token, const std::string& version, const CancelToken*,
                            bool* overLimit) override
    {
        if (duringSync)
            duringSync();
        std::lock_guard lock(mutex);
        ++syncCalls;
        sentToken = token;
        sentVersion = version;
        if (replyOverLimit) {
            *overLimit = true;
            return {};
        }
        return syncReply;
    }
    std::string IsMyBooksValid(const std::string&, const CancelToken*) override
    {
        // While a gate is set, the poll blocks its pool thread until the test fulfils the promise.
        if (pollGate.valid())
            pollGate.wait();
        std::lock_guard lock(mutex);
        ++pollCalls;
        return pollReply;
    }
    // Guards the counters and sent values, which are written on pool threads and read by the test
    // thread.
    std::mutex mutex;
    std::shared_future<void> pollGate;
    std::function<void()> duringSync;  // runs on the pool thread with the request
    // when set, a poll's request waits for it
    std::string syncReply;
    bool replyOverLimit = false;  // the transport refused the reply for its size
    std::string pollReply;
    int syncCalls = 0;
    int pollCalls = 0;
    std::string sentToken;
    std::string sentVersion;
};

class FakeMessages final : public IMessageBoxes {
public:
    explicit FakeMessages(Log& log) : log_(log) { }
    void Warning(QWidget* owner, const QString& text) override { Show("warning", owner, text); }
    void Information(QWidget* owner, const QString& text) override { Show("information", owner, text); }
    void Message(QWidget* owner, const QString&, const QString& text, MessageIcon) override
    {
        Show("message", owner, text);
    }
    bool ConfirmYesCancel(QWidget*, const QString&) override { return true; }
    bool ConfirmYesNo(QWidget*, const QString&) override { return true; }
    bool ConfirmOkCancel(QWidget*, const QString&) override { return true; }

    std::vector<QString> texts;
    std::vector<QWidget*> owners;
    std::function<void()> whileOpen;  // runs as if the box's own event loop dispatched it

private:
    // The box is recorded before whileOpen runs, so the hook sees its own message already in
    // texts.
    void Show(const char* kind, QWidget* owner, const QString& text)
    {
        log_.push_back(kind);
        texts.push_back(text);
        owners.push_back(owner);
        if (whileOpen)
            whileOpen();
    }
    Log& log_;
};

class FakeReading final : public IReadingScreens {
public:
    explicit FakeReading(Log& log) : log_(log) { }
    Shown ShownBook() override { return shown; }
    // Clears shown, so after going back no book counts as on screen.
    void Back(Screen screen) override
    {
        log_.push_back(screen == Screen::Pdf ? "back:pdf" : "back:epub");
        shown = {};
    }
    Shown shown;

private:
    Log& log_;
};

class FakeDownloads final : public IDownloads {
public:
    explicit FakeDownloads(Log& log) : log_(log) { }
    void Cancel(const std::string& bookId) override { log_.push_back("cancel:" + bookId); }

private:
    Log& log_;
};

class FakeSignOut final : public ISignOut {
public:
    explicit FakeSignOut(Log& log) : log_(log) { }
    void SignOut() override { log_.push_back("signout"); }

private:
    Log& log_;
};

class FakeActiveWindow final : public IActiveWindow {
public:
    ForegroundWatch::Front Front() override { return front; }
    ForegroundWatch::Front front = ForegroundWatch::Front::MainWindow;
};

class FakeShelf final : public ISyncShelf {
public:
    void SetSyncControlsEnabled(bool enabled) override { controlsEnabled = enabled; }
    void Refresh() override { ++refreshes; }
    void FocusShelf() override { }
    bool controlsEnabled = true;
    int refreshes = 0;
};

class SyncAreaTest : public ::testing::Test {
protected:
    SyncAreaTest()
    {
        // Each fixture gets its own folder and a fresh copy of the template, upgraded before the
        // area opens it. The tests here expect the stored list version to start at "0".
        const std::filesystem::path folder = test::MakeTempDir("syncarea");
        path_ = (folder / "tomeva.dll").string();
        test::CopyTemplate(path_);
        UpgradeDatabase({path_, test::TemplateDatabasePath().string(), {}});

        global_.CurrentUser = std::make_unique<TUser>();
        global_.CurrentUser->UserName = "reader";
        global_.CurrentUser->Token = "tok";
        // Parented to window_, so they are destroyed with it; getThumbnail keeps its default
        // interval and is only checked for being started.
        for (QTimer** timer :
             {&timers_.syncMyBook, &timers_.getForeground, &timers_.checkBookValid, &timers_.getThumbnail})
            *timer = new QTimer(&window_);
        // One-millisecond intervals make timer-driven runs and polls fire almost at once.
        timers_.syncMyBook->setInterval(1);
        timers_.getForeground->setInterval(1);
        timers_.checkBookValid->setInterval(1);
        state_.IsOnline = true;
        area_ = std::make_unique<SyncArea>(
            SyncArea::Services {state_, global_, store_, pool_, work_, messages_, reading_, downloads_, signOut_,
                                activeWindow_, shelf_, path_,
                                [this](const std::string& userName, const std::string& bookId) {
                                    // Records the deletion in the shared log and keeps the user
                                    // name it was made for.
                                    log_.push_back("delete:" + bookId);
                                    deletedFor_ = userName;
                                }},
            timers_, &window_);
    }

    // Runs a triggered synchronisation to its end.
    bool AwaitRun()
    {
        // The spy is made after the trigger. This still catches the signal, provided the run
        // finishes only while the spy waits on the event loop.
        QSignalSpy finished(area_.get(), &SyncArea::RunFinished);
        return finished.wait(5000);
    }
    // Starts a run and waits for it; true when it ended on a rejected token.
    bool RunToEnd()
    {
        // Returns true only when the first RunFinished carries the InvalidToken outcome; a timeout
        // also yields false.
        QSignalSpy finished(area_.get(), &SyncArea::RunFinished);
        EXPECT_TRUE(area_->StartStoreSync());
        EXPECT_TRUE(finished.wait(5000));
        return !finished.isEmpty() &&
            finished.constFirst().at(0).value<SyncOutcome::Kind>() == SyncOutcome::Kind::InvalidToken;
    }
    // Opens a new connection for each query, so it reads only what a run has committed.
    std::string Value(const std::string& sql) { return SqliteConnection(path_).QueryValue(sql); }

    std::string path_;
    Log log_;
    std::string deletedFor_;
    TGlobal global_;
    MainWindowState state_;
    // Two threads, so a held poll or a locked write does not stop the other pool work.
    TaskPool pool_ {2};
    BackgroundWork work_;
    FakeStore store_;
    FakeMessages messages_ {log_};
    FakeReading reading_ {log_};
    FakeDownloads downloads_ {log_};
    FakeSignOut signOut_ {log_};
    FakeActiveWindow activeWindow_;
    FakeShelf shelf_;
    QWidget window_;
    SyncArea::Timers timers_ {};
    // Declared last, so it is destroyed first, while the services and timers it was given still
    // exist.
    std::unique_ptr<SyncArea> area_;
};

// Sync1Click goes through the sync timer. A fresh database sends version "0" with the user's
// token. The reply's two books and version "v2" land in the database, the user and the book list,
// with one shelf refresh.
TEST_F(SyncAreaTest, TriggeredRunAppliesTheReplyOffTheWindowThreadAndRefreshesTheShelf)
{
    store_.syncReply = Reply(json::array({Book("11"), Book("12")}), "v2");
    area_->Sync1Click();
    ASSERT_TRUE(AwaitRun());

    EXPECT_EQ(store_.sentToken, "tok");
    EXPECT_EQ(store_.sentVersion, "0");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM mybooks WHERE user_name = 'reader'"), "2");
    EXPECT_EQ(Value("SELECT mybooks_version FROM users"), "v2");
    EXPECT_EQ(global_.CurrentUser->MyBooksVersion, "v2");
    EXPECT_EQ(state_.BookList.size(), 2U);
    EXPECT_EQ(shelf_.refreshes, 1);
    EXPECT_TRUE(shelf_.controlsEnabled);
    EXPECT_TRUE(timers_.getThumbnail->isActive());
    EXPECT_FALSE(area_->Running());
}

// The default empty reply writes nothing and refreshes nothing, yet the shelf controls are
// re-enabled and the thumbnail timer is started.
TEST_F(SyncAreaTest, FailedRequestChangesNothingAndStillRestoresTheWindow)
{
    area_->Sync1Click();
    ASSERT_TRUE(AwaitRun());
    EXPECT_EQ(Value("SELECT COUNT(*) FROM mybooks"), "0");
    EXPECT_EQ(global_.CurrentUser->MyBooksVersion, "0");
    EXPECT_EQ(shelf_.refreshes, 0);
    EXPECT_TRUE(shelf_.controlsEnabled);
    EXPECT_TRUE(timers_.getThumbnail->isActive());
}

TEST_F(SyncAreaTest, PleaseWaitFormShowsFromTheSecondRunOnWithTheShelfControlsOff)
{
    TWaiting waiting;
    area_->SetWaitingForm(&waiting);
    // The start-up clears the flag and shows the form itself for the first run.
    std::vector<bool> shownDuringRun;
    // The form is not shown during the first run and is shown during the second. The shelf
    // controls are off during every run and back on after the last.
    for (int run = 0; run < 2; ++run) {
        QSignalSpy finished(area_.get(), &SyncArea::RunFinished);
        ASSERT_TRUE(area_->StartStoreSync());
        shownDuringRun.push_back(waiting.isVisible());
        EXPECT_FALSE(shelf_.controlsEnabled);
        ASSERT_TRUE(finished.wait(5000));
    }
    EXPECT_EQ(shownDuringRun, (std::vector<bool> {false, true}));
    EXPECT_FALSE(waiting.isVisible());
    EXPECT_TRUE(waiting.ShowOnSync);
    EXPECT_TRUE(shelf_.controlsEnabled);
}

// The reply is parsed and written on the pool: while another connection holds the database, the
// window's thread goes on handling events, and the run writes once the lock is gone.
TEST_F(SyncAreaTest, ReplyIsWrittenOffTheWindowThread)
{
    store_.syncReply = Reply(json::array({Book("11"), Book("12")}), "v2");
    SqliteConnection holder(path_);
    // An exclusive transaction on a second connection blocks the run's write until the rollback.
    holder.ExecuteScript("BEGIN EXCLUSIVE");
    std::atomic<bool> requested = false;
    store_.duringSync = [&requested] { requested = true; };
    QSignalSpy finished(area_.get(), &SyncArea::RunFinished);
    ASSERT_TRUE(area_->StartStoreSync());
    // Spins the event loop in 10 ms slices until the pool thread has made the request.
    while (!requested)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Events still flow on this thread while the run waits for the lock.
    bool handled = false;
    // A zero-delay timer that fires proves the window thread still handles events while the run
    // waits.
    QTimer::singleShot(0, &window_, [&handled] { handled = true; });
    while (!handled)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(area_->Running());
    holder.ExecuteScript("ROLLBACK");
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM mybooks WHERE user_name = 'reader'"), "2");
    EXPECT_EQ(state_.BookList.size(), 2U);
}

// With the file gone, the run ends without the rejected-token outcome and leaves the version, the
// book list and the shelf controls as they were.
TEST_F(SyncAreaTest, UnreadableDatabaseEndsTheRunAndRestoresTheWindow)
{
    std::filesystem::remove(path_);
    store_.syncReply = Reply(json::array({Book("11")}), "v2");
    EXPECT_FALSE(RunToEnd());
    EXPECT_FALSE(area_->Running());
    EXPECT_TRUE(shelf_.controlsEnabled);
    EXPECT_EQ(global_.CurrentUser->MyBooksVersion, "0");
    EXPECT_TRUE(state_.BookList.empty());
}

TEST_F(SyncAreaTest, TriggerDuringARunOrItsMessageBoxStartsNoSecondRun)
{
    // The rejected-token reply opens a message box, whose whileOpen hook tries a second start
    // while the first run is still going.
    store_.syncReply = kInvalidToken;
    // The box's event loop lets the timers fire: a trigger arriving then must wait.
    messages_.whileOpen = [this] {
        EXPECT_TRUE(area_->Running());
        EXPECT_FALSE(area_->StartStoreSync());
    };
    area_->StartStoreSync();
    EXPECT_TRUE(area_->Running());
    EXPECT_FALSE(shelf_.controlsEnabled);
    // A second trigger before the run ends is refused as well: only one request and one message
    // result.
    area_->StartStoreSync();
    ASSERT_TRUE(AwaitRun());
    EXPECT_EQ(store_.syncCalls, 1);
    EXPECT_EQ(messages_.texts.size(), 1U);
}

TEST_F(SyncAreaTest, InvalidTokenAtStartUpSignsOutWithAnUnownedMessageAndAnswersTrue)
{
    // A disabled window stands for start-up. The message comes first, with no owner, then the
    // sign-out; the relogin flag is raised and nothing is written.
    window_.setEnabled(false);
    store_.syncReply = kInvalidToken;
    EXPECT_TRUE(RunToEnd());

    EXPECT_EQ(log_, (Log {"message", "signout"}));
    EXPECT_EQ(messages_.texts[0], QStringLiteral("Invalid token! Please re-sign in.\r"));
    EXPECT_EQ(messages_.owners[0], nullptr);
    EXPECT_TRUE(global_.ReloginNeeded);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM mybooks"), "0");
    EXPECT_FALSE(area_->Running());
}

TEST_F(SyncAreaTest, OutdatedBookInTheVisibleScreenIsLeftThenCancelledThenDeletedAfterTheCommit)
{
    // Book 11 edition 1 and book 12 as a sample are stored first. In the next reply 11 has edition
    // 2 and 12 is no longer a sample, so both are outdated.
    store_.syncReply = Reply(json::array({Book("11"), Book("12", {{"is_sample", "1"}})}), "v2");
    ASSERT_FALSE(RunToEnd());
    ASSERT_TRUE(log_.empty());

    reading_.shown = {IReadingScreens::Screen::Pdf, "11"};
    // The PDF screen leaves through its back action, which writes the reading position: the
    // run's transaction must be over by then.
    messages_.whileOpen = [this] { EXPECT_EQ(Value("SELECT book_edition FROM mybooks WHERE book_id = 11"), "2"); };
    // Book 11 is open in the PDF screen, so the warning and the PDF back come first. Then each
    // book is cancelled and deleted in turn, for user "reader".
    store_.syncReply = Reply(json::array({Book("11", {{"book_edition", "2"}}), Book("12")}), "v3");
    ASSERT_FALSE(RunToEnd());

    EXPECT_EQ(log_, (Log {"warning", "back:pdf", "cancel:11", "delete:11", "cancel:12", "delete:12"}));
    EXPECT_EQ(messages_.texts[0],
              QStringLiteral("Found new update for current book.\rApp will temporary close to update this."));
    EXPECT_EQ(deletedFor_, "reader");
    EXPECT_EQ(global_.CurrentUser->MyBooksVersion, "v3");
}

// A move to My Cloud whose answer was lost leaves its mark: the next run asks for the whole list,
// and the book leaves (row, download, files) only when a list read in full no longer holds it. A
// move made while that request is out keeps its own mark.
TEST_F(SyncAreaTest, AMarkedBookLeavesOnlyByAWholeListReadInFull)
{
    // Three books at "v1", then book 21 is marked as moving to the cloud.
    store_.syncReply = Reply(json::array({Book("21"), Book("22"), Book("23")}), "v1");
    ASSERT_FALSE(RunToEnd());
    SqliteConnection(path_).Execute("UPDATE mybooks SET moving_to_cloud = 1 WHERE book_id = '21'");

    store_.syncReply = Reply(json::array({Book("22")}), "v2");
    // Rewrites the 9-character "count":1 to "count":3, so the reply claims three books but lists
    // one and is not read in full.
    store_.syncReply.replace(store_.syncReply.find("\"count\":1"), 9, "\"count\":3");
    // The mark makes the run ask for the whole list with version "0". Because the list was not
    // complete, no book leaves and the marks stay, even for book 23, which the reply left out.
    ASSERT_FALSE(RunToEnd());
    EXPECT_EQ(store_.sentVersion, "0");
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(Value("SELECT group_concat(book_id || ':' || moving_to_cloud) FROM mybooks"), "21:1,22:0,23:0");

    // While the whole list is asked for, the reader moves book 23 too; its answer is lost.
    store_.syncReply = Reply(json::array({Book("22")}), "v3");
    // Marks book 23 with a second value while the request is out, on the pool thread.
    store_.duringSync = [this] {
        SqliteConnection(path_).Execute("UPDATE mybooks SET moving_to_cloud = 2 WHERE book_id = '23'");
    };
    ASSERT_FALSE(RunToEnd());
    // The list now arrives in full without 21, so book 21 is cancelled and deleted. Book 23 keeps
    // its own mark and stays, leaving two books, and each of the three runs refreshed the shelf.
    EXPECT_EQ(log_, (Log {"cancel:21", "delete:21"}));
    EXPECT_EQ(Value("SELECT group_concat(book_id || ':' || moving_to_cloud) FROM mybooks"), "22:0,23:2");
    EXPECT_EQ(state_.BookList.size(), 2U);
    EXPECT_EQ(shelf_.refreshes, 3);
}

// An oversized reply shows one message and keeps both the stored version "v1" and the row for book
// 21.
TEST_F(SyncAreaTest, AReplyPastTheSizeOfAnyLibraryChangesNothingAndSaysWhy)
{
    store_.syncReply = Reply(json::array({Book("21")}), "v1");
    ASSERT_FALSE(RunToEnd());
    store_.replyOverLimit = true;
    ASSERT_FALSE(RunToEnd());
    EXPECT_EQ(log_, (Log {"message"}));
    EXPECT_TRUE(messages_.texts[0].startsWith(QStringLiteral("The store's list of your books is too large to read.")));
    EXPECT_EQ(global_.CurrentUser->MyBooksVersion, "v1");
    EXPECT_EQ(Value("SELECT group_concat(book_id) FROM mybooks"), "21");
    EXPECT_TRUE(shelf_.controlsEnabled);
}

// The EPUB screen shows book 99, not the outdated book 11, so 11 is cancelled and deleted with no
// warning.
TEST_F(SyncAreaTest, BookShownInAHiddenScreenOrAnotherBookGetsNoMessage)
{
    store_.syncReply = Reply(json::array({Book("11")}), "v2");
    ASSERT_FALSE(RunToEnd());
    reading_.shown = {IReadingScreens::Screen::Epub, "99"};
    store_.syncReply = Reply(json::array({Book("11", {{"book_edition", "2"}})}), "v3");
    ASSERT_FALSE(RunToEnd());
    EXPECT_EQ(log_, (Log {"cancel:11", "delete:11"}));
}

struct PollCase {
    const char* name;
    const char* reply;
    bool syncs;
};

// Names the parameter in gtest output instead of dumping its bytes.
void PrintTo(const PollCase& poll, std::ostream* out)
{
    *out << poll.name;
}

class VersionPollTest : public SyncAreaTest, public ::testing::WithParamInterface<PollCase> { };

TEST_P(VersionPollTest, StartsExactlyOneSyncOnlyWhenTheStoreVersionDiffers)
{
    // The stored version is "v7", while the user in memory holds "held". This shows the poll
    // compares against the database and leaves the in-memory user alone.
    LocalDatabase(path_).SetUserField("mybooks_version", std::string("v7"));
    global_.CurrentUser->MyBooksVersion = "held";
    store_.pollReply = GetParam().reply;
    store_.syncReply = Reply(json::array(), "v8");

    QSignalSpy polled(area_.get(), &SyncArea::PollFinished);
    timers_.checkBookValid->start();
    ASSERT_TRUE(polled.wait(5000));
    EXPECT_EQ(polled.at(0).at(0).toBool(), GetParam().syncs);
    // The poll reads the stored version for itself and leaves the signed-in user's alone.
    EXPECT_EQ(global_.CurrentUser->MyBooksVersion, "held");
    if (GetParam().syncs) {
        ASSERT_TRUE(AwaitRun());
    }
    // After the poll, and after any run it started, the sync timer is not left armed.
    EXPECT_FALSE(timers_.syncMyBook->isActive());
    EXPECT_EQ(store_.syncCalls, GetParam().syncs ? 1 : 0);
}

// Per the case names, a reply carrying the stored version and an empty or unexpected reply start
// nothing. A different version or no cache found start one run.
INSTANTIATE_TEST_SUITE_P(Replies, VersionPollTest,
                         ::testing::Values(PollCase {"StoredVersion", "nuvvalidv7", false},
                                           PollCase {"OtherVersion", "nuvvalidv8", true},
                                           PollCase {"NoCacheFound", "nuvvalidnocachefound", true},
                                           PollCase {"Empty", "", false}, PollCase {"Unexpected", "invalid", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The user is replaced before the poll's answer is handed over, so the answer is dropped: no sync
// is reported and the sync timer stays idle.
TEST_F(SyncAreaTest, PollAnswerForAUserWhoLeftIsDropped)
{
    store_.pollReply = "nuvvalidnocachefound";
    QSignalSpy polled(area_.get(), &SyncArea::PollFinished);
    area_->TimerCheckBookValidTimer();
    // Another sign-in replaces the user before the answer is handed over.
    global_.CurrentUser = std::make_unique<TUser>();
    ASSERT_TRUE(polled.wait(5000));
    EXPECT_FALSE(polled.at(0).at(0).toBool());
    EXPECT_FALSE(timers_.syncMyBook->isActive());
}

// The gate holds the first poll on its pool thread; a tick while PollRunning is true starts no
// second request. One call and one PollFinished result.
TEST_F(SyncAreaTest, SecondPollWaitsForTheFirst)
{
    store_.pollReply = "nuvvalidv7";
    std::promise<void> gate;
    store_.pollGate = gate.get_future().share();
    QSignalSpy polled(area_.get(), &SyncArea::PollFinished);
    area_->TimerCheckBookValidTimer();
    EXPECT_TRUE(area_->PollRunning());
    area_->TimerCheckBookValidTimer();
    gate.set_value();
    ASSERT_TRUE(polled.wait(5000));
    EXPECT_EQ(store_.pollCalls, 1);
    EXPECT_EQ(polled.count(), 1);
}

using Front = ForegroundWatch::Front;

struct WatchCase {
    const char* name;
    std::vector<Front> ticks;  // before the main window comes back
    bool polls;
};

void PrintTo(const WatchCase& watch, std::ostream* out)
{
    *out << watch.name;
}

class ForegroundWatchTimerTest : public SyncAreaTest, public ::testing::WithParamInterface<WatchCase> { };

TEST_P(ForegroundWatchTimerTest, ComingBackAfterMoreThanEightAwayTicksPolls)
{
    store_.pollReply = "nuvvalidv7";
    QSignalSpy ticks(timers_.getForeground, &QTimer::timeout);
    QSignalSpy polled(area_.get(), &SyncArea::PollFinished);
    // Sets what is in front, arms the watch for one tick through an online check, and waits for
    // that tick to fire.
    auto tick = [&](Front front) {
        activeWindow_.front = front;
        // Every online connectivity check arms the watch for one tick.
        area_->ConnectivityChecked(true);
        ASSERT_TRUE(ticks.wait(2000));
    };
    tick(Front::MainWindow);
    for (Front front : GetParam().ticks)
        tick(front);
    tick(Front::MainWindow);

    if (GetParam().polls) {
        ASSERT_TRUE(polled.wait(5000));
        EXPECT_EQ(store_.pollCalls, 1);
    } else {
        EXPECT_FALSE(timers_.checkBookValid->isActive());
        EXPECT_EQ(polled.count(), 0);
        EXPECT_EQ(store_.pollCalls, 0);
    }
    // Coming back to the main window always clears the away count.
    EXPECT_EQ(state_.Foreground.AwayTicks(), 0);
}

// n Other ticks followed by the given tail.
std::vector<Front> Away(int n, std::vector<Front> tail = {})
{
    std::vector<Front> ticks(static_cast<std::size_t>(n), Front::Other);
    ticks.insert(ticks.end(), tail.begin(), tail.end());
    return ticks;
}

// Nine Other ticks poll on the return and eight do not. An own dialog neither counts as away nor
// resets the count: eight away plus a dialog stays quiet, while five and four around a dialog make
// nine and poll.
INSTANTIATE_TEST_SUITE_P(
    Ticks, ForegroundWatchTimerTest,
    ::testing::Values(WatchCase {"EightAway", Away(8), false}, WatchCase {"NineAway", Away(9), true},
                      WatchCase {"EightAwayThenOwnDialog", Away(8, {Front::OwnDialog}), false},
                      WatchCase {"OwnDialogBetween",
                                 Away(5, {Front::OwnDialog, Front::Other, Front::Other, Front::Other, Front::Other}),
                                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// An offline check clears five away ticks and leaves the watch timer stopped.
TEST_F(SyncAreaTest, OfflineWatchCheckResetsTheAwayCount)
{
    for (int i = 0; i < 5; ++i)
        state_.Foreground.Tick(Front::Other);
    area_->ConnectivityChecked(false);
    EXPECT_EQ(state_.Foreground.AwayTicks(), 0);
    EXPECT_FALSE(timers_.getForeground->isActive());
}

TEST_F(SyncAreaTest, SyncButtonOfflineShowsTheMessageAndStartsNoRun)
{
    state_.IsOnline = false;
    area_->ButtonSyncClick();
    ASSERT_EQ(messages_.texts.size(), 1U);
    // The offline message is an English line, a carriage return and a second line, compared whole.
    EXPECT_EQ(messages_.texts[0],
              QString::fromUtf8("Internet connection appear to be offline.\r"
                                "ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้"));
    EXPECT_FALSE(timers_.syncMyBook->isActive());

    // Once online, the click arms the sync timer and one run follows.
    state_.IsOnline = true;
    area_->ButtonSyncClick();
    EXPECT_TRUE(timers_.syncMyBook->isActive());
    ASSERT_TRUE(AwaitRun());
    EXPECT_EQ(store_.syncCalls, 1);
}

// The seam sees the main window as MainWindow, a QMessageBox as OwnDialog and any other widget as
// Other.
TEST(ActiveWindowSeamTest, TellsTheMainWindowAMessageBoxAndAnythingElseApart)
{
    QWidget main;
    QWidget other;
    QMessageBox box;
    QtActiveWindow seam(&main);
    auto frontAfterActivating = [&seam](QWidget& window) {
        window.show();
        QApplication::setActiveWindow(&window);
        return seam.Front();
    };
    EXPECT_EQ(frontAfterActivating(main), Front::MainWindow);
    EXPECT_EQ(frontAfterActivating(box), Front::OwnDialog);
    EXPECT_EQ(frontAfterActivating(other), Front::Other);
}

}  // namespace
}  // namespace quillby
