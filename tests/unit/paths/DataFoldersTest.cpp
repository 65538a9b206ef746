/*
 * These tests cover the functions that place the program's files: the data root taken from
 * XDG_DATA_HOME or the home folder, the folders and files under it, the instance lock and the
 * settings file. They also cover the checks on book ids, user names and containment, and the
 * delete functions, which must stay inside the data folder and remove links without following
 * them. A fixture gives each test its own temporary XDG_DATA_HOME, and a parameterised race test
 * runs each delete while another thread keeps swapping the book folder for a link to an outside
 * folder.
 */
#include <gtest/gtest.h>

#include "core/paths/DataFolders.h"
#include "core/settings/Settings.h"
#include "tests/support/TestEnvironment.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace quillby {
namespace {

// Creates the parent folders and writes one byte, leaving a non-empty regular file.
void Touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

// Each test gets its own XDG_DATA_HOME so that deletions cannot reach another test's files.
class DataFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = test::MakeTempDir("data");
        // The environment is read again on each call of the tested functions, so setting it here
        // redirects every path the test then asks for.
        setenv("XDG_DATA_HOME", root_.c_str(), 1);
    }
    fs::path root_;
};

TEST_F(DataFolders, LayoutUnderXdgDataHome)
{
    const std::string r = root_.string();
    // The data folder is the root plus one fixed subfolder with a trailing '/', and the database,
    // resource and thumbnail paths all hang under it.
    EXPECT_EQ(GetDataRoot(), r);
    EXPECT_EQ(GetDataFolder(), r + "/tomeva/");
    EXPECT_EQ(GetDatabasePath(), r + "/tomeva/tomeva.dll");
    EXPECT_EQ(GetResourceFolder(), r + "/tomeva/nuvread/resource/");
    EXPECT_EQ(GetThumbnailFolder(), r + "/tomeva/Thumbnail/");

    // Trailing separators are dropped: "root//" gives "root".
    setenv("XDG_DATA_HOME", (r + "//").c_str(), 1);
    EXPECT_EQ(GetDataRoot(), r);
    // Unset or relative: the XDG default under HOME.
    for (const char* value : {"", "relative/share"}) {
        setenv("XDG_DATA_HOME", value, 1);
        EXPECT_EQ(GetDataRoot(), std::string(getenv("HOME")) + "/.local/share");
    }
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(GetDataRoot(), std::string(getenv("HOME")) + "/.local/share");
}

