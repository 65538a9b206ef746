#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engines/render/BookGeometry.h"
#include "engines/render/TMuFile.h"
#include "engines/textures/Bitmap32.h"

namespace quillby {

// Renders the pages of one page-image book from its pack files. Used by one thread only (the
// render thread); it owns its own MuPDF context, made when the first pack file opens, and shares
// the fonts the book's packs have in common among them while the book is open.
class TMuRenderer {
public:
    static constexpr int kMaxOpenFiles = 5;

    // Called when a pack file turns out to be damaged: MuPDF cannot open it, its page count does
    // not fit the book, or one of its pages fails to load. A file MuPDF opens after repairing
    // it is not damaged. The file has been closed and deleted by then.
    using PackDamagedHandler = std::function<void(const std::string& path, const std::string& reason)>;

    TMuRenderer();
    ~TMuRenderer();
    TMuRenderer(const TMuRenderer&) = delete;
    TMuRenderer& operator=(const TMuRenderer&) = delete;

    // Closes whatever was open and keeps the book; opens no file yet. Returns true.
    bool Open(const BookGeometry& book);
    bool Open(const std::string& bookId, int pageCount, int packSize, const std::string& bookFolder,
              bool invertReadDirection = false);
    // Closes every pack file and forgets the book's folder, page count and pack size.
    void Close();
    bool IsOpen() const { return book_.pageCount > 0; }
    const BookGeometry& Book() const { return book_; }

    // Index in OpenFiles() of the pack holding the page, opening it when needed; -1 when the
    // pack size is 0 or less, the page lies outside the book, or the pack file is missing or
    // damaged.
    int FindPackFile(int bookPage);
    // The page's size in whole points; a missing pack borrows the size of the same in-pack page
    // from the first open pack; (0, 0) when nothing is known.
    PageExtent PageSize(int bookPage);
    // Renders the page stretched to width x height into `out`. False (and `out` untouched)
    // when the pack is missing or damaged or the size is not positive.
    bool RenderPage(int bookPage, int width, int height, Bitmap32& out);
    // Renders the page stretched to width x height into the top-left corner of `target`, which
    // must be at least that large, in one pass; its other pixels are left as they are. False as
    // above: the target is then unchanged.
    bool RenderPageInto(int bookPage, int width, int height, Bitmap32& target);
    // The same pixels band by band, in grey (1 byte a pixel) when nothing on the page has a colour
    // and else in RGB (3 bytes), each band handed to `bandDrawn` as soon as it is drawn, in a
    // buffer the renderer keeps from page to page. False as above, then possibly after some bands.
    bool RenderPageInBands(int bookPage, int width, int height, const BandDrawn& bandDrawn);
    // The same as a 32-bit top-down BMP stream of exactly width * height * 4 + 54 bytes;
    // nothing is written when the page cannot be rendered.
    bool RenderPage(int bookPage, int width, int height, std::vector<std::uint8_t>& bmpStream);

    void SetOnPackDamaged(PackDamagedHandler handler) { onPackDamaged_ = std::move(handler); }
    const std::vector<std::unique_ptr<TMuFile>>& OpenFiles() const { return files_; }

private:
    // Takes the path by value: it usually belongs to the file being closed.
    void ReportDamaged(std::string path, const std::string& reason);
    PageExtent BorrowedPageSize(int pageInPack) const;
    int OpenPackFile(const std::string& path, int pack);
    // Runs draw(file, pageInPack) on the page's open pack; false when the pack is missing or
    // drawing fails, a pack whose page does not load reported damaged.
    template <class Draw>
    bool DrawPage(int bookPage, Draw&& draw);

    // Declared before what it holds: the fonts and the files go before their context, the files
    // before the fonts they take.
    std::unique_ptr<MuContext> context_;
    std::unique_ptr<MuFontShare> fonts_;
    std::vector<std::unique_ptr<TMuFile>> files_;
    BookGeometry book_;
    std::uint64_t useCounter_ = 0;
    PackDamagedHandler onPackDamaged_;
    std::vector<unsigned char> band_;  // the band pages are drawn into band by band
    // A band buffer up to this size (a page of 1580 x 2370 in RGB) stays for the next page.
    static constexpr std::size_t kLargestKeptBand = std::size_t {12} << 20;
};

}  // namespace quillby
