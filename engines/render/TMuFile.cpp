#include "engines/render/TMuFile.h"

#include <cmath>

#include "core/util/DebugLog.h"

namespace quillby {

TMuFile::TMuFile(const MuContext& context, std::string path, std::uint64_t use)
    : LastUse(use), ctx_(context.get()), FilePath_(std::move(path))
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
    if (pageInPack < 1 || pageInPack > pageCount_)
        throw MuError("page " + std::to_string(pageInPack) + " is not in the file");
}

PageExtent TMuFile::PageSize(int pageInPack) const
{
    CheckPage(pageInPack);
    MuPage page(*document_, ctx_, pageInPack - 1);
    float width = 0, height = 0;
    page.Size(width, height);
    return {static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))};
}

void TMuFile::RenderPage(int pageInPack, int width, int height, int rowPixels, unsigned char* rgba, std::uint64_t use)
{
    CheckPage(pageInPack);
    MuPage page(*document_, ctx_, pageInPack - 1);
    page.RenderTo(width, height, rowPixels, rgba);
    LastUse = use;
}

}  // namespace quillby