// Every process of the user finds the same lock, whatever its runtime folder.
TEST_F(DataFolders, InstanceLockLivesInTheDataFolderWhateverTheRuntimeFolder)
{
    // XDG_RUNTIME_DIR is saved and set back at the end because the environment is shared by the
    // whole process and by the tests that follow.
    const std::string saved = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
    const std::string inData = root_.string() + "/tomeva/instance.lock";
    // A real runtime folder and an empty value give the same lock path in the data folder.
    for (const std::string& value : {test::MakeTempDir("runtime").string(), std::string()}) {
        setenv("XDG_RUNTIME_DIR", value.c_str(), 1);
        EXPECT_EQ(GetInstanceLockPath(), inData);
    }
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(GetInstanceLockPath(), inData);
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

// Without HOME the data and the settings both live in the account's home folder, never under "/".
TEST_F(DataFolders, WithoutHomeDataAndSettingsUseTheAccountsHome)
{
    // The account's home is read from the password database for the current user id.
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const std::string home = account->pw_dir;
    const std::string savedHome = getenv("HOME");
    const std::string savedConfig = getenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    // Both an unset and an empty HOME must fall back to that account home.
    for (const bool unset : {true, false}) {
        SCOPED_TRACE(unset ? "HOME unset" : "HOME empty");
        if (unset)
            unsetenv("HOME");
        else
            setenv("HOME", "", 1);
        EXPECT_EQ(GetHomeFolder(), home);
        EXPECT_EQ(GetDataRoot(), home + "/.local/share");
        EXPECT_EQ(GetSettingsFilePath(), home + "/.config/NuvCorporation/QuillbyLibrary.conf");
    }
    setenv("HOME", savedHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    EXPECT_EQ(GetHomeFolder(), savedHome);
}

TEST_F(DataFolders, ExeFolderIsTheFolderOfThisProgram)
{
    const std::string folder = GetExeFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // /proc/self/exe is a link to the running binary, so the returned folder plus the binary's
    // name must equal its target.
    EXPECT_EQ(fs::path(folder + "test_unit_paths"), fs::read_symlink("/proc/self/exe"));
}

TEST_F(DataFolders, DataFolderIsPrivate)
{
    // The root does not exist yet, so EnsureDataFolder must create the whole chain.
    setenv("XDG_DATA_HOME", (root_ / "fresh/share").c_str(), 1);
    ASSERT_TRUE(EnsureDataFolder());
    struct stat info { };
    ASSERT_EQ(stat(GetDataFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // After loosening the mode to 0755, a second EnsureDataFolder must set it back to 0700 on the
    // existing folder.
    chmod(GetDataFolder().c_str(), 0755);
    ASSERT_TRUE(EnsureDataFolder());
    ASSERT_EQ(stat(GetDataFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(DataFolders, FileEntryExistsTable)
{
    ASSERT_TRUE(EnsureDataFolder());
    const std::string data = GetDataFolder();
    Touch(data + "tomeva.dll");
    Touch(data + "Thumbnail/small/12.jpg");
    Touch(data + "UPPER.DLL");
    const struct {
        std::string path;
        std::string name;
        bool expected;
    } cases[] = {
        {data + "tomeva.dll", "tomeva.dll", true},
        {data + "TOMEVA.DLL", "TOMEVA.DLL", false},  // the file is spelled in lower case
        {data + "UPPER.DLL", "upper.dll", false},  // name compared case included
        {data + "upper.dll", "upper.dll", false},
        {data.substr(0, data.size() - 1), "tomeva", true},  // a folder
        {data, "tomeva", false},  // trailing separator
        {data + "Thumbnail/small/12.jpg", "12.jpg", true},
        {data + "Thumbnail/small/13.jpg", "13.jpg", false},  // missing
        {data + "Thumbnail/small/*.jpg", "12.jpg", true},  // folder and pattern
        {data + "Thumbnail/small/*.png", "12.jpg", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileEntryExists(c.path, c.name), c.expected) << c.path << " / " << c.name;
}

TEST_F(DataFolders, NameChecks)
{
    // A book id is one or more digits, leading zeros allowed, and nothing else.
    for (const char* id : {"0", "123", "0000012345"})
        EXPECT_TRUE(IsValidBookId(id)) << id;
    for (const char* id : {"", "..", "1/../..", "12a", " 12", "-1", "1.5"})
        EXPECT_FALSE(IsValidBookId(id)) << id;
    // A user name is refused only when it cannot be one path component ('\\' included, as on
    // the system the names come from).
    for (const char* name : {"alice", "bob.smith", "สมชาย", "a b", "john..doe", "..a", "a..", "...", ".a"})
        EXPECT_TRUE(IsValidUserName(name)) << name;
    // std::string("a\0b", 3) keeps the embedded NUL, which a C string would cut off after "a".
    for (const std::string& name :
         std::initializer_list<std::string> {"", ".", "..", "a/b", "a\\b", "/", "../a", "a/", std::string("a\0b", 3)})
        EXPECT_FALSE(IsValidUserName(name)) << name;
}

// Links and ".." are resolved before comparing, so "away", a link to an outside folder, is outside
// though it is named inside; the path itself counts as inside, "inner2" is only a string prefix,
// and an empty path is never inside.
TEST_F(DataFolders, PathInsideResolvesLinks)
{
    const fs::path inner = root_ / "inner";
    const fs::path outside = test::MakeTempDir("outside");
    fs::create_directories(inner / "a");
    fs::create_directory_symlink(outside, inner / "away");
    EXPECT_TRUE(IsPathInside(inner.string(), (inner / "a").string()));
    EXPECT_TRUE(IsPathInside(inner.string() + "/", (inner / "a/b/c").string()));
    EXPECT_TRUE(IsPathInside(inner.string(), inner.string()));
    EXPECT_FALSE(IsPathInside(inner.string(), (inner / "a/../..").string()));
    EXPECT_FALSE(IsPathInside(inner.string(), (inner / "away").string()));
    EXPECT_FALSE(IsPathInside(inner.string(), (inner / "away/x").string()));
    EXPECT_FALSE(IsPathInside(inner.string(), (root_ / "inner2").string()));  // a prefix is not a parent
    EXPECT_FALSE(IsPathInside(inner.string(), ""));
}

TEST_F(DataFolders, DeleteBookFolderDeletesOnlyThatBook)
{
    const std::string resource = GetResourceFolder();
    // Book 1234 shares a prefix with 123 and bob has a book 123 too, so deleting alice's 123 must
    // not touch either.
    Touch(resource + "alice/123/0000000123_0.nuv");
    Touch(resource + "alice/1234/0000001234_0.nuv");
    Touch(resource + "alice/keep.txt");
    Touch(resource + "bob/123/0000000123_0.nuv");
    const fs::path outside = test::MakeTempDir("outside");
    Touch(outside / "precious.txt");
    fs::create_directory_symlink(outside, resource + "alice/999");

    // Ids that are not digits are refused, and "999", a link to an outside folder, is neither
    // followed nor removed.
    for (const char* id : {"", "..", "1/../..", "999"})
        DeleteBookFolder("alice", id);
    // Invalid user names are refused before any path is built.
    DeleteBookFolder("..", "123");
    DeleteBookFolder("", "123");
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    EXPECT_TRUE(fs::is_symlink(resource + "alice/999"));
    EXPECT_TRUE(fs::exists(resource + "alice/123"));

    DeleteBookFolder("alice", "123");
    EXPECT_FALSE(fs::exists(resource + "alice/123"));
    // "john..doe" is a valid name, so its book is deleted like any other.
    Touch(resource + "john..doe/5/0000000005_0.nuv");
    DeleteBookFolder("john..doe", "5");
    EXPECT_FALSE(fs::exists(resource + "john..doe/5"));
    EXPECT_TRUE(fs::exists(resource + "alice/1234/0000001234_0.nuv"));
    EXPECT_TRUE(fs::exists(resource + "alice/keep.txt"));
    EXPECT_TRUE(fs::exists(resource + "bob/123/0000000123_0.nuv"));
}

TEST_F(DataFolders, DeleteFolderStaysInsideTheDataFolder)
{
    const fs::path outside = test::MakeTempDir("outside");
    Touch(outside / "precious.txt");
    ASSERT_TRUE(EnsureDataFolder());
    const std::string data = GetDataFolder();
    Touch(data + "nuvread/resource/alice/1/x");
    fs::create_directory_symlink(outside, data + "link");

    // Refused: a folder outside, a link in the data folder, a path that climbs out with "..", the
    // data folder itself, an empty path, a missing folder and a file.
    EXPECT_FALSE(DeleteFolder(outside.string()));
    EXPECT_FALSE(DeleteFolder(data + "link"));
    EXPECT_FALSE(DeleteFolder(data + "nuvread/../.."));
    EXPECT_FALSE(DeleteFolder(data));  // the data folder itself
    EXPECT_FALSE(DeleteFolder(""));
    EXPECT_FALSE(DeleteFolder(data + "missing"));
    EXPECT_FALSE(DeleteFolder(data + "nuvread/resource/alice/1/x"));  // a file
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));

    // Links inside the tree go, what they point to stays; nested folders go with their files.
    fs::create_directory_symlink(outside, data + "nuvread/resource/alice/1/out");
    fs::create_symlink(outside / "precious.txt", data + "nuvread/resource/alice/1/file-link");
    Touch(data + "nuvread/resource/alice/2/temp/OEBPS/images/a.jpg");
    EXPECT_TRUE(DeleteFolder(GetResourceFolder()));
    EXPECT_FALSE(fs::exists(GetResourceFolder()));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    // Deleting the resource folder leaves its parent in place.
    EXPECT_TRUE(fs::exists(data + "nuvread"));
}

TEST_F(DataFolders, DeletePackFileOnlyTakesPackFilesOfTheResourceFolder)
{
    const std::string resource = GetResourceFolder();
    const fs::path outside = test::MakeTempDir("outside");
    Touch(outside / "0000000001_0.nuv");
    Touch(resource + "alice/1/0000000001_0.nuv");
    Touch(resource + "alice/1/0000000001_1.nuv");
    Touch(resource + "alice/1/01.nvbk");
    Touch(GetDataFolder() + "0000000001_0.nuv");
    fs::create_directories(resource + "alice/2.nuv");
    fs::create_symlink(outside / "0000000001_0.nuv", resource + "alice/1/link.nuv");

    // Only an existing regular .nuv file inside the resource folder is accepted: refused are files
    // outside, other extensions, a .nuv directly in the data folder, a folder named .nuv, a link
    // ending in .nuv, a path climbing out with "..", a missing file, a bare ".nuv" and an empty
    // path.
    for (const std::string& refused :
         {(outside / "0000000001_0.nuv").string(), resource + "alice/1/01.nvbk", GetDataFolder() + "0000000001_0.nuv",
          resource + "alice/2.nuv", resource + "alice/1/link.nuv", resource + "alice/1/../../../0000000001_0.nuv",
          resource + "alice/1/missing.nuv", std::string(".nuv"), std::string()})
        EXPECT_FALSE(DeletePackFile(refused)) << refused;
    EXPECT_TRUE(fs::exists(outside / "0000000001_0.nuv"));
    EXPECT_TRUE(fs::exists(GetDataFolder() + "0000000001_0.nuv"));
    EXPECT_TRUE(fs::is_symlink(resource + "alice/1/link.nuv"));

    EXPECT_TRUE(DeletePackFile(resource + "alice/1/0000000001_0.nuv"));
    EXPECT_FALSE(fs::exists(resource + "alice/1/0000000001_0.nuv"));
    // Only the named pack file goes; its sibling stays.
    EXPECT_TRUE(fs::exists(resource + "alice/1/0000000001_1.nuv"));
}

TEST_F(DataFolders, DeleteDatabaseFileRemovesItsCompanions)
{
    // With no database there is nothing to remove, and that counts as success.
    EXPECT_TRUE(DeleteDatabaseFile());  // nothing there
    ASSERT_TRUE(EnsureDataFolder());
    const std::string db = GetDatabasePath();
    // The database and its three companion files are removed together; a similarly named .bak file
    // stays.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        Touch(db + suffix);
    Touch(GetDataFolder() + "tomeva.dll.bak");
    EXPECT_TRUE(DeleteDatabaseFile());
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(db + suffix)) << suffix;
    EXPECT_TRUE(fs::exists(GetDataFolder() + "tomeva.dll.bak"));

    if (geteuid() != 0) {  // root ignores folder permissions
        Touch(db);
        // A folder without write permission makes the unlink fail, which is reported; the mode is
        // set back so the folder can be cleaned up later.
        chmod(GetDataFolder().c_str(), 0500);
        EXPECT_FALSE(DeleteDatabaseFile());
        chmod(GetDataFolder().c_str(), 0700);
    }
    // A database path that is a folder cannot be unlinked: reported.
    fs::create_directories(db + "-wal");
    Touch(db + "-wal/x");
    EXPECT_FALSE(DeleteDatabaseFile());
}

// A book folder that someone swaps, again and again, for a link to an outside folder while the
// reader deletes it: whatever the timing, the delete never reaches the outside folder.
struct RacedDelete {
    const char* name;
    std::function<void(const std::string& bookFolder)> remove;
};

// Google Test prints a parameter through this overload; without it the struct would be shown as
// raw bytes.
void PrintTo(const RacedDelete& raced, std::ostream* out)
{
    *out << raced.name;
}

// Inheriting DataFolders gives each run its own data root through the same SetUp.
class DeleteRace : public DataFolders, public ::testing::WithParamInterface<RacedDelete> { };

TEST_P(DeleteRace, ALinkSwappedInNeverTakesTheDeleteOutside)
{
    const fs::path outside = test::MakeTempDir("outside");
    Touch(outside / "0000000001_0.nuv");
    Touch(outside / "sub/precious.txt");
    const std::string user = GetResourceFolder() + "alice/";
    fs::create_directories(user);
    const std::string book = user + "1";
    const std::string spare = user + "spare";
    std::atomic<bool> stop {false};
    std::atomic<long> swaps {0};
    // Each round recreates the book folder with its pack file and the spare link to the outside
    // folder when missing, then swaps the two names atomically with RENAME_EXCHANGE, so "1" keeps
    // switching between a real folder and a link.
    std::thread swapper([&] {
        while (!stop.load()) {
            struct stat info { };
            if (lstat(book.c_str(), &info) != 0)
                Touch(book + "/0000000001_0.nuv");
            if (lstat(spare.c_str(), &info) != 0)
                symlink(outside.c_str(), spare.c_str());
            if (renameat2(AT_FDCWD, book.c_str(), AT_FDCWD, spare.c_str(), RENAME_EXCHANGE) == 0)
                ++swaps;
        }
    });
    long deletes = 0;
    // Deletes run for two seconds of steady clock against the swapping thread.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
         std::chrono::steady_clock::now() < until; ++deletes)
        GetParam().remove(book);
    // The swapper is stopped and joined before the checks so it can no longer change the tree.
    stop = true;
    swapper.join();
    EXPECT_TRUE(fs::exists(outside / "0000000001_0.nuv"));
    EXPECT_TRUE(fs::exists(outside / "sub/precious.txt"));
    // Both counts above zero show that swaps and deletes really overlapped, so the surviving
    // outside files mean something.
    EXPECT_GT(swaps.load(), 0);
    EXPECT_GT(deletes, 0);
}

// Each of the three deletes runs in the race; DeleteBookFolder ignores the path and names "alice",
// "1", which is the same folder, and the generator uses each name as the test name's suffix.
INSTANTIATE_TEST_SUITE_P(
    Deletes, DeleteRace,
    ::testing::Values(RacedDelete {"DeleteFolder", [](const std::string& book) { DeleteFolder(book); }},
                      RacedDelete {"DeleteBookFolder", [](const std::string&) { DeleteBookFolder("alice", "1"); }},
                      RacedDelete {"DeletePackFile",
                                   [](const std::string& book) { DeletePackFile(book + "/0000000001_0.nuv"); }}),
    [](const ::testing::TestParamInfo<RacedDelete>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillby
