/*
 * Renders the pages of a book held in numbered pack files. Open only stores the book's geometry.
 * FindPackFile maps a book page to its pack's path, opens that pack on demand and keeps at most
 * kMaxOpenFiles of them, evicting the one with the lowest LastUse. The MuPDF context and font
 * share are created with the first pack. Every rendering path runs through DrawPage, where a page
 * that fails to load is reported through ReportDamaged, which closes and deletes the pack and then
 * calls the handler. PageSize falls back to the first open pack's size for the same in-pack page.
 */
#include "engines/render/TMuRenderer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/util/DebugLog.h"
#include "core/util/TextUtil.h"
#include "engines/textures/BmpStream.h"

namespace quillby {

TMuRenderer::TMuRenderer() = default;

TMuRenderer::~TMuRenderer()
{
    Close();
}

bool TMuRenderer::Open(const BookGeometry& book)
{
    // Closing first drops the previous book's files and shared fonts before the new geometry
    // replaces it.
    Close();
    book_ = book;
    // The function still returns true for a rejected book, but the zeroed page count makes
    // IsOpen() false.
    if (!IsDecimalDigits(book.bookId) || book.packSize <= 0) {
        // Pack paths are built from the id: anything but digits never reaches the file system.
        book_.pageCount = 0;
        book_.packSize = 0;
    }
    return true;
}

bool TMuRenderer::Open(const std::string& bookId, int pageCount, int packSize, const std::string& bookFolder,
                       bool invertReadDirection)
{
    return Open(BookGeometry {bookId, pageCount, packSize, invertReadDirection, bookFolder});
}

void TMuRenderer::Close()
{
    // The files go before the share is cleared, because they take their fonts from it.
    files_.clear();
    if (fonts_)
        fonts_->Clear();  // another book's fonts are rarely this one's
    // The book id stays in book_; only the fields that make IsOpen() true and that locate packs
    // are reset.
    book_.bookFolder.clear();
    book_.pageCount = 0;
    book_.packSize = 0;
}

void TMuRenderer::ReportDamaged(std::string path, const std::string& reason)
{
    DebugLogFmt("TMuFile damaged %s: %s", path.c_str(), reason.c_str());
    // Every open file with this path is destroyed here, before the file is deleted from disk and
    // before the handler runs.
    files_.erase(std::remove_if(files_.begin(), files_.end(), [&](const auto& f) { return f->FilePath() == path; }),
                 files_.end());
    // With the error_code overload, a failed removal is ignored instead of throwing.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (onPackDamaged_)
        onPackDamaged_(path, reason);
}

int TMuRenderer::OpenPackFile(const std::string& path, int pack)
{
    // Made with the first pack: a program that never opens a page-image book never pays for it.
    if (!context_) {
        try {
            context_ = std::make_unique<MuContext>();
            fonts_ = std::make_unique<MuFontShare>(context_->get());
        } catch (const MuError& e) {
            DebugLogFmt("%s", e.what());  // not the file's fault: it is tried again later
            return -1;
        }
    }
    std::unique_ptr<TMuFile> file;
    try {
        // The pre-increment gives the new file the newest use value, so later evictions take older
        // files first.
        file = std::make_unique<TMuFile>(*context_, path, ++useCounter_, fonts_.get());
    } catch (const MuError& e) {
        DebugLogFmt("Create error %s", e.what());
        ReportDamaged(path, e.what());
        return -1;
    }
    // A pack that MuPDF reads but whose page count does not match the geometry is still treated as
    // damaged.
    const int expected = PagesInPack(book_.pageCount, book_.packSize, pack);
    if (file->PageCount() != expected) {
        const std::string reason =
            "the file holds " + std::to_string(file->PageCount()) + " pages, not " + std::to_string(expected);
        // The file is closed before ReportDamaged deletes its path.
        file.reset();
        ReportDamaged(path, reason);
        return -1;
    }
    // Example: with 5 files open, the one with the smallest LastUse is erased before the sixth is
    // pushed. Because push_back comes last, size() - 1 is the new file's index.
    if (files_.size() >= static_cast<std::size_t>(kMaxOpenFiles)) {
        auto oldest = std::min_element(files_.begin(), files_.end(),
                                       [](const auto& a, const auto& b) { return a->LastUse < b->LastUse; });
        files_.erase(oldest);
    }
    files_.push_back(std::move(file));
    return static_cast<int>(files_.size()) - 1;
}

int TMuRenderer::FindPackFile(int bookPage)
{
    const auto location = LocatePage(book_, bookPage);
    if (!location)
        return -1;
    const std::string path = PackFilePath(book_.bookFolder, book_.bookId, location->pack);
    // This is a linear search by path over at most kMaxOpenFiles entries.
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (files_[i]->FilePath() == path)
            return static_cast<int>(i);
    std::error_code ec;
    // A pack that is absent, or that cannot be checked, counts as missing: it gets -1 and is not
    // reported as damaged.
    if (!std::filesystem::is_regular_file(path, ec))
        return -1;
    return OpenPackFile(path, location->pack);
}

PageExtent TMuRenderer::BorrowedPageSize(int pageInPack) const
{
    if (files_.empty())
        return {};
    try {
        // The size is borrowed from files_.front(), the oldest file still open, which is not
        // necessarily a neighbouring pack.
        return files_.front()->PageSize(pageInPack);
    } catch (const MuError& e) {
        DebugLogFmt("error getPageSize %s", e.what());
        return {};
    }
}

PageExtent TMuRenderer::PageSize(int bookPage)
{
    const auto location = LocatePage(book_, bookPage);
    if (!location)
        return {};
    const int index = FindPackFile(bookPage);
    // This covers a pack that is missing and one that was just found damaged while opening.
    if (index < 0)
        return BorrowedPageSize(location->pageInPack);
    TMuFile& file = *files_[static_cast<std::size_t>(index)];
    try {
        return file.PageSize(location->pageInPack);
    } catch (const MuError& e) {
        DebugLogFmt("TMuFile getPageSize error %s", e.what());
        // ReportDamaged destroys `file`, but its path was already copied into the by-value
        // parameter. Nothing after this line touches `file`.
        ReportDamaged(file.FilePath(), e.what());
    }
    // The pack is gone now, as if it had never arrived.
    return BorrowedPageSize(location->pageInPack);
}

template <class Draw>
bool TMuRenderer::DrawPage(int bookPage, Draw&& draw)
{
    // FindPackFile returns -1 when the page has no location, so `location` is non-empty by the
    // time it is dereferenced.
    const int index = FindPackFile(bookPage);
    if (index < 0)
        return false;
    const auto location = LocatePage(book_, bookPage);
    TMuFile& file = *files_[static_cast<std::size_t>(index)];
    try {
        draw(file, location->pageInPack);
    } catch (const MuPageLoadError& e) {
        ReportDamaged(file.FilePath(), e.what());
        return false;
    } catch (const MuError& e) {
        // Drawing failed (memory, for one): the page is tried again later.
        DebugLogFmt("file read exception %s", e.what());
        return false;
    }
    return true;
}

bool TMuRenderer::RenderPageInto(int bookPage, int width, int height, Bitmap32& target)
{
    // RenderPage is given target.width as its row width, so the rows land correctly in a target
    // wider than the page.
    if (width <= 0 || height <= 0 || target.width < width || target.height < height)
        return false;
    return DrawPage(bookPage, [&](TMuFile& file, int pageInPack) {
        // Each render bumps the counter into the file's LastUse, which keeps recently drawn packs
        // from eviction.
        file.RenderPage(pageInPack, width, height, target.width, target.pixels.data(), ++useCounter_);
    });
}

bool TMuRenderer::RenderPageInBands(int bookPage, int width, int height, const BandDrawn& bandDrawn)
{
    if (width <= 0 || height <= 0)
        return false;
    const bool drawn = DrawPage(bookPage, [&](TMuFile& file, int pageInPack) {
        file.RenderBands(pageInPack, width, height, band_, ++useCounter_, bandDrawn);
    });
    // A page whose marks left no cut grew the band to its size: up to 48 MB for the largest
    // texture, not kept for the pages after it.
    if (band_.capacity() > kLargestKeptBand)
        std::vector<unsigned char>().swap(band_);
    return drawn;
}

bool TMuRenderer::RenderPage(int bookPage, int width, int height, Bitmap32& out)
{
    if (width <= 0 || height <= 0)
        return false;
    Bitmap32 image;
    image.width = width;
    image.height = height;
    // Example: 100 x 50 gives 400 bytes a row times 50 rows, 20000 bytes.
    image.pixels.resize(image.RowBytes() * static_cast<std::size_t>(height));
    // The page is drawn into a local image, so `out` is left untouched on failure.
    if (!RenderPageInto(bookPage, width, height, image))
        return false;
    out = std::move(image);
    return true;
}

bool TMuRenderer::RenderPage(int bookPage, int width, int height, std::vector<std::uint8_t>& bmpStream)
{
    Bitmap32 image;
    if (!RenderPage(bookPage, width, height, image))
        return false;
    // Example: 100 x 50 gives 20000 pixel bytes plus 54 header bytes, 20054.
    bmpStream = EncodeBmp32TopDown(image);
    return true;
}

}  // namespace quillby
