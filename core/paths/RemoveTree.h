#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/util/FileDescriptor.h"

namespace quillby {

// Deleting under a folder that someone else can change while we work: every step goes through
// descriptors and never follows a link, so a link swapped in after a check cannot send the
// deletion elsewhere. A link met on the way is removed itself or stops the walk; it is never
// entered.

// Opens the folder `relative` below the open folder `at`, one component at a time, refusing links
// and ".." (an empty path opens `at` again). Owns nothing (negative) when a component is missing,
// is not a folder or is a link.
FileDescriptor OpenFolderBeneath(int at, const std::filesystem::path& relative);

// The names in the open folder `folder`, without "." and "..".
std::vector<std::string> FolderNames(int folder);

// Removes the folder `name` of the open folder `parent` with everything below it. False when
// `name` is not a folder (a link to a folder is not one) or something below could not be removed.
bool RemoveTreeAt(int parent, const std::string& name);

// Removes whatever `name` of the open folder `parent` is: a file or a link itself, a folder with
// everything below it. True when it is gone.
bool RemoveEntryAt(int parent, const std::string& name);

}  // namespace quillby
