#pragma once

#include <string_view>

namespace quillby {

// The staging folders an EPUB container is unpacked into, "<book folder>temp.unpacking-XXXXXX",
// before they are renamed to temp/.
inline constexpr std::string_view kEpubStagingPrefix = "temp.unpacking-";

// Removes what a run that ended in the middle of a write left behind: temporary files of the
// settings file ("<file>.tmp-XXXXXX" in its folder), temporary files in the data folder (the
// template copy) and EPUB staging folders in every book folder. Links are removed themselves,
// never followed. Called once at start, while this process holds the instance lock and before
// anything writes.
void RemoveStaleTemporaries();

}  // namespace quillby
