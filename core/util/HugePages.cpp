/*
 * Rounds the start up and the end down to 2 MiB boundaries, and advises only the whole huge pages
 * between them.
 */
#include "core/util/HugePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace quillby {

void AdviseHugePages(void* data, std::size_t bytes)
{
    constexpr std::uintptr_t kHugePage = std::uintptr_t {2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    // For example, 2 MiB starting 1 MiB past a boundary gives first equal to end at the next
    // boundary, so nothing is advised.
    const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (data != nullptr && first < end)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace quillby
