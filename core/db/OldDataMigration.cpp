#include "core/db/OldDataMigration.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "core/paths/DataFolders.h"
#include "core/paths/PathKinds.h"
#include "core/util/DebugLog.h"
#include "core/util/FileDescriptor.h"
#include "core/util/Files.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

// Every file is first copied to this one name in the data folder and renamed into place only when
// it is whole, so a start killed during the copy leaves no part of a file under a real name. The
// name lies outside the copied trees, so it can never stand for one of the old files.
constexpr const char* kPartialFile = ".old-data-copy.part";

// Present in the data folder while the copy of a folder item runs. A start killed during the copy
// leaves the target folder half filled, which would otherwise count as present forever; while the
// record is there the next start copies the rest.
fs::path InProgressRecord(const fs::path& dataFolder, const std::string& item)
{
    return dataFolder / (".old-data-copy." + item);
}

bool CreateRecord(const fs::path& record)
{
    FileDescriptor file(::open(record.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.get() < 0 || ::fsync(file.get()) != 0)
        return false;
    return SyncFolder(record.parent_path().string());
}

void RemoveRecord(const fs::path& record)
{
    ::unlink(record.c_str());
    SyncFolder(record.parent_path().string());
}

// Moves `from` to `to` unless something already stands there; nothing is ever replaced.
bool RenameNoReplace(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link fails as well when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

// Copies one file to `target` when nothing stands there, through the partial name: the copy is
// flushed to the disk before it takes its name. `mode`, when given, is set before the rename.
bool PlaceCopy(const fs::path& source, const fs::path& target, const fs::path& partial,
               std::optional<mode_t> mode = std::nullopt)
{
    ::unlink(partial.c_str());  // what a killed start left
    if (ExistsNoFollow(target))
        return true;
    std::error_code ec;
    fs::copy_file(source, partial, ec);
    bool whole = !ec;
    if (whole) {
        FileDescriptor file(::open(partial.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        whole = file.get() >= 0 && (!mode || ::fchmod(file.get(), *mode) == 0) && ::fsync(file.get()) == 0;
    }
    if (whole && RenameNoReplace(partial, target))
        return true;
    const int error = ec ? ec.value() : errno;
    ::unlink(partial.c_str());
    DebugLog("MigrateOldData: copy of " + source.string() + " failed: " + std::generic_category().message(error));
    return false;
}

// Copies the files of `source` that are missing under `target`, folder by folder; files already
// there stay as they are. Links and other special files are not followed or copied, so nothing
// outside the old folder is read.
void CopyTreeMissing(const fs::path& source, const fs::path& target, const fs::path& partial)
{
    std::error_code ec;
    if (!IsFolderNoFollow(target)) {
        fs::create_directory(target, ec);
        if (ec) {
            DebugLog("MigrateOldData: cannot create " + target.string() + ": " + ec.message());
            return;
        }
    }
    for (fs::directory_iterator entry(source, ec), end; !ec && entry != end; entry.increment(ec)) {
        const fs::path& from = entry->path();
        const fs::path to = target / from.filename();
        if (IsFolderNoFollow(from))
            CopyTreeMissing(from, to, partial);
        else if (IsFileNoFollow(from))
            PlaceCopy(from, to, partial);
    }
    if (ec)
        DebugLog("MigrateOldData: cannot read " + source.string() + ": " + ec.message());
    SyncFolder(target.string());  // the new names reach the disk before the item counts as done
}

}  // namespace

std::string SystemRootPrefix()
{
    const char* prefix = std::getenv("QUILLBY_SYSTEM_ROOT");
    std::string result = prefix != nullptr ? prefix : "";
    while (!result.empty() && result.back() == '/')
        result.pop_back();
    return result;
}

OldDataSources DefaultOldDataSources()
{
    return OldDataSources {SystemRootPrefix() + "/var/lib/tomeva/tomeva.dll", {GetExeFolder()}};
}

void MigrateOldData(const std::string& dataFolder, const OldDataSources& sources)
{
    const fs::path data(dataFolder);
    std::error_code ec;
    if (!IsFolderNoFollow(data)) {
        fs::create_directories(data, ec);
        ::chmod(data.c_str(), 0700);
    }
    const fs::path partial = data / kPartialFile;

    if (IsFileNoFollow(sources.oldDatabase))
        PlaceCopy(sources.oldDatabase, data / "tomeva.dll", partial, 0600);

    if (const auto source = FirstInFolders(sources.oldFolders, "PrgCfg.crx", IsFileNoFollow))
        PlaceCopy(*source, data / "PrgCfg.crx", partial);

    const std::pair<const char*, fs::path> folders[] = {
        {"nuvread", data / "nuvread" / "resource"},
        {"Thumbnail", data / "Thumbnail"},
    };
    for (const auto& [name, missingWhen] : folders) {
        const fs::path record = InProgressRecord(data, name);
        const bool unfinished = ExistsNoFollow(record);
        if (!unfinished && IsFolderNoFollow(missingWhen))
            continue;
        const auto source = FirstInFolders(sources.oldFolders, name, IsFolderNoFollow);
        if (source && (unfinished || CreateRecord(record)))
            CopyTreeMissing(*source, data / name, partial);
        if (source || unfinished)
            RemoveRecord(record);
    }
    ::unlink(partial.c_str());
}

void MigrateOldData()
{
    MigrateOldData(GetDataFolder(), DefaultOldDataSources());
}

}  // namespace quillby
