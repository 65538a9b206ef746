#pragma once

#include <filesystem>
#include <string>

namespace quillby::relocator {

// The places of an old per-machine installation and the per-user folder its data moves to.
// On Linux:
//   target      <data root>/nuv                         ($XDG_DATA_HOME/nuv)
//   oldProgram  /opt/ORT Media/NUV                      the old program folder
//   virtualStore <data root>/VirtualStore/opt/ORT Media/NUV
//               the per-user shadow of the old program folder, searched first
//   oldDatabase /var/lib/nuv/nuv.dll                    the old all-users database
// QUILLBY_SYSTEM_ROOT, when set, is put in front of the machine-wide paths.
struct RelocationPlaces {
    std::filesystem::path target;
    std::filesystem::path virtualStore;
    std::filesystem::path oldProgram;
    std::filesystem::path oldDatabase;
};

RelocationPlaces DefaultRelocationPlaces();

// Moves each item that is missing in the target from the first source that has it: the database,
// "PrgCfg.crx", the reader resources ("nuvread") and the thumbnails ("Thumbnail"). A failed move
// is not an error. Raises std::filesystem::filesystem_error when the target cannot be made.
void RelocateOldData(const RelocationPlaces& places);

// Moves a file or a whole folder to `to`, also across file systems (copy, then delete the source).
// A folder moved onto an existing folder is merged; entries already at the target stay and their
// sources are left in place. False when anything could not be moved.
bool MovePath(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace quillby::relocator
