/*
 * Reports free space for the folder's file system from std::filesystem::space, using the space
 * available to this process rather than the total free space.
 */
#include "app/seams/FreeDiskSpace.h"

#include <filesystem>

namespace quillby {

std::int64_t SystemFreeDiskSpace::FreeBytes(const std::string& folder)
{
    std::error_code error;
    const auto info = std::filesystem::space(folder, error);
    // The error_code overload does not throw; any failure gives -1.
    if (error)
        return -1;
    return static_cast<std::int64_t>(info.available);
}

}  // namespace quillby
