/*
 * Caches decoded covers in a list kept in order of use, with a map from book id to list position,
 * so a lookup, a move to the front and a removal need no search. CoverFor checks the file's time
 * and size against a held entry; it either reuses the entry or decodes afresh, then evicts from
 * the back while over budget. Drop and the eviction keep bytes_ equal to the held pictures' sizes.
 */
#include "app/shelf/CoverCache.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <utility>

#include "app/widgets/Text.h"
#include "core/paths/DataFolders.h"

namespace quillby {
namespace {

std::size_t BytesOf(const QImage& picture)
{
    return static_cast<std::size_t>(picture.sizeInBytes());
}

}  // namespace

CoverCache::CoverCache(QString folder, QImage defaultCover, std::size_t byteBudget)
    : folder_(std::move(folder)), defaultCover_(std::move(defaultCover)), budget_(byteBudget)
{
    // Without the slash, the id would be joined onto the folder's last name.
    if (!folder_.endsWith(QLatin1Char('/')))
        folder_ += QLatin1Char('/');
}

QImage CoverCache::CoverFor(const std::string& bookId)
{
    // Only a book id of decimal digits names a file in the thumbnail folder.
    if (!IsValidBookId(bookId))
        return defaultCover_;
    const QString path = folder_ + Q(bookId) + QStringLiteral(".jpg");
    const QFileInfo file(path);
    if (!file.isFile()) {
        Drop(bookId);
        return defaultCover_;
    }
    const qint64 modified = file.lastModified().toMSecsSinceEpoch();
    const qint64 size = file.size();
    const auto found = byId_.find(bookId);
    if (found != byId_.end()) {
        const auto entry = found->second;
        if (entry->modifiedMs == modified && entry->fileSize == size) {
            // splice moves the node itself, so byId_'s iterator stays valid and the picture is not
            // copied.
            entries_.splice(entries_.begin(), entries_, entry);
            return entry->picture;
        }
        Drop(bookId);
    }

    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage picture = reader.read();
    if (picture.isNull()) {
        QFile::remove(path);
        return defaultCover_;
    }
    // Counted after conversion, so bytes_ matches what is kept: a 150 x 220 cover takes 150 × 220
    // × 4 = 132000 bytes.
    picture = std::move(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bytes_ += BytesOf(picture);
    entries_.push_front({bookId, modified, size, picture});
    byId_[bookId] = entries_.begin();
    // Keep at least the picture just decoded, however small the budget.
    while (bytes_ > budget_ && entries_.size() > 1) {
        bytes_ -= BytesOf(entries_.back().picture);
        byId_.erase(entries_.back().bookId);
        entries_.pop_back();
    }
    return picture;
}

void CoverCache::Drop(const std::string& bookId)
{
    const auto found = byId_.find(bookId);
    if (found == byId_.end())
        return;
    bytes_ -= BytesOf(found->second->picture);
    entries_.erase(found->second);
    byId_.erase(found);
}

}  // namespace quillby
