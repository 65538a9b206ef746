#pragma once

#include <QImage>
#include <QString>

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace quillby {

// Decoded cover pictures of the thumbnail folder's small covers ("<book id>.jpg"), least recently
// used first out once the decoded pictures pass a byte budget. An entry is good for one version of
// its file (time and size): a cover fetched again is decoded again. A file that does not decode is
// deleted (the cover fetcher fetches it again) and the default cover shows; the default is never
// cached under a book's id.
class CoverCache {
public:
    // Some 180 covers of 150 x 220: the rows in view several times over, so scrolling back decodes nothing.
    static constexpr std::size_t kDefaultBudget = 24u << 20;

    CoverCache(QString folder, QImage defaultCover, std::size_t byteBudget = kDefaultBudget);

    // The book's cover, or the default cover when it has none (yet) or its file is unreadable.
    QImage CoverFor(const std::string& bookId);

    bool Holds(const std::string& bookId) const { return byId_.count(bookId) > 0; }
    std::size_t Entries() const { return entries_.size(); }
    std::size_t Bytes() const { return bytes_; }

private:
    struct Entry {
        std::string bookId;
        qint64 modifiedMs = 0;
        qint64 fileSize = 0;
        QImage picture;
    };

    void Drop(const std::string& bookId);

    QString folder_;
    QImage defaultCover_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> byId_;
};

}  // namespace quillby
