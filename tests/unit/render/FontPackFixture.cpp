#include "tests/unit/render/FontPackFixture.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace quillby::test {

namespace {

constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Two-byte glyph ids of `text` in `font`, as a hex string for Tj.
std::string GlyphHex(fz_context* ctx, fz_font* font, const std::string& text)
{
    std::string hex;
    for (const char c : text) {
        char code[8];
        std::snprintf(code, sizeof code, "%04X", fz_encode_character(ctx, font, static_cast<unsigned char>(c)));
        hex += code;
    }
    return hex;
}

std::string PageContent(fz_context* ctx, fz_font* f1, fz_font* f2, int bookPage)
{
    const std::string first = "Page " + std::to_string(bookPage) + " Quillby";
    const std::string second = "Wave " + std::to_string(bookPage * 37) + " AVATAR";
    // A paragraph in one text object, as books set their running text: lines on several
    // baselines, in both fonts, the last one above the first: lines need not come top to bottom.
    std::string paragraph = "BT /F1 11 Tf 20 110 Td";
    for (int line = 0; line < 6; ++line) {
        const std::string words = "line " + std::to_string(line) + " of page " + std::to_string(bookPage);
        paragraph += (line == 3 ? " /F2 11 Tf" : "") + std::string(" <") + GlyphHex(ctx, line == 3 ? f2 : f1, words) +
            "> Tj 0 " + (line == 4 ? "70" : "-14") + " Td";
    }
    // The second line in black in RGB, a grey of the grey colour space, a grey in RGB or a colour.
    const char* const colours[] = {"0.7 0.1 0.1 rg", "0 0 0 rg", "0.5 g", "0.35 0.35 0.35 rg"};
    return "BT /F1 28 Tf 20 300 Td <" + GlyphHex(ctx, f1, first) + "> Tj ET q " + colours[bookPage % 4] +
        " BT /F2 30 Tf 20 150 Td <" + GlyphHex(ctx, f2, second) + "> Tj ET Q " + paragraph + " ET";
}

// Writes one pack of the given page contents; only C calls between MuPDF's try and catch.
bool WritePack(fz_context* ctx, fz_font* f1, fz_font* f2, PackFonts fonts, const std::vector<std::string>& contents,
               const std::string& glyphMap, const char* path)
{
    pdf_document* doc = nullptr;
    bool written = true;
    fz_var(doc);
    fz_var(written);
    fz_try(ctx)
    {
        doc = pdf_create_document(ctx);
        pdf_obj* resources = pdf_add_new_dict(ctx, doc, 1);
        pdf_obj* dict = pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 2);
        pdf_obj* font1 = pdf_add_cid_font(ctx, doc, f1);
        pdf_obj* descendant = pdf_array_get(ctx, pdf_dict_get(ctx, font1, PDF_NAME(DescendantFonts)), 0);
        if (fonts == PackFonts::WideSans) {
            pdf_dict_del(ctx, descendant, PDF_NAME(W));
            pdf_dict_put_int(ctx, descendant, PDF_NAME(DW), 1500);
        }
        if (!glyphMap.empty()) {
            fz_buffer* map = fz_new_buffer_from_copied_data(
                ctx, reinterpret_cast<const unsigned char*>(glyphMap.data()), glyphMap.size());
            pdf_dict_put_drop(ctx, descendant, PDF_NAME(CIDToGIDMap), pdf_add_stream(ctx, doc, map, nullptr, 0));
            fz_drop_buffer(ctx, map);
        }
        pdf_dict_puts_drop(ctx, dict, "F1", font1);
        pdf_dict_puts_drop(ctx, dict, "F2", pdf_add_cid_font(ctx, doc, f2));
        for (std::size_t i = 0; i < contents.size(); ++i) {
            fz_buffer* buffer = fz_new_buffer_from_copied_data(
                ctx, reinterpret_cast<const unsigned char*>(contents[i].data()), contents[i].size());
            pdf_obj* page =
                pdf_add_page(ctx, doc, fz_make_rect(0, 0, kFontPageWidth, kFontPageHeight), 0, resources, buffer);
            pdf_insert_page(ctx, doc, -1, page);
            pdf_drop_obj(ctx, page);
            fz_drop_buffer(ctx, buffer);
        }
        pdf_drop_obj(ctx, resources);
        pdf_write_options options = pdf_default_write_options;
        // The glyph maps stay as written, so both have the same length; the font programs are
        // compressed, as a book's are.
        options.do_compress = 0;
        options.do_compress_fonts = 1;
        options.do_garbage = 1;
        pdf_save_document(ctx, doc, path, &options);
    }
    fz_always(ctx) pdf_drop_document(ctx, doc);
    fz_catch(ctx) written = false;
    return written;
}

fz_font* LoadFont(fz_context* ctx, const char* path)
{
    fz_font* font = nullptr;
    fz_var(font);
    fz_try(ctx) font = fz_new_font_from_file(ctx, nullptr, path, 0, 0);
    fz_catch(ctx) font = nullptr;
    return font;
}

}  // namespace

void WriteFontFixtureBook(const BookGeometry& book, const std::vector<PackFonts>& packs)
{
    std::filesystem::create_directories(book.bookFolder);
    if (packs.size() != static_cast<std::size_t>(PackCount(book.pageCount, book.packSize)))
        throw std::invalid_argument("one entry a pack");
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr)
        throw std::runtime_error("no MuPDF context");
    fz_font* sans = LoadFont(ctx, kSans);
    fz_font* bold = LoadFont(ctx, kBold);
    bool written = sans != nullptr && bold != nullptr;
    for (int pack = 0; written && pack < static_cast<int>(packs.size()); ++pack) {
        const PackFonts fonts = packs[static_cast<std::size_t>(pack)];
        fz_font* f1 = fonts == PackFonts::Swapped ? bold : sans;
        fz_font* f2 = fonts == PackFonts::Swapped ? sans : bold;
        std::vector<std::string> contents;
        for (int i = 1; i <= PagesInPack(book.pageCount, book.packSize, pack); ++i)
            contents.push_back(PageContent(ctx, f1, f2, pack * book.packSize + i));
        // Two bytes a character id, big-endian, for the ids the pages use.
        std::string glyphMap;
        if (fonts == PackFonts::MappedSans || fonts == PackFonts::ShiftedSans) {
            const int shift = fonts == PackFonts::ShiftedSans ? 1 : 0;
            for (int cid = 0; cid < 4096; ++cid) {
                glyphMap += static_cast<char>((cid + shift) >> 8);
                glyphMap += static_cast<char>((cid + shift) & 0xFF);
            }
        }
        written =
            WritePack(ctx, f1, f2, fonts, contents, glyphMap, PackFilePath(book.bookFolder, book.bookId, pack).c_str());
    }
    fz_drop_font(ctx, sans);
    fz_drop_font(ctx, bold);
    fz_drop_context(ctx);
    if (!written)
        throw std::runtime_error("cannot write the font fixture book (package fonts-dejavu-core)");
}

}  // namespace quillby::test
