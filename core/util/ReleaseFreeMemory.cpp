/*
 * On glibc this calls malloc_trim(0); elsewhere it does nothing.
 */
#include "core/util/ReleaseFreeMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillby {

void ReleaseFreeMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace quillby
