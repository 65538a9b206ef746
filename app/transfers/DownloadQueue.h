#pragma once

#include <string>
#include <vector>

namespace quillby {

// Book ids waiting for download, in request order; the head's run is under way or starts next.
// Ids compare without regard to case, as the shelf looks them up.
class DownloadQueue {
public:
    bool Contains(const std::string& bookId) const { return IndexOf(bookId) >= 0; }
    int IndexOf(const std::string& bookId) const;
    bool IsHead(const std::string& bookId) const { return IndexOf(bookId) == 0; }
    const std::string* Head() const { return ids_.empty() ? nullptr : &ids_.front(); }
    bool Empty() const { return ids_.empty(); }
    std::size_t Size() const { return ids_.size(); }
    const std::vector<std::string>& Ids() const { return ids_; }

    void Append(const std::string& bookId);
    // Removes the id wherever it stands; false when it was not queued.
    bool Remove(const std::string& bookId);
    void Clear() { ids_.clear(); }

private:
    std::vector<std::string> ids_;
};

// Position of the first text equal to `text` without regard to case; -1 when none.
int IndexOfText(const std::string& text, const std::vector<std::string>& list);

}  // namespace quillby
