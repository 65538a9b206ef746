// The temporary a download streams into: where it lives, what its name can never be, and that the
// target holds the old file or the whole new one, never a part, even when the process dies.
#include "core/ws/DownloadTempFile.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace quillby {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t CountEntries(const fs::path& folder)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(DownloadTempFileTest, LivesBesideTheTargetUnderANameNoFinalFileHas)
{
    const fs::path folder = test::MakeTempDir("temp");
    const fs::path target = folder / "0000004711_1.nuv";
    DownloadTempFile first(target);
    DownloadTempFile second(target);
    ASSERT_TRUE(first.IsOpen()) << first.Error();
    ASSERT_TRUE(second.IsOpen()) << second.Error();
    for (const auto* file : {&first, &second}) {
        const std::string name = file->TempPath().filename().string();
        EXPECT_EQ(file->TempPath().parent_path(), folder);
        EXPECT_EQ(name.rfind(".0000004711_1.nuv.", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 5), ".part") << name;
        struct stat st { };
        ASSERT_EQ(::stat(file->TempPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_NE(first.TempPath(), second.TempPath());
    EXPECT_FALSE(fs::exists(target));

    DownloadTempFile nowhere(folder / "missing" / "x.jpg");
    EXPECT_FALSE(nowhere.IsOpen());
    EXPECT_FALSE(nowhere.Error().empty());
}

TEST(DownloadTempFileTest, CommitReplacesTheTargetAndAnythingElseLeavesNoTrace)
{
    const fs::path folder = test::MakeTempDir("temp");
    const fs::path target = folder / "01.nvbk";
    std::ofstream(target) << "earlier";
    {
        DownloadTempFile abandoned(target);
        ASSERT_TRUE(abandoned.Write("half of it"));
    }
    EXPECT_EQ(ReadAll(target), "earlier");
    EXPECT_EQ(CountEntries(folder), 1u);

    DownloadTempFile file(target);
    ASSERT_TRUE(file.Write("whole "));
    ASSERT_TRUE(file.Write("new file"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadAll(target), "whole new file");
    EXPECT_EQ(CountEntries(folder), 1u);
    EXPECT_FALSE(file.Commit());  // once only
}

TEST(DownloadTempFileTest, AProcessThatDiesBeforeTheRenameLeavesTheTargetAsItWas)
{
    const fs::path folder = test::MakeTempDir("temp");
    const fs::path target = folder / "cover.jpg";
    std::ofstream(target) << "earlier";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DownloadTempFile file(target);
        file.Write("a part of the new picture");
        ::_exit(0);  // no destructor, no commit: as if the power went
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(ReadAll(target), "earlier");
    EXPECT_EQ(CountEntries(folder), 2u);  // the orphan sits under its own name, never the target's
}

}  // namespace
}  // namespace quillby
