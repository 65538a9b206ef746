#include <gtest/gtest.h>

#include "core/paths/DataFolders.h"
#include "core/paths/StaleTemporaries.h"
#include "core/settings/Settings.h"
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace quillby {
namespace {

void Touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

// Every entry below `root`, links not followed, as paths relative to it.
std::set<std::string> Entries(const fs::path& root)
{
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        entries.insert(entry.path().lexically_relative(root).string());
    return entries;
}

// What a run that ended in the middle of a write leaves: a settings write, the template copy and an
// EPUB unpacking each stopped before their rename. The next start removes exactly those.
TEST(StaleTemporaries, StartRemovesWhatInterruptedWritesLeftAndNothingElse)
{
    const fs::path data = test::MakeTempDir("data");
    const fs::path config = test::MakeTempDir("config");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const fs::path outside = test::MakeTempDir("outside");
    Touch(outside / "precious.txt");

    SetRegistryString("selectedLanguage", "1");
    const fs::path settings = fs::path(GetSettingsFilePath()).parent_path();
    const fs::path folder = GetDataFolder();
    const fs::path book = fs::path(GetResourceFolder()) / "alice/12";
    const std::set<std::string> stale = {
        "NuvCorporation/QuillbyLibrary.conf.tmp-a1B2c3",
        "tomeva/tomeva.dll.tmp-Zz9Yy8",
        "tomeva/nuvread/resource/alice/12/temp.unpacking-Qw3rTy",
        "tomeva/nuvread/resource/alice/12/temp.unpacking-Qw3rTy/OEBPS",
        "tomeva/nuvread/resource/alice/12/temp.unpacking-Qw3rTy/OEBPS/ch1.xhtml",
        "tomeva/nuvread/resource/alice/12/temp.unpacking-Link00",
    };
    Touch(settings / "QuillbyLibrary.conf.tmp-a1B2c3");
    Touch(settings / "QuillbyLibrary.conf.tmp-short");  // not a name of ours
    Touch(folder / "tomeva.dll");
    Touch(folder / "tomeva.dll.tmp-Zz9Yy8");
    Touch(folder / "PrgCfg.crx");
    Touch(book / "01.nvbk");
    Touch(book / "temp/OEBPS/ch1.xhtml");
    Touch(book / "temp.unpacking-Qw3rTy/OEBPS/ch1.xhtml");
    fs::create_directory_symlink(outside, book / "temp.unpacking-Link00");
    Touch(book / "temp/page.png.tmp-AbCdEf");  // inside a book's content: not a start-up concern
    Touch(fs::path(GetThumbnailFolder()) / "small/12.jpg");

    std::set<std::string> before = Entries(config);
    for (const std::string& entry : Entries(data))
        before.insert(entry);
    RemoveStaleTemporaries();
    std::set<std::string> after = Entries(config);
    for (const std::string& entry : Entries(data))
        after.insert(entry);

    std::set<std::string> expected;
    for (const std::string& entry : before) {
        if (!stale.contains(entry))
            expected.insert(entry);
    }
    ASSERT_EQ(before.size(), expected.size() + stale.size());  // every stale entry was there
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    EXPECT_EQ(GetRegistryString("selectedLanguage"), "1");
}

}  // namespace
}  // namespace quillby
