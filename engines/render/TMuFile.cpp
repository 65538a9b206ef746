/*
 * Keeps one document open in a caller's render-thread context and caches its last loaded page,
 * reloading only when another page number is asked for. Drawing goes through PreparedPage, which
 * first hands the page to the shared font store; sizes skip that step. Pages that turned out to
 * have colour are remembered so they, and once enough of them are known every page, are drawn in
 * RGB at once.
 */
#include "engines/render/TMuFile.h"

#include <cmath>

#include "core/util/DebugLog.h"
#include "engines/render/DrawThresholds.h"

namespace quillby {

TMuFile::TMuFile(const MuContext& context, std::string path, std::uint64_t use, MuFontShare* fonts)
    : LastUse(use), ctx_(context.get()), fonts_(fonts), FilePath_(std::move(path))
{
    DebugLogFmt("openning %s", FilePath_.c_str());
    document_ = std::make_unique<MuDocument>(ctx_, FilePath_);
    pageCount_ = document_->CountPages();
    // MuPDF rebuilds a slightly broken cross-reference table (trailing bytes, an offset a little
    // off) by itself; such a pack still holds its pages and is used as it is.
    if (document_->WasRepaired())
        DebugLogFmt("repaired %s", FilePath_.c_str());
}

TMuFile::~TMuFile() = default;

bool TMuFile::WasRepaired() const
{
    return document_->WasRepaired();
}

void TMuFile::CheckPage(int pageInPack) const
{
    // Valid numbers run from 1 to pageCount_; 0 or a negative number is refused too.
    if (pageInPack < 1 || pageInPack > pageCount_)
        throw MuError("page " + std::to_string(pageInPack) + " is not in the file");
}

const MuPage& TMuFile::LoadedPage(int pageInPack)
{
    CheckPage(pageInPack);
    if (!page_ || pageNumber_ != pageInPack) {
        // If the new load throws, page_ stays empty, so the stale pageNumber_ is never trusted.
        page_.reset();
        // Pack page 1 is MuPage 0.
        page_ = std::make_unique<MuPage>(*document_, ctx_, pageInPack - 1);
        pageNumber_ = pageInPack;
    }
    return *page_;
}

PageExtent TMuFile::PageSize(int pageInPack)
{
    float width = 0, height = 0;
    LoadedPage(pageInPack).Size(width, height);
    // Rounds half away from zero: 595.5 points gives 596.
    return {static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))};
}

const MuPage& TMuFile::PreparedPage(int pageInPack)
{
    const MuPage& page = LoadedPage(pageInPack);
    // Only pages that are drawn load fonts: a size is read without them.
    if (fonts_ != nullptr)
        fonts_->Prepare(document_->get(), page.get(), sharedObjects_);
    return page;
}

void TMuFile::RenderPage(int pageInPack, int width, int height, int rowPixels, unsigned char* rgba, std::uint64_t use)
{
    PreparedPage(pageInPack).RenderTo(width, height, rowPixels, rgba);
    // Left as it was when drawing throws.
    LastUse = use;
}

void TMuFile::RenderBands(int pageInPack, int width, int height, std::vector<unsigned char>& band, std::uint64_t use,
                          const BandDrawn& bandDrawn)
{
    const bool greyFirst = colourPages_.size() < kColourPagesBeforeRgb && colourPages_.count(pageInPack) == 0;
    if (PreparedPage(pageInPack).RenderBands(width, height, band, greyFirst, bandDrawn))
        colourPages_.insert(pageInPack);
    LastUse = use;
}

}  // namespace quillby
