/*
 * Keeps queued book ids in a vector and searches it linearly, comparing ids without regard to
 * ASCII case. Lookup and removal act on the first match in request order.
 */
#include "app/transfers/DownloadQueue.h"

#include "core/util/TextUtil.h"

namespace quillby {

int IndexOfText(const std::string& text, const std::vector<std::string>& list)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (EqualsIgnoringAsciiCase(list[i], text))
            return static_cast<int>(i);
    return -1;
}

int DownloadQueue::IndexOf(const std::string& bookId) const
{
    return IndexOfText(bookId, ids_);
}

void DownloadQueue::Append(const std::string& bookId)
{
    ids_.push_back(bookId);
}

bool DownloadQueue::Remove(const std::string& bookId)
{
    const int at = IndexOf(bookId);
    if (at < 0)
        return false;
    // Later ids shift forward, so removing the head makes the next id the head.
    ids_.erase(ids_.begin() + at);
    return true;
}

}  // namespace quillby
