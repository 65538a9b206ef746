/*
 * Runs the resetlib tool as a child process against a throwaway data folder and checks its printed
 * dialogue, its exit code and which files survive. SetUp points XDG_DATA_HOME at a fresh folder
 * before any path helper is called or the tool is run. It then fills that folder with a database,
 * its three journal siblings and unrelated data. KeptData returns the part of the folder a reset
 * must leave alone, and each test feeds one answer line through RunTool and compares snapshots
 * taken before and after.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

#include "core/paths/DataFolders.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/tools/ToolRunner.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

// Printed after the first line on every run that reaches the question; the newline after the colon
// is part of the expected output.
const std::string kPrompt = "Are you sure to reset database? [y = OK, n = Cancel]: \n";

// Creates missing parent folders first, so nested paths such as the resource and thumbnail folders
// can be written; an existing file is overwritten.
void Write(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << content;
}

// A data folder with a database, its journal files and the data that must survive a reset.
class ResetlibTest : public ::testing::Test {
protected:
    // Set before the first path call, and inherited by the tool because RunProgram copies this
    // process's environment.
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", test::MakeTempDir("data").c_str(), 1);
        database_ = GetDatabasePath();
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            Write(database_ + suffix, "database");
        Write(GetDataFolder() + "PrgCfg.crx", "settings");
        Write(GetResourceFolder() + "alice/9/0000000009_0.nuv", "pack");
        Write(GetThumbnailFolder() + "small/9.jpg", "cover");
    }

    // Drops the database file, its three journal names and instance.lock, which the tool may
    // create, so only data that must outlive a reset is compared.
    std::map<std::string, std::string> KeptData() const
    {
        auto snapshot = test::Snapshot(GetDataFolder());
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            snapshot.erase("tomeva.dll" + std::string(suffix));
        snapshot.erase("instance.lock");
        return snapshot;
    }

    std::string database_;
};

TEST_F(ResetlibTest, OkDeletesTheDatabaseAndItsJournalsOnly)
{
    const auto kept = KeptData();
    // The answers differ in case and in surrounding blanks; " yes " must still count as OK.
    for (const std::string answer : {"y\n", "OK\n", " yes \n"}) {
        SCOPED_TRACE(answer);
        // Recreated on each pass because the previous answer deleted them.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            Write(database_ + suffix, "database");
        const test::ToolResult result = test::RunTool("resetlib", answer);
        EXPECT_EQ(result.output, "Do reset database\n" + kPrompt + "Finish reset Database\n");
        EXPECT_EQ(result.exitCode, 0);
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            EXPECT_FALSE(fs::exists(database_ + suffix)) << suffix;
        EXPECT_EQ(KeptData(), kept);
    }
}

TEST_F(ResetlibTest, CancelLeavesEverythingAndShowsNothingMore)
{
    const auto before = test::Snapshot(GetDataFolder());
    // The empty answer gives the tool end of input with no line at all; every non-OK answer must
    // leave the folder as it was.
    for (const std::string answer : {"n\n", "\n", "", "cancel\n", "maybe\n"}) {
        SCOPED_TRACE(answer);
        const test::ToolResult result = test::RunTool("resetlib", answer);
        EXPECT_EQ(result.output, "Do reset database\n" + kPrompt);
        EXPECT_EQ(result.exitCode, 0);
        auto after = test::Snapshot(GetDataFolder());
        // The tool may leave its lock file behind; that alone does not count as a change.
        after.erase("instance.lock");
        EXPECT_EQ(after, before);
    }
}

// A DISPLAY that names no reachable X server (a closed session, ssh without forwarding) leaves the
// questions to the terminal instead of ending the tool.
TEST_F(ResetlibTest, UnreachableDisplayFallsBackToTheTerminal)
{
    // RunProgram strips DISPLAY, so the test adds back a display number chosen to reach no server.
    const test::ToolResult result = test::RunTool("resetlib", "y\n", {{"DISPLAY", ":999"}});
    EXPECT_EQ(result.output, "Do reset database\n" + kPrompt + "Finish reset Database\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(fs::exists(database_));
}

TEST_F(ResetlibTest, OkWithoutADatabaseStillFinishes)
{
    // Removing the whole folder leaves no database and no journals; the tool must still report
    // completion.
    fs::remove_all(GetDataFolder());
    const test::ToolResult result = test::RunTool("resetlib", "y\n");
    EXPECT_EQ(result.output, "Do reset database\n" + kPrompt + "Finish reset Database\n");
    EXPECT_EQ(result.exitCode, 0);
}

TEST_F(ResetlibTest, RefusesWhileTheReaderHoldsItsInstanceLock)
{
    // O_CLOEXEC keeps the descriptor out of the tool process, so only this test holds the lock.
    const int fd = ::open(GetInstanceLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const test::ToolResult result = test::RunTool("resetlib", "y\n");
    // The tool refuses before asking, still exits with 0, and the database stays.
    EXPECT_EQ(result.output, "Do reset database\nQuillby E-Library is running. Close it, then run resetlib again.\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(fs::exists(database_));
    ::close(fd);

    // Once the lock is released, the same answer resets as usual.
    EXPECT_EQ(test::RunTool("resetlib", "y\n").output, "Do reset database\n" + kPrompt + "Finish reset Database\n");
    EXPECT_FALSE(fs::exists(database_));
}

}  // namespace
}  // namespace quillby
