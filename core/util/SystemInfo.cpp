#include "core/util/SystemInfo.h"

#include <unistd.h>

namespace quillby {

std::string GetDeviceName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return std::string(name);  // up to the first zero byte
}

}  // namespace quillby
