#include "engines/render/MuHandles.h"

#include <algorithm>
#include <memory>

#include "core/util/DebugLog.h"
#include "engines/render/DrawThresholds.h"
#include "engines/render/MuDecodedImages.h"
#include "engines/render/MuFileStream.h"
#include "engines/render/MuGreyDevice.h"
#include "engines/render/MuLineList.h"
#include "engines/render/MuTry.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace quillby {

namespace {

// MuPDF's warnings and errors go to our debug log instead of standard error.
void LogWarning(void*, const char* message)
{
    DebugLogFmt("mupdf warning: %s", message);
}

void LogError(void*, const char* message)
{
    DebugLogFmt("mupdf error: %s", message);
}

bool RegisterHandlers(fz_context* ctx)
{
    fz_try(ctx)
    {
        fz_register_document_handlers(ctx);
    }
    fz_catch(ctx)
    {
        return false;
    }
    return true;
}

}  // namespace

MuContext::MuContext()
{
    ctx_ = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx_ == nullptr)
        throw MuError("cannot create the PDF context");
    fz_set_warning_callback(ctx_, LogWarning, nullptr);
    fz_set_error_callback(ctx_, LogError, nullptr);
    if (!RegisterHandlers(ctx_)) {
        fz_drop_context(ctx_);
        throw MuError("cannot register the document handlers");
    }
}

MuContext::~MuContext()
{
    fz_drop_context(ctx_);
}

namespace {

// Runs `body` (plain C calls only) and rethrows a failure as MuError.
template <class Body>
void Guarded(fz_context* ctx, Body&& body)
{
    if (!TryMu(ctx, body))
        throw MuError(fz_caught_message(ctx));
}

// Rows per band, by the thresholds in DrawThresholds.h.
int BandRows(int width, int height, int bytesPerPixel)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
    if (rowBytes * static_cast<std::size_t>(height) <= kOneBandBytes)
        return height;
    return std::min(height, std::max(kLeastBandRows, static_cast<int>(kBandBytes / rowBytes)));
}

// Clears the page's pixels to white and draws the page into them in one pass, straight from the
// page's contents.
bool DrawWhole(fz_context* ctx, fz_page* page, fz_matrix ctm, int width, int height, std::ptrdiff_t stride,
               unsigned char* rgba)
{
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    fz_var(pixmap);
    fz_var(device);
    fz_try(ctx)
    {
        // The pixmap writes straight into the caller's buffer: no copy afterwards. It covers the
        // page only; what lies right of it in longer rows is the caller's.
        pixmap =
            fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), width, height, nullptr, 1, static_cast<int>(stride), rgba);
        fz_clear_pixmap_with_value(ctx, pixmap, 255);
        device = fz_new_draw_device(ctx, ctm, pixmap);
        fz_run_page(ctx, page, device, fz_identity, nullptr);
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
    }
    fz_catch(ctx)
    {
        return false;
    }
    return true;
}

// Clears the band, which holds rows [top, top + rows) of the page, to white and draws the list's
// part of the page into it; the whole page straight from its contents without a list. In grey,
// the drawing stops at the first mark with a colour and sets the cookie's abort.
bool DrawBand(fz_context* ctx, fz_display_list* list, fz_page* page, fz_matrix ctm, int width, int top, int rows,
              bool grey, unsigned char* band, fz_cookie* cookie)
{
    fz_pixmap* pixmap = nullptr;
    fz_device* draw = nullptr;
    fz_device* device = nullptr;
    fz_var(pixmap);
    fz_var(draw);
    fz_var(device);
    fz_try(ctx)
    {
        // Without alpha, as a page is opaque: MuPDF paints 1 or 3 bytes a pixel and no coverage.
        const int bytesPerPixel = grey ? 1 : 3;
        pixmap = fz_new_pixmap_with_data(ctx, grey ? fz_device_gray(ctx) : fz_device_rgb(ctx), width, rows, nullptr, 0,
                                         width * bytesPerPixel, band);
        pixmap->y = top;
        fz_clear_pixmap_with_value(ctx, pixmap, 255);
        draw = fz_new_draw_device(ctx, list == nullptr ? ctm : fz_identity, pixmap);
        device = grey ? NewGreyCheckDevice(ctx, draw, &cookie->abort) : draw;
        if (list == nullptr) {
            fz_run_page(ctx, page, device, fz_identity, cookie);
        } else {
            const fz_rect area =
                fz_make_rect(0, static_cast<float>(top), static_cast<float>(width), static_cast<float>(top + rows));
            fz_run_display_list(ctx, list, device, ctm, area, cookie);
        }
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        if (device != draw)
            fz_drop_device(ctx, device);
        fz_drop_device(ctx, draw);
        fz_drop_pixmap(ctx, pixmap);
    }
    fz_catch(ctx)
    {
        return false;
    }
    return true;
}

}  // namespace

