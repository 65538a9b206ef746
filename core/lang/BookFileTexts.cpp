#include "core/lang/BookFileTexts.h"

#include <cerrno>
#include <system_error>

namespace quillby {

std::string download_text::NotSaved(const std::string& cause)
{
    // The free-space guard's own words come first when the disk is full.
    const std::string full = std::error_code(ENOSPC, std::generic_category()).message();
    return (cause == full ? std::string(kLowFreeSpace) + "\r" : std::string()) +
        "The book could not be saved: " + cause;
}

}  // namespace quillby
