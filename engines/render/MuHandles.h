#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
struct fz_context;
struct fz_document;
struct fz_page;
struct fz_pixmap;
}

namespace quillby {

// An error raised by MuPDF, carried out of its fz_try block as a C++ exception.
class MuError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// MuPDF could not load a page of an open document: the file is damaged.
class MuPageLoadError : public MuError {
public:
    using MuError::MuError;
};

// One MuPDF context. Each render thread owns one, and it and the documents opened in it are
// used from that thread only: it has no locks, as MuPDF allows for a context that is never
// shared or cloned, and saves a lock and an unlock on every object it keeps or drops.
class MuContext {
public:
    MuContext();  // throws MuError
    ~MuContext();
    MuContext(const MuContext&) = delete;
    MuContext& operator=(const MuContext&) = delete;

    fz_context* get() const { return ctx_; }

private:
    fz_context* ctx_ = nullptr;
};

// An open document; dropped with the owner.
class MuDocument {
public:
    MuDocument(fz_context* ctx, const std::string& path);  // throws MuError
    ~MuDocument();
    MuDocument(const MuDocument&) = delete;
    MuDocument& operator=(const MuDocument&) = delete;

    fz_document* get() const { return doc_; }
    int CountPages() const;  // throws MuError
    // True when MuPDF had to rebuild a broken cross-reference table to read the file.
    bool WasRepaired() const;

private:
    fz_context* ctx_;
    fz_document* doc_ = nullptr;
};

// A band of a page's rows as drawn: rows [top, top + rows) of the page, `stride` bytes from one
// row to the next, 1 byte a pixel (grey) or 3 (R G B), still in the cache. The bands come top to
// bottom, each in the same buffer, which the next band overwrites.
struct PageBand {
    int top = 0;
    int rows = 0;
    const unsigned char* pixels = nullptr;
    std::size_t stride = 0;
    bool grey = false;
};
using BandDrawn = std::function<void(const PageBand& band)>;

// A loaded page (number counted from 0 inside its document).
class MuPage {
public:
    MuPage(const MuDocument& doc, fz_context* ctx, int number);  // throws MuPageLoadError
    ~MuPage();
    MuPage(const MuPage&) = delete;
    MuPage& operator=(const MuPage&) = delete;

    fz_page* get() const { return page_; }
    // The page's bounds in points: width and height.
    void Size(float& width, float& height) const;  // throws MuError
    // Renders the page stretched to exactly width x height pixels onto a white background into
    // the first `height` rows of `rgba` (rows top-down of rowPixels >= width pixels, R G B A; the
    // columns right of the page are left as they are), in one pass.
    void RenderTo(int width, int height, int rowPixels, unsigned char* rgba) const;  // throws MuError
    // The same pixels (without alpha) band by band, each band drawn into `band` (grown to the
    // largest band when smaller; kept by the caller from page to page, as fresh memory is slow to
    // touch) and handed to `bandDrawn`; from a display list when the page takes more than one band,
    // the bands cut where no mark that a band's edge changes reaches across (BandMarks), so a band
    // may grow up to the whole page. With `greyFirst` the page is drawn in grey as long as nothing
    // on it has a colour of its own, and again in RGB from the first band when something has: the
    // bands handed on before then are drawn again. Returns true when the page has colour (only
    // known when drawn grey first).
    bool RenderBands(int width, int height, std::vector<unsigned char>& band, bool greyFirst,
                     const BandDrawn& bandDrawn) const;  // throws MuError

private:
    fz_context* ctx_;
    fz_page* page_ = nullptr;
};

}  // namespace quillby
