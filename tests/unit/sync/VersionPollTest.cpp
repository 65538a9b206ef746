/*
 * Checks the two pieces that decide a version poll: PollReplyNeedsSync, which compares a store
 * reply with the stored version, and ForegroundWatch, which counts ticks while another window is
 * in front and reports when a return to the main window should start a poll.
 */
#include <gtest/gtest.h>

#include "app/seams/ForegroundWatch.h"
#include "app/sync/VersionPoll.h"

namespace quillby {
namespace {

TEST(VersionPoll, ReplyDecidesWhetherToSynchronise)
{
    const std::string stored = "20260101abcdefghijkl";  // 20 characters
    // A reply starting with nuvvalid is compared with the stored value over 20 characters, so
    // extra text still matches, while a different last character, nocachefound or no version at
    // all needs a sync; empty, nuvinvalid and any other text need none.
    const struct {
        std::string reply;
        bool sync;
    } cases[] = {
        {"nuvvalid" + stored, false},
        {"nuvvalid" + stored + "more", false},  // only 20 characters are compared
        {"nuvvalid20260101abcdefghijkX", true},
        {"nuvvalidnocachefound", true},
        {"nuvvalid", true},  // no version at all differs from the stored one
        {"", false},
        {"nuvinvalid", false},
        {"<html>error</html>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PollReplyNeedsSync(c.reply, stored), c.sync) << c.reply;
}

TEST(VersionPoll, NineTicksAwayStartAPollOnReturn)
{
    using Front = ForegroundWatch::Front;
    // Returning to the main window after 8 ticks away starts nothing; after 9 it starts a poll,
    // and only on that tick.
    for (const int away : {8, 9}) {
        ForegroundWatch watch;
        EXPECT_FALSE(watch.Tick(Front::MainWindow));
        for (int i = 0; i < away; ++i)
            EXPECT_FALSE(watch.Tick(Front::Other));
        EXPECT_EQ(watch.Tick(Front::MainWindow), away == 9) << away;
        EXPECT_FALSE(watch.Tick(Front::MainWindow));  // staying in front starts nothing more
    }
}

TEST(VersionPoll, OwnDialogsNeitherCountNorReset)
{
    using Front = ForegroundWatch::Front;
    ForegroundWatch watch;
    for (int i = 0; i < 9; ++i)
        watch.Tick(Front::Other);
    // Ticks with the program's own dialog in front return false and leave the count at 9, so the
    // return to the main window still starts a poll.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(watch.Tick(Front::OwnDialog));
    EXPECT_EQ(watch.AwayTicks(), 9);
    EXPECT_TRUE(watch.Tick(Front::MainWindow));

    for (int i = 0; i < 20; ++i)
        watch.Tick(Front::Other);
    // Reset clears the 20 away ticks, so the next return starts no poll.
    watch.Reset();  // a synchronisation ran meanwhile
    EXPECT_FALSE(watch.Tick(Front::MainWindow));
}

}  // namespace
}  // namespace quillby
