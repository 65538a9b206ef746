#include "core/paths/RemoveTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace quillby {
namespace {

// O_NOFOLLOW makes opening a link fail (ELOOP) instead of opening what it points to.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

}  // namespace

FileDescriptor OpenFolderBeneath(int at, const std::filesystem::path& relative)
{
    FileDescriptor current(::openat(at, ".", kFolderFlags));
    for (const std::filesystem::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".")
            continue;
        if (name == ".." || name == "/")
            return FileDescriptor(-1);
        FileDescriptor next(::openat(current.get(), name.c_str(), kFolderFlags));
        if (next.get() < 0)
            return next;
        current = std::move(next);
    }
    return current;
}

std::vector<std::string> FolderNames(int folder)
{
    std::vector<std::string> names;
    // A descriptor of its own: the listing's read position is not shared with `folder`.
    FileDescriptor listing(::openat(folder, ".", kFolderFlags));
    if (listing.get() < 0)
        return names;
    DirHandle dir(::fdopendir(listing.get()));
    if (!dir)
        return names;
    listing.release();  // the DIR owns it now
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

bool RemoveEntryAt(int parent, const std::string& name)
{
    // Files and links go at once; a folder answers EISDIR (EPERM on some systems).
    if (::unlinkat(parent, name.c_str(), 0) == 0 || errno == ENOENT)
        return true;
    if (errno != EISDIR && errno != EPERM)
        return false;
    return RemoveTreeAt(parent, name);
}

bool RemoveTreeAt(int parent, const std::string& name)
{
    // The folder is held by its descriptor: renaming it or swapping a link in its place from now on
    // cannot change which entries go. One descriptor per level is open at a time.
    const FileDescriptor folder(::openat(parent, name.c_str(), kFolderFlags));
    if (folder.get() < 0)
        return false;
    // Listed before removing, so the removals do not disturb the listing.
    bool emptied = true;
    for (const std::string& entry : FolderNames(folder.get()))
        emptied = RemoveEntryAt(folder.get(), entry) && emptied;
    // A link swapped in for the folder by now is not removed here (ENOTDIR).
    return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 && emptied;
}

}  // namespace quillby
