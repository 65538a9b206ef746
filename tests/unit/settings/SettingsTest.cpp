#include <gtest/gtest.h>

#include "core/settings/Settings.h"
#include "tests/support/TestEnvironment.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST_F(Settings, ValueWrittenJustBeforeExitSurvives)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetRegistryString("deleteThisFile", "/data/damaged.nuv");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(GetRegistryString("deleteThisFile"), "/data/damaged.nuv");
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
