/*
 * Moves an old per-machine installation's data into a per-user target folder. RelocateOldData
 * makes the target with mode 0700 when needed, then, for each item, skips what the target already
 * has and hands the first source found to MovePath. MovePath renames, falls back to CopyThenRemove
 * across file systems, and merges a folder into an existing one entry by entry.
 */
#include "tools/relocator/DataRelocation.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "core/db/OldDataMigration.h"
#include "core/paths/DataFolders.h"
#include "core/paths/PathKinds.h"

namespace fs = std::filesystem;

namespace quillby::relocator {
namespace {

// Across file systems: a whole copy under a temporary name beside the target, renamed into place,
// and only then the source removed.
bool CopyThenRemove(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    // The temporary lives in the target's folder so the final rename stays on one file system; a
    // leftover of that name is cleared first.
    const fs::path temp = to.parent_path() / (".relocating-" + to.filename().string());
    fs::remove_all(temp, ec);
    fs::copy(from, temp, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        fs::remove_all(temp, ec);
        return false;
    }
    fs::rename(temp, to, ec);
    if (ec) {
        fs::remove_all(temp, ec);
        return false;
    }
    // The source is removed only after the rename succeeded, so a failed copy never loses it.
    fs::remove_all(from, ec);
    return !ec;
}

void MoveFirstFile(const fs::path& target, const std::string& name, std::initializer_list<fs::path> folders)
{
    if (ExistsNoFollow(target / name))
        return;
    if (const auto source = FirstInFolders(folders, name, IsFileNoFollow))
        MovePath(*source, target / name);
}

void MoveFirstFolder(const fs::path& target, const std::string& name, const fs::path& missingWhen,
                     std::initializer_list<fs::path> folders)
{
    // For "nuvread" the test is its "resource" subfolder, so a target "nuvread" lacking it still
    // gets the source merged in by MovePath.
    if (IsFolderNoFollow(missingWhen))
        return;
    if (const auto source = FirstInFolders(folders, name, IsFolderNoFollow))
        MovePath(*source, target / name);
}

}  // namespace

RelocationPlaces DefaultRelocationPlaces()
{
    const std::string system = SystemRootPrefix();
    const fs::path root = GetDataRoot();
    return RelocationPlaces {
        root / "nuv",
        root / "VirtualStore" / "opt" / "ORT Media" / "NUV",
        fs::path(system + "/opt/ORT Media/NUV"),
        fs::path(system + "/var/lib/nuv/nuv.dll"),
    };
}

bool MovePath(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    if (!ExistsNoFollow(to)) {
        if (::rename(from.c_str(), to.c_str()) == 0)
            return true;
        // Only a cross-device rename falls back to copying; any other rename failure returns
        // false.
        return errno == EXDEV && CopyThenRemove(from, to);
    }
    if (!IsFolderNoFollow(from) || !IsFolderNoFollow(to))
        return false;  // never replace what is already there
    bool allMoved = true;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec))
        allMoved = MovePath(entry.path(), to / entry.path().filename()) && allMoved;
    if (ec)
        return false;
    // A source folder still holding entries that could not move makes this removal fail, leaving
    // it in place and giving false.
    fs::remove(from, ec);  // only when it is empty now
    return allMoved && !ec;
}

void RelocateOldData(const RelocationPlaces& places)
{
    const fs::path& target = places.target;
    if (!IsFolderNoFollow(target)) {
        fs::create_directories(target);
        ::chmod(target.c_str(), 0700);
    }
    if (!ExistsNoFollow(target / "nuv.dll") && IsFileNoFollow(places.oldDatabase))
        MovePath(places.oldDatabase, target / "nuv.dll");
    MoveFirstFile(target, "PrgCfg.crx", {places.virtualStore, places.oldProgram});
    MoveFirstFolder(target, "nuvread", target / "nuvread" / "resource", {places.virtualStore, places.oldProgram});
    MoveFirstFolder(target, "Thumbnail", target / "Thumbnail", {places.virtualStore, places.oldProgram});
}

}  // namespace quillby::relocator
