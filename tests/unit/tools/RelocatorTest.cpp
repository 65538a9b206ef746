/*
 * Tests the relocator tool, run as a separate program, which moves an old installation's database,
 * settings, packs and covers into the per-user target folder under the data root. OldInstallation
 * points XDG_DATA_HOME at a fresh folder before it asks GetDataRoot for the root, and hands its
 * system folder to the tool as QUILLBY_SYSTEM_ROOT. FillBothPlaces writes items into the virtual
 * store and the program folder with different contents, so each test can tell which place an item
 * came from. Results are checked by comparing test::Snapshot maps of folders.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "core/paths/DataFolders.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/tools/ToolRunner.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

// Creates the parent folders first. The temporary ofstream is closed at the end of the statement,
// so the file is complete before the next line runs.
void Write(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << content;
}

// An old installation: machine-wide places under `system` (given to the tool as
// QUILLBY_SYSTEM_ROOT), the per-user places under a fresh data root.
struct OldInstallation {
    explicit OldInstallation(const fs::path& systemRoot) : system(systemRoot)
    {
        ::setenv("XDG_DATA_HOME", test::MakeTempDir("data").c_str(), 1);
        root = GetDataRoot();
        target = root / "nuv";
        program = system / "opt/ORT Media/NUV";
        virtualStore = root / "VirtualStore/opt/ORT Media/NUV";
        // The database lies under the system root, not under the program folder.
        database = system / "var/lib/nuv/nuv.dll";
    }
    test::ToolResult Run() const { return test::RunTool("relocator", "", {{"QUILLBY_SYSTEM_ROOT", system.string()}}); }

    fs::path system, root, target, program, virtualStore, database;
};

// Settings and the small cover exist in both places; the database and the pack exist in only one.
void FillBothPlaces(const OldInstallation& old)
{
    Write(old.database, "old database");
    Write(old.virtualStore / "PrgCfg.crx", "virtual store settings");
    Write(old.program / "PrgCfg.crx", "program settings");
    Write(old.program / "nuvread/resource/alice/9/0000000009_0.nuv", "pack");
    Write(old.virtualStore / "Thumbnail/small/9.jpg", "virtual store cover");
    Write(old.program / "Thumbnail/small/9.jpg", "program cover");
}

TEST(RelocatorTest, MovesEachMissingItemFromTheFirstPlaceThatHasIt)
{
    const OldInstallation old(test::MakeTempDir("system"));
    FillBothPlaces(old);
    const test::ToolResult result = old.Run();
    // On success the tool prints nothing and exits with 0.
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.exitCode, 0);

    // Folders appear with a trailing slash and empty content. Settings and cover come from the
    // virtual store, which is looked in before the program folder.
    EXPECT_EQ(test::Snapshot(old.target),
              (std::map<std::string, std::string> {
                  {"nuv.dll", "old database"},
                  {"PrgCfg.crx", "virtual store settings"},
                  {"nuvread/", ""},
                  {"nuvread/resource/", ""},
                  {"nuvread/resource/alice/", ""},
                  {"nuvread/resource/alice/9/", ""},
                  {"nuvread/resource/alice/9/0000000009_0.nuv", "pack"},
                  {"Thumbnail/", ""},
                  {"Thumbnail/small/", ""},
                  {"Thumbnail/small/9.jpg", "virtual store cover"},
              }));
    struct stat info { };
    ::stat(old.target.c_str(), &info);
    // The target folder is created readable only by its owner.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // What was not taken stays where it was.
    EXPECT_FALSE(fs::exists(old.database));
    // The pack and its folders have left the program folder; the items taken from the virtual
    // store are still here.
    EXPECT_EQ(test::Snapshot(old.program),
              (std::map<std::string, std::string> {
                  {"PrgCfg.crx", "program settings"},
                  {"Thumbnail/", ""},
                  {"Thumbnail/small/", ""},
                  {"Thumbnail/small/9.jpg", "program cover"},
              }));

    // A second run finds every item in place and moves nothing.
    const auto targetBefore = test::Snapshot(old.target);
    // The whole system tree is kept so the second run can be shown to change nothing there.
    const auto systemBefore = test::Snapshot(old.system);
    EXPECT_EQ(old.Run().output, "");
    EXPECT_EQ(test::Snapshot(old.target), targetBefore);
    EXPECT_EQ(test::Snapshot(old.system), systemBefore);
}

TEST(RelocatorTest, ItemsAlreadyInTheTargetStay)
{
    const OldInstallation old(test::MakeTempDir("system"));
    FillBothPlaces(old);
    // Items already in the target keep their content, and their old copies are not moved.
    Write(old.target / "nuv.dll", "current database");
    Write(old.target / "PrgCfg.crx", "current settings");
    fs::create_directories(old.target / "Thumbnail");
    // nuvread exists but has no resource folder, so resource/ is still moved in next to the
    // existing file.
    Write(old.target / "nuvread/other", "no resource folder yet");  // nuvread without resource/

    EXPECT_EQ(old.Run().output, "");
    EXPECT_EQ(test::Snapshot(old.target),
              (std::map<std::string, std::string> {
                  {"nuv.dll", "current database"},
                  {"PrgCfg.crx", "current settings"},
                  {"Thumbnail/", ""},
                  {"nuvread/", ""},
                  {"nuvread/other", "no resource folder yet"},
                  {"nuvread/resource/", ""},
                  {"nuvread/resource/alice/", ""},
                  {"nuvread/resource/alice/9/", ""},
                  {"nuvread/resource/alice/9/0000000009_0.nuv", "pack"},
              }));
    // The database was not taken, because the target already had one.
    EXPECT_TRUE(fs::exists(old.database));
    EXPECT_TRUE(fs::exists(old.virtualStore / "Thumbnail/small/9.jpg"));
}

TEST(RelocatorTest, MovesAcrossFileSystems)
{
    const fs::path shm = "/dev/shm";
    struct stat shmInfo { };
    struct stat tmpInfo { };
    // Skips unless /dev/shm is on another device than the test root, so the move cannot be a plain
    // rename.
    if (::stat(shm.c_str(), &shmInfo) != 0 || ::stat(test::TestEnvironment::Root().c_str(), &tmpInfo) != 0 ||
        shmInfo.st_dev == tmpInfo.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    std::string pattern = (shm / "quillby-relocator-XXXXXX").string();
    // mkdtemp creates the folder and fills in the X characters of pattern in place.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path system = pattern;
    // Removes the folder when the test leaves its scope, including after a failed assertion.
    struct Cleanup {
        fs::path path;
        ~Cleanup() { fs::remove_all(path); }
    } cleanup {system};

    const OldInstallation old(system);
    FillBothPlaces(old);
    // Without the virtual store, every item comes from the program folder on the other file
    // system.
    fs::remove_all(old.virtualStore);  // everything comes from the other file system
    EXPECT_EQ(old.Run().output, "");
    EXPECT_EQ(test::Snapshot(old.target),
              (std::map<std::string, std::string> {
                  {"nuv.dll", "old database"},
                  {"PrgCfg.crx", "program settings"},
                  {"nuvread/", ""},
                  {"nuvread/resource/", ""},
                  {"nuvread/resource/alice/", ""},
                  {"nuvread/resource/alice/9/", ""},
                  {"nuvread/resource/alice/9/0000000009_0.nuv", "pack"},
                  {"Thumbnail/", ""},
                  {"Thumbnail/small/", ""},
                  {"Thumbnail/small/9.jpg", "program cover"},
              }));
    // The program folder ends up empty, because every item in it was taken.
    EXPECT_EQ(test::Snapshot(old.program), (std::map<std::string, std::string> {}));
    EXPECT_FALSE(fs::exists(old.database));
}

TEST(RelocatorTest, ErrorIsOneLineWithItsClassAndExitCodeZero)
{
    const OldInstallation old(test::MakeTempDir("system"));
    // A plain file given as XDG_DATA_HOME leaves no folder in which to create the data root.
    const fs::path notAFolder = test::MakeTempDir("file") / "plain-file";
    Write(notAFolder, "");
    const test::ToolResult result = test::RunTool(
        "relocator", "", {{"QUILLBY_SYSTEM_ROOT", old.system.string()}, {"XDG_DATA_HOME", notAFolder.string()}});
    // The failure still exits with 0 and prints a single line that begins with the exception's
    // class.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output.rfind("std::filesystem::filesystem_error: ", 0), 0u) << result.output;
    EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;
}

}  // namespace
}  // namespace quillby
