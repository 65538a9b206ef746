/*
 * Start-up sweep over three places. The settings file's folder and the data folder lose the files
 * that IsTemporaryFileName accepts, then every book folder loses its EPUB staging entries. The top
 * folders are opened following links, and everything below them goes through OpenFolderBeneath,
 * which refuses links. Anything that cannot be opened is skipped.
 */
#include "core/paths/StaleTemporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/paths/DataFolders.h"
#include "core/paths/RemoveTree.h"
#include "core/settings/Settings.h"
#include "core/util/Files.h"

namespace quillby {
namespace {

FileDescriptor OpenFolder(const std::string& path)
{
    return FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Files (and links) only: a folder that happens to carry such a name is not ours to remove.
void RemoveTemporaryFilesIn(const std::string& folder)
{
    const FileDescriptor dir = OpenFolder(folder);
    if (dir.get() < 0)
        return;
    for (const std::string& name : FolderNames(dir.get())) {
        // unlinkat without AT_REMOVEDIR fails on a folder, so a folder with such a name stays. The
        // result is not checked.
        if (IsTemporaryFileName(name))
            ::unlinkat(dir.get(), name.c_str(), 0);
    }
}

// <resource folder><user>/<book>/temp.unpacking-XXXXXX
void RemoveEpubStaging()
{
    const FileDescriptor resources = OpenFolder(GetResourceFolder());
    if (resources.get() < 0)
        return;
    for (const std::string& user : FolderNames(resources.get())) {
        // A user entry that is a link or not a folder fails to open and is skipped.
        const FileDescriptor userFolder = OpenFolderBeneath(resources.get(), user);
        if (userFolder.get() < 0)
            continue;
        for (const std::string& book : FolderNames(userFolder.get())) {
            const FileDescriptor bookFolder = OpenFolderBeneath(userFolder.get(), book);
            if (bookFolder.get() < 0)
                continue;
            for (const std::string& name : FolderNames(bookFolder.get())) {
                // RemoveEntryAt removes a staging folder together with everything in it.
                if (name.starts_with(kEpubStagingPrefix))
                    RemoveEntryAt(bookFolder.get(), name);
            }
        }
    }
}

}  // namespace

void RemoveStaleTemporaries()
{
    RemoveTemporaryFilesIn(std::filesystem::path(GetSettingsFilePath()).parent_path().string());
    RemoveTemporaryFilesIn(GetDataFolder());
    RemoveEpubStaging();
}

}  // namespace quillby