MuDocument::MuDocument(fz_context* ctx, const std::string& path) : ctx_(ctx)
{
    fz_document* doc = nullptr;
    const char* p = path.c_str();
    fz_stream* stream = nullptr;
    auto open = [&] {
        stream = OpenMuFileStream(ctx_, p);
        doc = fz_open_document_with_stream(ctx_, "application/pdf", stream);
    };
    const bool opened = TryMu(ctx_, open);
    fz_drop_stream(ctx_, stream);  // the document keeps its own reference
    if (!opened)
        throw MuError(fz_caught_message(ctx_));
    // A file locked with a user password would show blank pages: it cannot be read.
    int needsPassword = 0;
    auto ask = [&] { needsPassword = fz_needs_password(ctx_, doc); };
    if (!TryMu(ctx_, ask) || needsPassword) {
        fz_drop_document(ctx_, doc);
        throw MuError("the file needs a password");
    }
    doc_ = doc;
}

MuDocument::~MuDocument()
{
    fz_drop_document(ctx_, doc_);
}

int MuDocument::CountPages() const
{
    int count = 0;
    Guarded(ctx_, [&] { count = fz_count_pages(ctx_, doc_); });
    return count;
}

bool MuDocument::WasRepaired() const
{
    pdf_document* pdf = pdf_specifics(ctx_, doc_);
    return pdf != nullptr && pdf_was_repaired(ctx_, pdf) != 0;
}

MuPage::MuPage(const MuDocument& doc, fz_context* ctx, int number) : ctx_(ctx)
{
    fz_page* page = nullptr;
    auto load = [&] { page = fz_load_page(ctx_, doc.get(), number); };
    if (!TryMu(ctx_, load))
        throw MuPageLoadError(fz_caught_message(ctx_));
    // MuPDF stands in a blank page for a page object the file lacks (a file cut off and
    // repaired): that page did not load.
    const pdf_page* pdfPage = pdf_page_from_fz_page(ctx_, page);
    if (pdfPage != nullptr && !pdf_is_dict(ctx_, pdfPage->obj)) {
        fz_drop_page(ctx_, page);
        throw MuPageLoadError("page " + std::to_string(number + 1) + " is missing from the file");
    }
    page_ = page;
}

MuPage::~MuPage()
{
    fz_drop_page(ctx_, page_);
}

void MuPage::Size(float& width, float& height) const
{
    fz_rect bounds {};
    Guarded(ctx_, [&] { bounds = fz_bound_page(ctx_, page_); });
    width = bounds.x1 - bounds.x0;
    height = bounds.y1 - bounds.y0;
}

