#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

extern "C" {
struct fz_context;
struct fz_document;
struct fz_page;
struct pdf_document;
struct pdf_obj;
}

namespace quillby {

// The fonts of one book, shared by its packs. Every pack is a document of its own with its own
// copy of the book's fonts, and MuPDF keys a loaded font by the document's font object: each pack
// would inflate the same font programs and parse the same text maps and width tables again, which
// costs more than drawing the pack's pages. A font whose whole definition (dictionaries, arrays
// and the still-encoded bytes of its streams) equals one already loaded from another pack is
// handed to MuPDF's store under the new pack's font object, so MuPDF takes the loaded one; its
// rendered glyphs are shared as well. Type 3 fonts draw with their document's objects and are
// never shared.
//
// Used on the thread of the context that made the fonts; dropped before that context.
class MuFontShare {
public:
    explicit MuFontShare(fz_context* ctx);
    ~MuFontShare();
    MuFontShare(const MuFontShare&) = delete;
    MuFontShare& operator=(const MuFontShare&) = delete;

    // Before the page first runs: every font its resources (and those of its forms) name that is
    // not in `seen` (object numbers of the document already prepared, kept by the caller for the
    // document's life) is shared or loaded here and remembered. A font that cannot be read this
    // way is left to MuPDF's own loading, with the same outcome as without the share.
    void Prepare(fz_document* doc, fz_page* page, std::unordered_set<int>& seen);
    // Drops every remembered font (another book).
    void Clear();

    // The remembered fonts' bytes (definitions and loaded fonts) are kept below this: the least
    // recently used go first.
    static constexpr std::size_t kByteBudget = 64u << 20;

private:
    // One reference to a loaded font description (a pdf_font_desc, an unnamed struct in MuPDF's
    // headers), dropped with the handle. It takes over the reference that the load or keep which
    // made it gave.
    class FontRef {
    public:
        FontRef(fz_context* ctx, void* loadedOrKept) : ctx_(ctx), font_(loadedOrKept) { }
        ~FontRef() { Drop(); }
        FontRef(FontRef&& other) noexcept : ctx_(other.ctx_), font_(std::exchange(other.font_, nullptr)) { }
        FontRef& operator=(FontRef&& other) noexcept;
        FontRef(const FontRef&) = delete;
        FontRef& operator=(const FontRef&) = delete;

        // Borrowed: valid while the handle lives.
        void* get() const { return font_; }

    private:
        void Drop();

        fz_context* ctx_;
        void* font_;
    };

    struct Kept {
        FontRef font;
        std::vector<std::string> streams;  // the definition's streams, still encoded
        std::size_t bytes;
        std::uint64_t lastUse;
    };

    void PrepareResources(pdf_document* doc, pdf_obj* resources, std::unordered_set<int>& seen, int depth);
    void ShareFont(pdf_document* doc, pdf_obj* resources, pdf_obj* font);
    // Keeps the font under its definition, the least recently used dropped to stay in budget.
    void Remember(std::string key, std::vector<std::string> streams, FontRef font);

    fz_context* ctx_;
    // The definition without its streams' bytes -> the fonts of that definition.
    std::unordered_multimap<std::string, Kept> fonts_;
    std::vector<unsigned char> chunk_;  // streams are read through it to be compared
    std::size_t bytes_ = 0;
    std::uint64_t useCounter_ = 0;
};

}  // namespace quillby
