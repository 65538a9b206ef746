#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace quillby {

// The whole content of a file; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes `bytes` to a temporary name in the file's own folder, flushes it to the disk, renames it over
// `path` and flushes the folder, so a reader (or the next start after a crash) sees the old file or
// the new one, never a part. On failure nothing is left under a temporary name, errno holds the
// cause and `error` (when given) says why.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode = 0600,
                         std::string* error = nullptr);

// The temporary names WriteFileAtomically uses: "<file name>.tmp-XXXXXX".
inline constexpr std::string_view kTemporaryInfix = ".tmp-";
bool IsTemporaryFileName(std::string_view fileName);

// Flushes a folder's entries (a rename inside it) to the disk; false when it cannot be opened.
bool SyncFolder(const std::string& folder);

}  // namespace quillby
