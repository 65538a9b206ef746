#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <poll.h>
#include <set>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "core/util/FileDescriptor.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/db/DbTestSupport.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

// Every entry under `folder`, as paths relative to it.
std::set<std::string> TreeOf(const fs::path& folder)
{
    std::set<std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        entries.insert(fs::relative(entry.path(), folder).string());
    return entries;
}

// Counts the files of one folder that another process has opened for reading and closed again.
class ReadsWatch {
public:
    explicit ReadsWatch(const fs::path& folder) : fd_(::inotify_init1(IN_CLOEXEC))
    {
        if (fd_.get() < 0 || ::inotify_add_watch(fd_.get(), folder.c_str(), IN_CLOSE_NOWRITE) < 0)
            throw std::runtime_error("inotify is not available");
    }

    // True once `count` files were read; false when nothing happens for 30 s.
    bool WaitFor(int count)
    {
        alignas(inotify_event) char buffer[16384];
        while (seen_ < count) {
            pollfd wait {fd_.get(), POLLIN, 0};
            if (::poll(&wait, 1, 30000) <= 0)
                return false;
            const ssize_t got = ::read(fd_.get(), buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                seen_ += (event->mask & IN_ISDIR) == 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return true;
    }

private:
    FileDescriptor fd_;
    int seen_ = 0;
};

// A start killed while it copies an old installation's packs: the next start finishes the copy,
// every pack whole, and leaves nothing under a temporary name.
TEST(OldDataMigrationTest, StartKilledDuringTheCopyIsFinishedByTheNextStart)
{
    constexpr int kPacks = 200;
    const fs::path root = test::MakeTempDir("killed");
    const fs::path old = root / "old-program";
    const fs::path packs = old / "nuvread" / "resource" / "alice" / "9";
    std::map<std::string, std::string> expected;
    for (int i = 0; i < kPacks; ++i) {
        const std::string name = "0000000009_" + std::to_string(i) + ".nuv";
        // Differing sizes, so a part of one pack is never mistaken for a whole one.
        expected[name] = std::string(8192 + i * 97, static_cast<char>('a' + i % 26));
        test::WriteFileBytes(packs / name, expected[name]);
    }
    const fs::path data = root / "tomeva";
    const fs::path database = data / "tomeva.dll";
    test::MakeDatabaseAtVersion(database, 18);
    const DatabaseLocations locations {
        database.string(), test::TemplateDatabasePath().string(), {(root / "absent.dll").string(), {old.string()}}};

    ReadsWatch reads(packs);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            UpgradeDatabase(locations);
        } catch (...) { }
        ::_exit(0);
    }
    const bool started = reads.WaitFor(10);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(started);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the first start ended before it was killed";
    const fs::path arrived = data / "nuvread" / "resource" / "alice" / "9";
    ASSERT_LT(fs::is_directory(arrived) ? TreeOf(arrived).size() : 0u, size_t {kPacks})
        << "the kill came after the copy ended";
    EXPECT_EQ(LocalDatabase(database.string()).GetSchemaVersion(), "18");

    UpgradeDatabase(locations);
    EXPECT_EQ(LocalDatabase(database.string()).GetSchemaVersion(), "22");
    std::set<std::string> wanted = {"tomeva.dll", "nuvread", "nuvread/resource", "nuvread/resource/alice",
                                    "nuvread/resource/alice/9"};
    std::vector<std::string> notWhole;
    for (const auto& [name, bytes] : expected) {
        wanted.insert("nuvread/resource/alice/9/" + name);
        if (test::ReadFileBytes(arrived / name) != bytes)
            notWhole.push_back(name);
    }
    EXPECT_EQ(notWhole, std::vector<std::string> {});
    EXPECT_EQ(TreeOf(data), wanted) << "a pack missing, or a temporary file or record left";
}

}  // namespace
}  // namespace quillby
