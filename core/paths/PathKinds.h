#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillby {

// What stands at a path, links not followed: a link to a file is neither a file nor a folder, and
// a dangling link exists. Errors count as "no".
bool IsFileNoFollow(const std::filesystem::path& path);
bool IsFolderNoFollow(const std::filesystem::path& path);
bool ExistsNoFollow(const std::filesystem::path& path);

// `folder / name` for the first of `folders` where that is of the wanted kind; nullopt when none is.
template <typename Folders, typename IsKind>
std::optional<std::filesystem::path> FirstInFolders(const Folders& folders, const std::string& name, IsKind isKind)
{
    for (const auto& folder : folders) {
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (isKind(candidate))
            return candidate;
    }
    return std::nullopt;
}

}  // namespace quillby
