/*
 * Returns QUILLBY_FILE_VERSION, a macro that must be defined when this file is compiled.
 */
#include "core/util/Version.h"

namespace quillby {

std::string GetFileVersion()
{
    return QUILLBY_FILE_VERSION;
}

}  // namespace quillby
