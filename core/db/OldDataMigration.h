#pragma once

#include <string>
#include <vector>

namespace quillby {

// Where an older installation on this machine may have left data, and the copy of that data into
// the data folder (run once, by the schema step from 18 to 19).
//
// On Linux the old places are:
//   - the old all-users database: /var/lib/tomeva/tomeva.dll, the machine-wide data folder of an
//     installation that kept one library for every user;
//   - the program folder (the folder of the running executable), where an old installation kept
//     "PrgCfg.crx", "nuvread" and "Thumbnail" beside the program.
// The per-user "virtual store" copies of the Windows program folder have no counterpart here.
// QUILLBY_SYSTEM_ROOT, when set, is put in front of the machine-wide paths (tests use a temporary
// tree for them).
std::string SystemRootPrefix();

struct OldDataSources {
    std::string oldDatabase;  // file copied as <data folder>/tomeva.dll
    std::vector<std::string> oldFolders;  // searched in order for PrgCfg.crx, nuvread, Thumbnail
};

OldDataSources DefaultOldDataSources();

// Copies each of the database, "PrgCfg.crx", the reader resources ("nuvread") and the thumbnails
// ("Thumbnail") that is missing in dataFolder from the first source that has it. Nothing that
// exists in the data folder is overwritten; failures are ignored. Each file arrives under a
// temporary name and is renamed into place when whole, and a folder item's copy is recorded in the
// data folder until it ends, so a run killed during the copy is finished by the next run.
void MigrateOldData(const std::string& dataFolder, const OldDataSources& sources);
void MigrateOldData();

}  // namespace quillby
