#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillby {

// Every file an open book reads, rewrites or serves must lie inside the book's unpacked folder:
// paths in container.xml, the OPF, the NCX and the chapters' links are written by whoever made the
// book. The path is resolved against `root` ('/' separators, "." and ".." applied); it is refused
// when it is empty, holds a NUL or a backslash, is absolute, or lands outside the root, either as
// written or once symbolic links are followed. The file need not exist.
std::optional<std::filesystem::path> ResolveInsideBook(const std::filesystem::path& root, std::string_view relative);

// The same file as a path in the book ('/' separators, relative to `root`): two hrefs name one file
// exactly when their paths in the book are equal.
std::optional<std::string> ResolvePathInBook(const std::filesystem::path& root, std::string_view relative);

}  // namespace quillby
