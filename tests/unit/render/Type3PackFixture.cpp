/*
 * Writes a one-page PDF as a book's first pack file, so render tests get a page whose only colour
 * comes from a Type 3 glyph painting itself. AddStream turns text into a stream object and
 * AddColouredType3Font builds a font from one such stream. WriteType3FixtureBook registers that
 * font as T3 and sets three glyphs in black. MuPDF errors pass up through the helpers and become a
 * std::runtime_error only once the context is dropped.
 */
#include "tests/unit/render/Type3PackFixture.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace quillby::test {

namespace {

constexpr int kPageWidth = 300;
// The height turns the header's top-based glyph position into PDF's foot-based y.
constexpr int kPageHeight = 400;

pdf_obj* AddStream(fz_context* ctx, pdf_document* doc, const std::string& text)
{
    fz_buffer* buffer =
        fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    pdf_obj* stream = nullptr;
    fz_var(stream);
    fz_try(ctx) stream = pdf_add_stream(ctx, doc, buffer, nullptr, 0);
    fz_always(ctx) fz_drop_buffer(ctx, buffer);
    fz_catch(ctx) fz_rethrow(ctx);
    return stream;
}

// The font: glyph 'A' in a 1000-unit square, set with d0, so its own colours are its pixels.
pdf_obj* AddColouredType3Font(fz_context* ctx, pdf_document* doc)
{
    pdf_obj* font = pdf_new_dict(ctx, doc, 10);
    fz_try(ctx)
    {
        pdf_dict_put(ctx, font, PDF_NAME(Type), PDF_NAME(Font));
        pdf_dict_put(ctx, font, PDF_NAME(Subtype), PDF_NAME(Type3));
        pdf_dict_put_rect(ctx, font, PDF_NAME(FontBBox), fz_make_rect(0, 0, 1000, 1000));
        // 1000 glyph units make one text unit, so at a size of 40 each glyph is 40 points square.
        pdf_dict_put_matrix(ctx, font, PDF_NAME(FontMatrix), fz_scale(0.001f, 0.001f));
        pdf_obj* procs = pdf_dict_put_dict(ctx, font, PDF_NAME(CharProcs), 1);
        // d0 leaves colour to the procedure, so the black fill does not reach it: red over units
        // 0–700 and blue over 700–1000, at size 40 that is 28 points of red under 12 of blue.
        pdf_dict_puts_drop(ctx, procs, "block",
                           AddStream(ctx, doc,
                                     "1000 0 d0 0.9 0.1 0.1 rg 0 0 1000 700 re f 0.1 0.2 0.9 rg 0 700 1000 "
                                     "300 re f"));
        // Differences maps code 'A' (65) to the name block, the CharProcs key above.
        pdf_obj* encoding = pdf_dict_put_dict(ctx, font, PDF_NAME(Encoding), 2);
        pdf_dict_put(ctx, encoding, PDF_NAME(Type), PDF_NAME(Encoding));
        pdf_obj* differences = pdf_dict_put_array(ctx, encoding, PDF_NAME(Differences), 2);
        pdf_array_push_int(ctx, differences, 'A');
        pdf_array_push_name(ctx, differences, "block");
        pdf_dict_put_int(ctx, font, PDF_NAME(FirstChar), 'A');
        pdf_dict_put_int(ctx, font, PDF_NAME(LastChar), 'A');
        // The one width equals the glyph's 1000 units, so each glyph advances 40 points and the
        // three touch.
        pdf_array_push_int(ctx, pdf_dict_put_array(ctx, font, PDF_NAME(Widths), 1), 1000);
        pdf_dict_put_dict(ctx, font, PDF_NAME(Resources), 0);
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, font);
        fz_rethrow(ctx);
    }
    return pdf_add_object_drop(ctx, doc, font);
}

}  // namespace

void WriteType3FixtureBook(const BookGeometry& book)
{
    std::filesystem::create_directories(book.bookFolder);
    const std::string path = PackFilePath(book.bookFolder, book.bookId, 0);
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr)
        throw std::runtime_error("no MuPDF context");
    pdf_document* doc = nullptr;
    pdf_obj* resources = nullptr;
    pdf_obj* page = nullptr;
    fz_buffer* content = nullptr;
    bool written = true;
    fz_var(doc);
    fz_var(resources);
    fz_var(page);
    fz_var(content);
    // Every local changed inside fz_try is marked so its value holds after MuPDF's error jump.
    fz_var(written);
    fz_try(ctx)
    {
        doc = pdf_create_document(ctx);
        resources = pdf_new_dict(ctx, doc, 1);
        pdf_dict_puts_drop(ctx, pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 1), "T3",
                           AddColouredType3Font(ctx, doc));
        // Black text, three glyphs side by side; PDF counts from the page's foot.
        const std::string text = "0 g BT /T3 " + std::to_string(kType3GlyphSize) + " Tf " +
            std::to_string(kType3GlyphLeft) + " " + std::to_string(kPageHeight - kType3GlyphTop - kType3GlyphSize) +
            " Td (AAA) Tj ET";
        // With the header's values the baseline is 400 − 200 − 40 = 160, so the glyphs cover x
        // 40–160 and, from the top, y 200–240.
        content = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        page = pdf_add_page(ctx, doc, fz_make_rect(0, 0, kPageWidth, kPageHeight), 0, resources, content);
        pdf_insert_page(ctx, doc, -1, page);
        pdf_write_options options = pdf_default_write_options;
        pdf_save_document(ctx, doc, path.c_str(), &options);
    }
    fz_always(ctx)
    {
        // Runs on success and failure alike; each drop accepts a null left by an earlier error.
        fz_drop_buffer(ctx, content);
        pdf_drop_obj(ctx, page);
        pdf_drop_obj(ctx, resources);
        pdf_drop_document(ctx, doc);
    }
    // The exception waits until after fz_drop_context, so no C++ exception crosses a MuPDF try
    // block and the context is freed either way.
    fz_catch(ctx) written = false;
    fz_drop_context(ctx);
    if (!written)
        throw std::runtime_error("cannot write the Type 3 fixture book");
}

}  // namespace quillby::test
