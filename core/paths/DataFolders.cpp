#include "core/paths/DataFolders.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "core/paths/RemoveTree.h"
#include "core/util/TextUtil.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

std::string EnvValue(const char* name)
{
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Links resolved for the part that exists, "." and ".." folded for the rest.
fs::path Resolve(const std::string& path)
{
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(fs::absolute(fs::path(WithoutTrailingSlashes(path)), ec), ec);
    if (ec)
        return {};
    return resolved.lexically_normal();
}

bool IsStrictlyInside(const std::string& root, const std::string& path)
{
    return IsPathInside(root, path) && Resolve(path) != Resolve(root);
}

// The entry `path` names, found once: the path and `root` resolved, the path checked to lie strictly
// inside the root, and the folder holding it opened from the root without following links. The
// last name itself is not resolved, so a link there stays a link. Nothing when the entry is missing,
// a link or outside.
struct EntryInside {
    FileDescriptor holder;
    std::string name;
};

std::optional<EntryInside> FindEntryInside(const std::string& root, const std::string& path)
{
    const std::string literal = WithoutTrailingSlashes(path);
    struct stat info { };
    if (literal.empty() || lstat(literal.c_str(), &info) != 0 || S_ISLNK(info.st_mode))
        return std::nullopt;
    const fs::path base = Resolve(root);
    const fs::path target = Resolve(literal);
    if (base.empty() || target.empty() || !IsStrictlyInside(base.string(), target.string()))
        return std::nullopt;
    const fs::path relative = target.lexically_relative(base);
    const FileDescriptor rootFolder(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (rootFolder.get() < 0)
        return std::nullopt;
    EntryInside entry {OpenFolderBeneath(rootFolder.get(), relative.parent_path()), relative.filename().string()};
    if (entry.holder.get() < 0 || entry.name.empty() || entry.name == "." || entry.name == "..")
        return std::nullopt;
    return entry;
}

bool EntryExists(const std::string& path)
{
    struct stat info { };
    return lstat(path.c_str(), &info) == 0;
}

bool HasWildcard(const std::string& name)
{
    return name.find_first_of("*?[") != std::string::npos;
}

}  // namespace

std::string GetHomeFolder()
{
    std::string home = EnvValue("HOME");
    if (!home.empty())
        return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr)
        return result->pw_dir;
    return {};
}

std::string GetDataRoot()
{
    // Per the XDG rules a relative XDG_DATA_HOME is ignored.
    std::string root = EnvValue("XDG_DATA_HOME");
    if (root.empty() || root.front() != '/')
        root = GetHomeFolder() + "/.local/share";
    return WithoutTrailingSlashes(root);
}

std::string GetDataFolder()
{
    return GetDataRoot() + "/tomeva/";
}
std::string GetDatabasePath()
{
    return GetDataFolder() + "tomeva.dll";
}
std::string GetResourceFolder()
{
    return GetDataFolder() + "nuvread/resource/";
}
std::string GetThumbnailFolder()
{
    return GetDataFolder() + "Thumbnail/";
}

std::string GetExeFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "/";
    std::string folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string GetInstanceLockPath()
{
    // Beside the database it guards: resetlib and the reader must find the same file whatever
    // their environments say (a runtime folder differs between a session and a terminal).
    return GetDataFolder() + "instance.lock";
}

bool EnsureDataFolder()
{
    const std::string folder = WithoutTrailingSlashes(GetDataFolder());
    std::error_code ec;
    const fs::path root = GetDataRoot();
    if (!fs::exists(root, ec)) {
        // The XDG base folders are private to their user.
        fs::create_directories(root, ec);
        if (ec)
            return false;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info { };
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if ((info.st_mode & 0777) != 0700 && info.st_uid == geteuid())
        chmod(folder.c_str(), 0700);
    return true;
}

bool IsValidBookId(const std::string& bookId)
{
    return IsDecimalDigits(bookId);
}

bool IsValidUserName(const std::string& userName)
{
    // "john..doe" is one component; only "." and ".." themselves lead elsewhere.
    if (userName.empty() || userName == "." || userName == "..")
        return false;
    return userName.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool IsPathInside(const std::string& root, const std::string& path)
{
    if (root.empty() || path.empty())
        return false;
    const fs::path base = Resolve(root);
    const fs::path target = Resolve(path);
    if (base.empty() || target.empty())
        return false;
    auto b = base.begin();
    auto t = target.begin();
    for (; b != base.end(); ++b, ++t) {
        if (b->empty())  // a trailing separator of the root
            continue;
        if (t == target.end() || *b != *t)
            return false;
    }
    return true;
}

bool FileEntryExists(const std::string& path, const std::string& name)
{
    if (path.empty() || path.back() == '/')
        return false;
    const fs::path p(path);
    const std::string pattern = p.filename().string();
    if (!HasWildcard(pattern))
        return pattern == name && EntryExists(path);
    // A folder and a pattern: some matching entry carries exactly this name.
    std::error_code ec;
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string entryName = entry.path().filename().string();
        if (entryName == name && fnmatch(pattern.c_str(), entryName.c_str(), FNM_PERIOD) == 0)
            return true;
    }
    return false;
}

bool DeleteFolder(const std::string& path)
{
    return DeleteFolderInside(GetDataFolder(), path);
}

bool DeleteFolderInside(const std::string& root, const std::string& path)
{
    std::optional<EntryInside> entry = FindEntryInside(root, path);
    return entry && RemoveTreeAt(entry->holder.get(), entry->name);
}

void DeleteBookFolder(const std::string& userName, const std::string& bookId)
{
    if (!IsValidUserName(userName) || !IsValidBookId(bookId))
        return;
    DeleteFolder(GetResourceFolder() + userName + "/" + bookId);
}

bool DeletePackFile(const std::string& path)
{
    const std::string suffix = ".nuv";
    std::optional<EntryInside> entry = FindEntryInside(GetResourceFolder(), path);
    if (!entry || entry->name.size() <= suffix.size() ||
        entry->name.compare(entry->name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    // A link swapped in after this test is removed itself by unlinkat, never what it points to.
    struct stat info { };
    if (fstatat(entry->holder.get(), entry->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return false;
    return unlinkat(entry->holder.get(), entry->name.c_str(), 0) == 0;
}

bool DeleteDatabaseFile()
{
    const std::string database = GetDatabasePath();
    if (!IsStrictlyInside(GetDataFolder(), database))
        return false;
    bool allGone = true;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const std::string file = database + suffix;
        if (unlink(file.c_str()) != 0 && errno != ENOENT)
            allGone = false;
        if (EntryExists(file))
            allGone = false;
    }
    return allGone;
}

}  // namespace quillby
