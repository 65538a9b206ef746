#pragma once

#include <cstdint>
#include <string>

namespace quillby {

// Free bytes on the file system that holds a folder.
class IFreeDiskSpace {
public:
    virtual ~IFreeDiskSpace() = default;
    virtual std::int64_t FreeBytes(const std::string& folder) = 0;  // -1 when unknown
};

class SystemFreeDiskSpace final : public IFreeDiskSpace {
public:
    std::int64_t FreeBytes(const std::string& folder) override;
};

}  // namespace quillby
