/*
 * Runs PollStore through UiTasks on a two-thread TaskPool against a fake ISyncStore, and checks
 * whether its answer arrives and on which thread. The fixture copies the template database and
 * sets mybooks_version to v1. Poll submits the work with receiver as its context, waits up to 20 s
 * for the tasks to become idle and records whether the result callback ran on the application's
 * main thread. The tests cover the answers to several replies, a database that cannot be read, and
 * a poll broken off through BackgroundWork before it hands anything over.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "app/sync/SyncPorts.h"
#include "app/sync/VersionPoll.h"
#include "app/tasks/BackgroundWork.h"
#include "app/tasks/UiTasks.h"
#include "core/db/LocalDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/db/DbTestSupport.h"

namespace quillby {
namespace {

using namespace std::chrono_literals;

// The store as the poll meets it on a pool thread; with `holdUntilCancelled` it answers only once
// the poll is cancelled, as a transfer broken off by the close does.
class PollingStore final : public ISyncStore {
public:
    // Set by the test before polling; asked and sawCancel are atomic because the test thread reads
    // them while the poll may still be running on a pool thread.
    std::string reply;
    bool holdUntilCancelled = false;
    std::atomic<int> asked {0};
    std::atomic<bool> sawCancel {false};

    // Never called by the poll in these tests.
    std::string SyncMyBooks(const std::string&, const std::string&, const CancelToken*, bool*) override { return {}; }
    // Counts the call, then, with holdUntilCancelled, waits in 1 ms steps until the token is
    // cancelled; only the token "tok" gets the configured reply, and any other token gets an empty
    // string.
    std::string IsMyBooksValid(const std::string& token, const CancelToken* cancel) override
    {
        ++asked;
        while (holdUntilCancelled && !cancel->IsCancelled())
            std::this_thread::sleep_for(1ms);
        sawCancel = cancel->IsCancelled();
        return token == "tok" ? reply : std::string();
    }
};

class VersionPollTask : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::CopyTemplate(databasePath);
        // v1 is the stored version the replies in the first test are compared with.
        LocalDatabase(databasePath.string()).SetUserField("mybooks_version", "v1");
    }

    // Runs the poll as the sync area does; the answer, once it reached this thread.
    std::optional<bool> Poll(const LocalDatabase& database)
    {
        std::optional<bool> answer;
        bool onThisThread = false;
        // The work lambda captures database by value, so the pool thread uses its own copy rather
        // than the caller's object.
        tasks.Run(
            &receiver,
            [this, database](const CancelToken& cancel) { return PollStore(store, database, "tok", cancel); },
            [&](bool needsSync) {
                answer = needsSync;
                onThisThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return tasks.Idle(); }, 20000));
        // An answer that arrives must arrive on the main thread; when none arrives the check
        // passes and the caller compares the empty optional.
        EXPECT_TRUE(!answer || onThisThread);
        return answer;
    }

    std::filesystem::path databasePath = test::MakeTempDir("poll") / "tomeva.dll";
    PollingStore store;
    TaskPool pool {2};
    UiTasks tasks {pool};
    QObject receiver;
};

TEST_F(VersionPollTask, TheStoresAnswerAgainstTheStoredVersionReachesTheUserInterfaceThread)
{
    // A reply with the stored v1 needs no sync, another version or nocachefound needs one, and an
    // empty reply does not.
    const struct {
        std::string reply;
        bool needsSync;
    } cases[] = {
        {"nuvvalidv1", false},
        {"nuvvalidv2", true},
        {"nuvvalidnocachefound", true},
        {"", false},
    };
    for (const auto& c : cases) {
        store.reply = c.reply;
        EXPECT_EQ(Poll(LocalDatabase(databasePath.string())), c.needsSync) << c.reply;
    }
    // Four polls, one store call each.
    EXPECT_EQ(store.asked, 4);
}

TEST_F(VersionPollTask, AnUnreadableDatabaseAsksNothingAndNeedsNoSync)
{
    // Overwrites the copied database with plain text, so no stored version can be read from it.
    test::WriteFileBytes(databasePath, "not a database at all, not even close to one");
    store.reply = "nuvvalidnocachefound";
    EXPECT_EQ(Poll(LocalDatabase(databasePath.string())), false);
    EXPECT_EQ(store.asked, 0);
}

TEST_F(VersionPollTask, TheCloseBreaksOffARunningPollAndNothingIsHandedOver)
{
    store.reply = "nuvvalidv2";
    store.holdUntilCancelled = true;
    BackgroundWork work;
    // Registering under "sync" is what lets work.BreakOffAll cancel this task's token.
    tasks.RegisterWith(work, "sync");
    bool handedOver = false;
    tasks.Run(
        &receiver,
        [this, database = LocalDatabase(databasePath.string())](const CancelToken& cancel) {
            return PollStore(store, database, "tok", cancel);
        },
        [&](bool) { handedOver = true; });
    // Breaks the poll off only once the store is holding it, so the cancel reaches a poll in
    // progress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.asked == 1; }, 20000));
    work.BreakOffAll();
    EXPECT_TRUE(QTest::qWaitFor([&] { return work.AllFinished(); }, 20000));
    EXPECT_TRUE(store.sawCancel);
    // The store did return a reply after the cancel, yet the result callback never ran.
    EXPECT_FALSE(handedOver);
}

}  // namespace
}  // namespace quillby
