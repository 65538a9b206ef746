/*
 * Tests the kind of a path's own entry through symlink_status with an error code, so none of the
 * tests throws and a failed status reads as false.
 */
#include "core/paths/PathKinds.h"

#include <system_error>

namespace fs = std::filesystem;

namespace quillby {

bool IsFileNoFollow(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

bool IsFolderNoFollow(const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

bool ExistsNoFollow(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace quillby
