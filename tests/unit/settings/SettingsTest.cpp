#include <gtest/gtest.h>

#include "core/settings/Settings.h"
#include "tests/support/TestEnvironment.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace quillby {
namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        config_ = test::MakeTempDir("config");
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }
    fs::path config_;
};

TEST_F(Settings, FileLivesUnderXdgConfigHome)
{
    EXPECT_EQ(GetSettingsFilePath(), config_.string() + "/NuvCorporation/QuillbyLibrary.conf");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(GetSettingsFilePath(), std::string(getenv("HOME")) + "/.config/NuvCorporation/QuillbyLibrary.conf");
}

TEST_F(Settings, EveryValueOfTheProgramRoundTrips)
{
    EXPECT_EQ(GetRegistryString("selectedLanguage"), "");  // no file yet
    EXPECT_FALSE(fs::exists(GetSettingsFilePath()));
    const std::pair<std::string, std::string> values[] = {
        {"selectedLanguage", "1"},
        {"nuv view", "1"},
        {"nuv sort", "4"},
        {"nuv show tips", "0"},
        {"nuv first time", "1"},
        {"nuv zoom", "37"},
        {"nuv device id", "0123456789abcdef0123456789abcdef"},
        {"deleteThisFile", "/home/a b/.local/share/tomeva/nuvread/resource/ผู้ใช้/12/0000000012_0.nuv"},
    };
    for (const auto& [name, value] : values)
        SetRegistryString(name, value);
    for (const auto& [name, value] : values)
        EXPECT_EQ(GetRegistryString(name), value) << name;
    EXPECT_EQ(GetRegistryString("nuv missing"), "");

    struct stat info { };
    ASSERT_EQ(stat(GetSettingsFilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Rewriting one value keeps the others; no temporary file is left behind.
    SetRegistryString("nuv sort", "2");
    EXPECT_EQ(GetRegistryString("nuv sort"), "2");
    EXPECT_EQ(GetRegistryString("nuv zoom"), "37");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(GetSettingsFilePath()).parent_path()))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(Settings, EmptyTextLeavesAnEmptyValue)
{
    SetRegistryString("deleteThisFile", "/tmp/x.nuv");
    SetRegistryString("deleteThisFile", "");
    EXPECT_EQ(GetRegistryString("deleteThisFile"), "");
    std::ifstream in(GetSettingsFilePath());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("deleteThisFile=\n"), std::string::npos) << text.str();
}

TEST_F(Settings, AwkwardCharactersSurvive)
{
    const std::string values[] = {" leading",  "trailing ",       "two\nlines",    "cr\r",
                                  "tab\there", "back\\slash\\",   "\\n literally", "a=b=c",
                                  "[Section]", "; not a comment", "\"quoted\""};
    for (const auto& value : values) {
        SetRegistryString("nuv zoom", value);
        EXPECT_EQ(GetRegistryString("nuv zoom"), value);
    }
    SetRegistryString("nuv view", "1");
    EXPECT_EQ(GetRegistryString("nuv view"), "1");
}

// A writer killed at any moment leaves a whole file holding the value from before or from after
// the write it was in. The child writes in a loop and tells the parent the number of each write
// before starting it; the parent kills it at a different moment each round.
TEST_F(Settings, WriterKilledMidWriteLeavesTheOldOrTheNewValue)
{
    // Other values make the file long enough that a half-written one would lose some of them.
    std::vector<std::pair<std::string, std::string>> others;
    for (int i = 0; i < 40; ++i)
        others.emplace_back("other " + std::to_string(i), std::string(120, static_cast<char>('a' + i % 26)));
    for (const auto& [name, value] : others)
        SetRegistryString(name, value);
    const auto written = [](int n) { return "/data/write " + std::to_string(n) + ".nuv"; };
    SetRegistryString("deleteThisFile", written(0));

    int inFile = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        int announcements[2];
        ASSERT_EQ(pipe(announcements), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(announcements[0]);
            for (int n = inFile + 1;; ++n) {
                if (write(announcements[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n))
                    _exit(1);
                SetRegistryString("deleteThisFile", written(n));
            }
        }
        close(announcements[1]);
        int started = inFile;
        for (int k = 0; k <= round % 3; ++k)
            ASSERT_EQ(read(announcements[0], &started, sizeof started), static_cast<ssize_t>(sizeof started));
        // No event marks "in the middle of a write": a delay that differs each round spreads the
        // kills over the whole write (its two fsync calls take most of it).
        std::this_thread::sleep_for(std::chrono::microseconds(round * 157 % 1500));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        for (int n = 0; read(announcements[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);)
            started = n;
        close(announcements[0]);

        const std::string value = GetRegistryString("deleteThisFile");
        ASSERT_TRUE(value == written(started - 1) || value == written(started))
            << "\"" << value << "\" while write " << started << " was under way";
        for (const auto& [name, expected] : others)
            ASSERT_EQ(GetRegistryString(name), expected) << name;
        inFile = value == written(started) ? started : started - 1;
    }
    // A killed writer's temporary file does not stand in the way of the next write.
    SetRegistryString("deleteThisFile", "");
    EXPECT_EQ(GetRegistryString("deleteThisFile"), "");
}

TEST_F(Settings, ConcurrentWritersLoseNothing)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 10; ++i)
                SetRegistryString("value " + std::to_string(t), std::to_string(i));
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(GetRegistryString("value " + std::to_string(t)), "9");
}

}  // namespace
}  // namespace quillby