namespace {

// The page's bounds stretched to width x height pixels.
fz_matrix PageMatrix(fz_context* ctx, fz_page* page, int width, int height)
{
    fz_rect bounds {};
    Guarded(ctx, [&] { bounds = fz_bound_page(ctx, page); });
    const float pageWidth = bounds.x1 - bounds.x0;
    const float pageHeight = bounds.y1 - bounds.y0;
    if (pageWidth <= 0 || pageHeight <= 0)
        throw MuError("page has no area");
    const fz_matrix ctm = fz_translate(-bounds.x0, -bounds.y0);
    return fz_concat(ctm, fz_scale(static_cast<float>(width) / pageWidth, static_cast<float>(height) / pageHeight));
}

// Forgets the page's decoded images when it goes: the page's next drawing, whatever its size,
// decodes them as drawing the page alone does.
class ImagesForgottenAfter {
public:
    ImagesForgottenAfter(fz_context* ctx, fz_page* page) : ctx_(ctx), page_(page) { }
    ~ImagesForgottenAfter() { ForgetDecodedImages(ctx_, page_); }
    ImagesForgottenAfter(const ImagesForgottenAfter&) = delete;
    ImagesForgottenAfter& operator=(const ImagesForgottenAfter&) = delete;

private:
    fz_context* ctx_;
    fz_page* page_;
};

}  // namespace

void MuPage::RenderTo(int width, int height, int rowPixels, unsigned char* rgba) const
{
    const ImagesForgottenAfter forget(ctx_, page_);
    const fz_matrix ctm = PageMatrix(ctx_, page_, width, height);
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(rowPixels) * 4;
    if (!DrawWhole(ctx_, page_, ctm, width, height, stride, rgba))
        throw MuError(fz_caught_message(ctx_));
}

namespace {

// Draws the page band by band in grey or RGB, each band handed on; false when a mark with a colour
// stopped the grey drawing. The page's display list is made the first time a page takes several
// bands; the bands are cut where no mark the band's edge would change reaches across.
bool DrawInBands(fz_context* ctx, fz_page* page, fz_matrix ctm, int width, int height, bool grey,
                 std::unique_ptr<MuLineList>& list, std::vector<unsigned char>& band, const BandDrawn& bandDrawn)
{
    const int bytesPerPixel = grey ? 1 : 3;
    const int bandRows = BandRows(width, height, bytesPerPixel);
    // One band needs no list.
    if (bandRows < height && !list)
        list = std::make_unique<MuLineList>(ctx, page);
    std::vector<int> tops = bandRows < height ? list->Marks().BandTops(ctm, height, bandRows) : std::vector<int> {0};
    tops.push_back(height);
    int mostRows = 0;
    for (std::size_t i = 0; i + 1 < tops.size(); ++i)
        mostRows = std::max(mostRows, tops[i + 1] - tops[i]);
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
    if (band.size() < stride * static_cast<std::size_t>(mostRows))
        band.resize(stride * static_cast<std::size_t>(mostRows));
    fz_display_list* drawFrom = tops.size() > 2 ? list->get() : nullptr;
    fz_cookie cookie {};
    for (std::size_t i = 0; i + 1 < tops.size(); ++i) {
        const int top = tops[i];
        const int rows = tops[i + 1] - top;
        const bool drawn = DrawBand(ctx, drawFrom, page, ctm, width, top, rows, grey, band.data(), &cookie);
        if (cookie.abort != 0)
            return false;
        if (!drawn)
            throw MuError(fz_caught_message(ctx));
        bandDrawn(PageBand {top, rows, band.data(), stride, grey});
    }
    return true;
}

}  // namespace

bool MuPage::RenderBands(int width, int height, std::vector<unsigned char>& band, bool greyFirst,
                         const BandDrawn& bandDrawn) const
{
    const ImagesForgottenAfter forget(ctx_, page_);
    const fz_matrix ctm = PageMatrix(ctx_, page_, width, height);
    // The page is read once into a display list and drawn from it band by band, so each band is
    // cleared, drawn and handed on while its rows are still in the cache.
    std::unique_ptr<MuLineList> list;
    if (greyFirst && DrawInBands(ctx_, page_, ctm, width, height, true, list, band, bandDrawn))
        return false;
    DrawInBands(ctx_, page_, ctm, width, height, false, list, band, bandDrawn);
    return greyFirst;
}

}  // namespace quillby
