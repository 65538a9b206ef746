#pragma once

#include <string>

namespace quillby {

// Where the reader keeps its data on Linux. Folder results end in '/'.
//   data root      $XDG_DATA_HOME, or ~/.local/share        (no trailing '/')
//   data folder    <root>/tomeva/                           (created 0700 by whoever creates it)
//   database       <root>/tomeva/tomeva.dll                 (0600)
//   resources      <root>/tomeva/nuvread/resource/
//   thumbnails     <root>/tomeva/Thumbnail/
//   program folder the folder of /proc/self/exe
std::string GetDataRoot();
// $HOME, or the account's home folder when HOME is unset or empty; settings and data both use it.
std::string GetHomeFolder();
std::string GetDataFolder();
std::string GetDatabasePath();
std::string GetResourceFolder();
std::string GetThumbnailFolder();
std::string GetExeFolder();

// The single-instance lock file of the reader; the reset tool checks it too.
//   $XDG_RUNTIME_DIR/quillby-elibrary.lock when that is an absolute path to a folder,
//   else <data folder>instance.lock
std::string GetInstanceLockPath();

// Creates the data folder (and a missing data root) private to the user: 0700. An existing data
// folder of ours is set to 0700. False when it cannot be made.
bool EnsureDataFolder();

// Input checks for names that become path components.
bool IsValidBookId(const std::string& bookId);  // decimal digits only, not empty
// One path component: not empty, not "." or "..", no '/', '\\' or NUL ("john..doe" is fine).
bool IsValidUserName(const std::string& userName);

// True when `path`, with links resolved as far as it exists, lies inside `root` (or is root).
bool IsPathInside(const std::string& root, const std::string& path);

// Exists under exactly this name, case included (a path ending in '/' answers false).
bool FileEntryExists(const std::string& path, const std::string& name);

// Deletes a folder tree; false when it is not an existing folder (a link is not one) or the deletion
// fails. Refuses (false) anything that does not lie inside the data folder. The path is resolved
// and checked once; the deletion then goes by descriptors and follows no link, so a link swapped
// into the path meanwhile cannot take it outside.
bool DeleteFolder(const std::string& path);
// The same below `root` in place of the data folder: refuses anything not strictly inside it.
bool DeleteFolderInside(const std::string& root, const std::string& path);

// Deletes <resources><userName>/<bookId>; refuses invalid names. Result not reported.
void DeleteBookFolder(const std::string& userName, const std::string& bookId);

// Deletes a pack file named by the "deleteThisFile" setting: only a file (not a link) whose name
// ends in ".nuv" inside the resource folder, reached as DeleteFolder reaches its folder. False when
// refused or not deleted.
bool DeletePackFile(const std::string& path);

// Deletes the database file with its -journal, -wal and -shm files; false when any remains.
bool DeleteDatabaseFile();

}  // namespace quillby
