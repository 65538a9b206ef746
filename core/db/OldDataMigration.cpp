#include "core/db/OldDataMigration.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "core/paths/DataFolders.h"
#include "core/paths/PathKinds.h"
#include "core/util/DebugLog.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

void CopyFileIfMissing(const fs::path& source, const fs::path& target)
{
    std::error_code ec;
    fs::copy_file(source, target, fs::copy_options::skip_existing, ec);
    if (ec)
        DebugLog("MigrateOldData: copy of " + source.string() + " failed: " + ec.message());
}

// The whole folder lands under the data folder with its own name; files already there stay.
// Links are not followed, so nothing outside the old folder is copied.
void CopyFolderInto(const fs::path& source, const fs::path& dataFolder)
{
    std::error_code ec;
    const fs::path target = dataFolder / source.filename();
    fs::create_directories(target, ec);
    fs::copy(source, target,
             fs::copy_options::recursive | fs::copy_options::skip_existing | fs::copy_options::skip_symlinks, ec);
    if (ec)
        DebugLog("MigrateOldData: copy of " + source.string() + " failed: " + ec.message());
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

    if (!ExistsNoFollow(data / "tomeva.dll") && IsFileNoFollow(sources.oldDatabase)) {
        CopyFileIfMissing(sources.oldDatabase, data / "tomeva.dll");
        ::chmod((data / "tomeva.dll").c_str(), 0600);
    }

    if (!ExistsNoFollow(data / "PrgCfg.crx")) {
        if (const auto source = FirstInFolders(sources.oldFolders, "PrgCfg.crx", IsFileNoFollow))
            CopyFileIfMissing(*source, data / "PrgCfg.crx");
    }

    const std::pair<const char*, fs::path> folders[] = {
        {"nuvread", data / "nuvread" / "resource"},
        {"Thumbnail", data / "Thumbnail"},
    };
    for (const auto& [name, missingWhen] : folders) {
        if (IsFolderNoFollow(missingWhen))
            continue;
        if (const auto source = FirstInFolders(sources.oldFolders, name, IsFolderNoFollow))
            CopyFolderInto(*source, data);
    }
}

void MigrateOldData()
{
    MigrateOldData(GetDataFolder(), DefaultOldDataSources());
}

}  // namespace quillby
