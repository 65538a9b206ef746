/*
 * Tests the file helpers: atomic whole-file writes with a mode, reading a file back, and
 * recognising temporary names. Each write test also lists the folder afterwards, so a leftover
 * temporary fails it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/util/Files.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Files, WriteReplacesTheWholeFileWithItsMode)
{
    const fs::path folder = test::MakeTempDir("files");
    const std::string path = (folder / "settings.conf").string();
    // The explicit length keeps the embedded NUL, where a plain literal would end.
    const std::string binary("a\0b\r\n\xff", 6);
    // Longer text, then shorter binary, then empty: each write must replace the whole file and
    // leave no tail of the one before.
    for (const std::string& bytes : {std::string("old text that is longer"), binary, std::string()}) {
        ASSERT_TRUE(WriteFileAtomically(path, bytes, 0640));
        EXPECT_EQ(ReadWholeFile(path), bytes);
    }
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Only the permission bits are compared with the requested 0640.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(folder), std::vector<std::string> {"settings.conf"});
}

TEST(Files, AFailedWriteLeavesNoTemporaryAndSaysWhy)
{
    const fs::path folder = test::MakeTempDir("files");
    const fs::path inTheWay = folder / "target";
    fs::create_directories(inTheWay / "child");  // a non-empty folder cannot be renamed over
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(inTheWay.string(), "bytes", 0600, &error));
    // The error text must name the path that failed.
    EXPECT_NE(error.find("target"), std::string::npos) << error;
    EXPECT_EQ(Names(folder), std::vector<std::string> {"target"});

    // A missing parent folder makes the write fail, and reading from there gives nullopt.
    EXPECT_FALSE(WriteFileAtomically((folder / "missing" / "file").string(), "bytes"));
    EXPECT_FALSE(ReadWholeFile((folder / "missing" / "file").string()).has_value());
}

TEST(Files, TemporaryNamesAreRecognised)
{
    // From the cases: '.tmp-' with six characters after a non-empty base is accepted, while an
    // empty base or only three characters is rejected.
    EXPECT_TRUE(IsTemporaryFileName("settings.conf.tmp-a1B2c3"));
    EXPECT_TRUE(IsTemporaryFileName("07.tmp-XXXXXX"));
    EXPECT_FALSE(IsTemporaryFileName("settings.conf"));
    EXPECT_FALSE(IsTemporaryFileName(".tmp-abcdef"));
    EXPECT_FALSE(IsTemporaryFileName("notes.tmp-abc"));
}

}  // namespace
}  // namespace quillby
