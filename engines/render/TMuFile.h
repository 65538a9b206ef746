#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engines/render/MuFontShare.h"
#include "engines/render/MuHandles.h"

namespace quillby {

struct PageExtent {
    int width = 0;
    int height = 0;
    bool operator==(const PageExtent&) const = default;
};

// One open pack file. Opening throws MuError when MuPDF cannot read the file; a file MuPDF
// opens after repairing its cross-reference table is used as it is. With a font share, the
// pack takes the fonts it has in common with the book's other packs from there; the share must
// outlive the file.
class TMuFile {
public:
    TMuFile(const MuContext& context, std::string path, std::uint64_t use, MuFontShare* fonts = nullptr);
    ~TMuFile();
    TMuFile(const TMuFile&) = delete;
    TMuFile& operator=(const TMuFile&) = delete;

    const std::string& FilePath() const { return FilePath_; }
    int PageCount() const { return pageCount_; }
    // True once MuPDF had to rebuild the file's cross-reference table to read it.
    bool WasRepaired() const;
    // Use counter value of the opening or of the last rendering (least-recently-used order).
    std::uint64_t LastUse = 0;

    // Size of an in-pack page (counted from 1) in whole points. Throws MuError (MuPageLoadError
    // when the page cannot be loaded).
    PageExtent PageSize(int pageInPack);
    // Renders an in-pack page stretched to width x height into the first `height` rows of R G B A
    // pixels, each row `rowPixels` wide. Throws MuError (MuPageLoadError as above).
    void RenderPage(int pageInPack, int width, int height, int rowPixels, unsigned char* rgba, std::uint64_t use);
    // The same pixels band by band, as MuPage::RenderBands: in grey first unless the page, or two
    // pages of the pack, were found to have colour before.
    void RenderBands(int pageInPack, int width, int height, std::vector<unsigned char>& band, std::uint64_t use,
                     const BandDrawn& bandDrawn);

private:
    void CheckPage(int pageInPack) const;
    // The loaded page, kept until another page of the file is asked for: the render thread reads
    // a page's size and then renders it, and loading a page parses its resources.
    const MuPage& LoadedPage(int pageInPack);
    // The loaded page with the fonts it draws with.
    const MuPage& PreparedPage(int pageInPack);

    fz_context* ctx_;
    MuFontShare* fonts_;
    // The document's font and form objects already handed to the share.
    std::unordered_set<int> sharedObjects_;
    // In-pack pages found to have colour: not tried in grey again.
    std::unordered_set<int> colourPages_;
    std::string FilePath_;
    std::unique_ptr<MuDocument> document_;
    int pageCount_ = 0;
    // Declared after the document: a page goes before its document.
    std::unique_ptr<MuPage> page_;
    int pageNumber_ = 0;
};

}  // namespace quillby
