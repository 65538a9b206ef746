/*
 * Opens the file in a context of its own and compares its page count with `pages`; any MuPDF error
 * is logged and gives false.
 */
#include "engines/render/PackCheck.h"

#include "core/util/DebugLog.h"
#include "engines/render/MuHandles.h"

namespace quillby {

bool PackFileOpens(const std::string& path, int pages)
{
    try {
        const MuContext context;
        const MuDocument document(context.get(), path);
        const int count = document.CountPages();
        // A negative `pages` accepts any count.
        if (pages < 0 || count == pages)
            return true;
        DebugLogFmt("pack check: %d pages, not %d", count, pages);
    } catch (const MuError& error) {
        DebugLogFmt("pack check: %s", error.what());
    }
    return false;
}

}  // namespace quillby
