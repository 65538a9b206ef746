/*
 * Builds a test book as PDF packs whose text is set in embedded TrueType fonts.
 * WriteEmbeddedFontBook loads the two DejaVu fonts through MuPDF, and Typesetter::Pages reads the
 * system licence texts as chapters. Pages collects every character used, looks up glyph ids and
 * advances, and lays the words out into one content stream per page. Figure content is appended to
 * the pages FiguresOf picks, then WritePack writes each slice of pages as a self-contained PDF.
 * Any failure ends the process through Fail instead of returning.
 */
#include "bench/render/EmbeddedFontBook.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "tests/unit/render/FigurePages.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

namespace fs = std::filesystem;

namespace quillby::bench {
namespace {

constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// The chapters, in order; the book starts over with the first when it needs more pages.
constexpr const char* kChapterFiles[] = {"GPL-3",    "LGPL-2.1", "GFDL-1.3", "Apache-2.0", "MPL-2.0",
                                         "Artistic", "GPL-2",    "MPL-1.1",  "CC0-1.0"};
constexpr const char* kChapterFolder = "/usr/share/common-licenses/";

// kTextWidth is the page width less 60 on each side; text runs from y 830 down to 70 in PDF units,
// measured up from the page's bottom edge.
constexpr double kMarginLeft = 60;
constexpr double kTextWidth = kEmbeddedFontPageWidth - 2 * kMarginLeft;
constexpr double kTextTop = 830;
constexpr double kTextBottom = 70;
constexpr double kBodySize = 10.5;
constexpr double kLeading = 13.5;
constexpr double kHeadingSize = 20;

// Exits with status 1 instead of throwing, so the caller of WriteEmbeddedFontBook never receives a
// partly written book.
[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "cannot make the embedded-font book: %s\n", what.c_str());
    std::exit(1);
}

// The lead byte sets how many continuation bytes follow. A stray continuation byte, or a sequence
// cut off by the end, becomes '?' and consumes only one byte.
std::u32string DecodeUtf8(const std::string& bytes)
{
    std::u32string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
        if (extra < 0 || i + extra >= bytes.size()) {
            out += U'?';
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: for E2 80 94, 0xE2 & 0x0F = 0x2, then
        // (0x2<<6)|0x00 = 0x80, then (0x80<<6)|0x14 = U+2014.
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        out += c;
        i += extra + 1;
    }
    return out;
}

// A chapter's paragraphs, each a list of words, with the quotes and dashes a typesetter would
// have put in: curly double and single quotes, an em dash for "--".
std::vector<std::vector<std::u32string>> ReadChapter(const std::string& name)
{
    std::ifstream in(std::string(kChapterFolder) + name);
    if (!in)
        Fail(std::string("no ") + kChapterFolder + name + " (package base-files)");
    const std::u32string text = DecodeUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
    std::vector<std::vector<std::u32string>> paragraphs(1);
    std::u32string word;
    bool openDouble = true;
    // Counts newlines since the last non-blank character; spaces and tabs between them do not
    // reset it, so a line holding only spaces still separates paragraphs.
    int newlines = 0;
    const auto endWord = [&] {
        if (!word.empty())
            paragraphs.back().push_back(word);
        word.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'\n' || c == U' ' || c == U'\t' || c == U'\f' || c == U'\r') {
            endWord();
            newlines += c == U'\n';
            // Only a non-empty paragraph is closed, so runs of blank lines never produce empty
            // paragraphs.
            if (newlines >= 2 && !paragraphs.back().empty())
                paragraphs.emplace_back();
            continue;
        }
        newlines = 0;
        // Double quotes alternate open and close across the whole chapter, not per paragraph, so
        // one unmatched quote flips every later pair.
        if (c == U'"') {
            c = openDouble ? U'\u201C' : U'\u201D';
            openDouble = !openDouble;
        } else if (c == U'\'') {
            c = word.empty() ? U'\u2018' : U'\u2019';
        } else if (c == U'-' && i + 1 < text.size() && text[i + 1] == U'-') {
            c = U'\u2014';
            ++i;
        }
        word += c;
    }
    endWord();
    // Drops the empty paragraph left when the text ends with blank lines.
    if (paragraphs.back().empty())
        paragraphs.pop_back();
    return paragraphs;
}

// Glyph ids and advances (in ems) of the characters the book uses, in its two fonts.
struct GlyphTable {
    std::unordered_map<char32_t, std::size_t> index;
    std::vector<int> gid[2];
    std::vector<float> advance[2];

    // A repeated character returns its existing slot; a new one gets the map's size before
    // insertion, so slots run 0, 1, 2 without gaps.
    std::size_t Add(char32_t c) { return index.try_emplace(c, index.size()).first->second; }
};

// Fills every slot for both fonts; a character a font has no glyph for (gid 0) takes that font's
// '?' glyph and advance.
void MeasureGlyphs(fz_context* ctx, fz_font* regular, fz_font* bold, std::vector<char32_t>& characters,
                   GlyphTable& table)
{
    for (int f = 0; f < 2; ++f) {
        table.gid[f].assign(characters.size(), 0);
        table.advance[f].assign(characters.size(), 0);
    }
    fz_try(ctx)
    {
        for (int f = 0; f < 2; ++f) {
            fz_font* font = f == 0 ? regular : bold;
            const int fallback = fz_encode_character(ctx, font, '?');
            for (std::size_t i = 0; i < characters.size(); ++i) {
                int gid = fz_encode_character(ctx, font, static_cast<int>(characters[i]));
                if (gid == 0)
                    gid = fallback;
                table.gid[f][i] = gid;
                table.advance[f][i] = fz_advance_glyph(ctx, font, gid, 0);
            }
        }
    }
    fz_catch(ctx) Fail(fz_caught_message(ctx));
}

// Lays the chapters out into page content streams: a heading on each chapter's first page, a
// column of ragged-right text, the page number at the foot. Text is shown as two-byte glyph ids
// (Identity-H), as a PDF maker embedding a TrueType font as a CID font writes it.
class Typesetter {
public:
    Typesetter(fz_context* ctx, fz_font* regular, fz_font* bold) : ctx_(ctx), regular_(regular), bold_(bold) { }

    // All chapters are read and their characters measured before any layout, because Width and
    // ShowLine use index.at, which throws for a character not gathered.
    std::vector<std::string> Pages(int pageCount)
    {
        std::vector<std::vector<std::vector<std::u32string>>> chapters;
        std::vector<char32_t> characters;
        const auto use = [&](const std::u32string& text) {
            for (char32_t c : text)
                if (glyphs_.index.count(c) == 0) {
                    characters.push_back(c);
                    glyphs_.Add(c);
                }
        };
        for (const char* name : kChapterFiles) {
            chapters.push_back(ReadChapter(name));
            for (const auto& paragraph : chapters.back())
                for (const auto& word : paragraph)
                    use(word);
        }
        use(U" ?0123456789-.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\u2014");  // headings, page numbers
        MeasureGlyphs(ctx_, regular_, bold_, characters, glyphs_);

        // chapter keeps counting while the files repeat, so the tenth chapter is headed "Chapter
        // 10" with GPL-3's text again. Each chapter starts on a fresh page.
        for (int chapter = 0; static_cast<int>(pages_.size()) < pageCount; ++chapter) {
            const std::size_t file = static_cast<std::size_t>(chapter) % std::size(kChapterFiles);
            NewPage();
            std::u32string heading = U"Chapter " + Digits(chapter + 1) + U" \u2014 ";
            for (const char* c = kChapterFiles[file]; *c != 0; ++c)
                heading += static_cast<char32_t>(*c);
            ShowLine(1, kHeadingSize, kMarginLeft, y_, heading);
            y_ -= 3 * kLeading;
            for (const auto& paragraph : chapters[file]) {
                SetParagraph(paragraph);
                // Paragraphs may overshoot the page count; the loop stops once more pages than
                // needed exist, and the resize below cuts the extras.
                if (static_cast<int>(pages_.size()) > pageCount)
                    break;
            }
        }
        // Closes the page still open, so the last text gets its page number before the trim.
        FinishPage();
        pages_.resize(static_cast<std::size_t>(pageCount));
        return pages_;
    }

private:
    static std::u32string Digits(int n)
    {
        std::u32string out;
        for (char c : std::to_string(n))
            out += static_cast<char32_t>(c);
        return out;
    }

    // Sum of advances in ems times the point size; 0.5 em at 10.5 pt gives 5.25.
    double Width(int font, double size, const std::u32string& text) const
    {
        double ems = 0;
        for (char32_t c : text)
            ems += glyphs_.advance[font][glyphs_.index.at(c)];
        return ems * size;
    }

    // Each glyph id becomes four hex digits, for example 36 as 0024. font 0 selects /F1 (regular),
    // font 1 selects /F2 (bold), and the text matrix places the line at absolute x and y.
    void ShowLine(int font, double size, double x, double y, const std::u32string& text)
    {
        char head[96];
        std::snprintf(head, sizeof head, "/F%d %.1f Tf 1 0 0 1 %.2f %.2f Tm <", font + 1, size, x, y);
        page_ += head;
        for (char32_t c : text) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", glyphs_.gid[font][glyphs_.index.at(c)] & 0xFFFF);
            page_ += hex;
        }
        page_ += "> Tj\n";
    }

    // Closes the current page first, so a chapter's heading never shares a page with the previous
    // chapter.
    void NewPage()
    {
        FinishPage();
        page_ = "BT\n";
        y_ = kTextTop;
    }

    // Returns early when no page is open, which makes the first NewPage call harmless. The number,
    // 1-based from pages_.size(), is centred at y 40 in 9 pt regular type.
    void FinishPage()
    {
        if (page_.empty())
            return;
        const std::u32string number = Digits(static_cast<int>(pages_.size()) + 1);
        ShowLine(0, 9, (kEmbeddedFontPageWidth - Width(0, 9, number)) / 2, 40, number);
        page_ += "ET\n";
        pages_.push_back(std::move(page_));
        page_.clear();
    }

    // Fills lines greedily: a word joins the line if it still fits with a space before it. A word
    // wider than the column alone is set on a line of its own. Half a leading separates
    // paragraphs.
    void SetParagraph(const std::vector<std::u32string>& words)
    {
        const double space = Width(0, kBodySize, U" ");
        std::u32string line;
        double lineWidth = 0;
        for (const auto& word : words) {
            const double w = Width(0, kBodySize, word);
            if (!line.empty() && lineWidth + space + w > kTextWidth) {
                PutBodyLine(line);
                line.clear();
                lineWidth = 0;
            }
            if (!line.empty()) {
                line += U' ';
                lineWidth += space;
            }
            line += word;
            lineWidth += w;
        }
        if (!line.empty())
            PutBodyLine(line);
        y_ -= kLeading / 2;
    }

    // Breaks the page before a line would start below kTextBottom, so body lines sit at 830, 816.5
    // and so on down to at least 70.
    void PutBodyLine(const std::u32string& line)
    {
        if (y_ < kTextBottom)
            NewPage();
        ShowLine(0, kBodySize, kMarginLeft, y_, line);
        y_ -= kLeading;
    }

    fz_context* ctx_;
    fz_font* regular_;
    fz_font* bold_;
    GlyphTable glyphs_;
    std::vector<std::string> pages_;
    std::string page_;
    double y_ = kTextTop;
};

// One pack: a PDF document of its own with its own copies of both fonts and of the pictures.
void WritePack(fz_context* ctx, fz_font* regular, fz_font* bold, const test::FigureImages& images,
               const std::vector<std::string>& pages, std::size_t first, std::size_t count, const char* path)
{
    pdf_document* doc = nullptr;
    fz_var(doc);
    fz_try(ctx)
    {
        doc = pdf_create_document(ctx);
        pdf_obj* resources = pdf_add_new_dict(ctx, doc, 1);
        pdf_obj* fonts = pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 2);
        pdf_dict_puts_drop(ctx, fonts, "F1", pdf_add_cid_font(ctx, doc, regular));
        pdf_dict_puts_drop(ctx, fonts, "F2", pdf_add_cid_font(ctx, doc, bold));
        images.AddTo(ctx, doc, resources);
        for (std::size_t i = first; i < first + count; ++i) {
            fz_buffer* content = fz_new_buffer_from_copied_data(
                ctx, reinterpret_cast<const unsigned char*>(pages[i].data()), pages[i].size());
            pdf_obj* page = pdf_add_page(ctx, doc, fz_make_rect(0, 0, kEmbeddedFontPageWidth, kEmbeddedFontPageHeight),
                                         0, resources, content);
            // -1 appends at the end; the page object and content buffer are dropped here once the
            // document holds them.
            pdf_insert_page(ctx, doc, -1, page);
            pdf_drop_obj(ctx, page);
            fz_drop_buffer(ctx, content);
        }
        pdf_drop_obj(ctx, resources);
        pdf_write_options options = pdf_default_write_options;
        options.do_compress = 1;
        options.do_compress_images = 1;
        options.do_compress_fonts = 1;
        // Garbage collection on save removes objects no page refers to.
        options.do_garbage = 1;
        pdf_save_document(ctx, doc, path, &options);
    }
    fz_always(ctx) pdf_drop_document(ctx, doc);
    fz_catch(ctx) Fail(fz_caught_message(ctx));
}

fz_font* LoadFont(fz_context* ctx, const char* path)
{
    fz_font* font = nullptr;
    // fz_var keeps font's value valid when fz_try unwinds through longjmp.
    fz_var(font);
    fz_try(ctx) font = fz_new_font_from_file(ctx, nullptr, path, 0, 0);
    fz_catch(ctx) Fail(std::string(path) + " (package fonts-dejavu-core): " + fz_caught_message(ctx));
    return font;
}

}  // namespace

// Page numbers are 1-based: page 1 gets the colour title, pages 57 and 93 get colour figures, and
// every page ending in 4 (4, 14, 24…) gets grey figures.
std::optional<test::FigurePage> FiguresOf(int page)
{
    if (page == 1)
        return test::FigurePage::ColourTitle;
    if (page == 57 || page == 93)
        return test::FigurePage::ColourFigures;
    if (page % 10 == 4)
        return test::FigurePage::GreyFigures;
    return std::nullopt;
}

BookGeometry WriteEmbeddedFontBook(const fs::path& root, const std::string& bookId, int pageCount, int packSize)
{
    BookGeometry book {bookId, pageCount, packSize, false, (root / bookId).string()};
    fs::create_directories(book.bookFolder);
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr)
        Fail("no MuPDF context");
    fz_font* regular = LoadFont(ctx, kRegularFont);
    fz_font* bold = LoadFont(ctx, kBoldFont);
    std::vector<std::string> pages = Typesetter(ctx, regular, bold).Pages(pageCount);
    // Figure content goes after each page's text block, so figures are drawn over any text they
    // cover.
    for (int page = 1; page <= pageCount; ++page)
        if (const auto figures = FiguresOf(page))
            pages[static_cast<std::size_t>(page - 1)] += test::FigureContent(*figures);
    const test::FigureImages images;
    // Pack k takes pages starting at k*packSize; the fonts and MuPDF context are freed only after
    // every pack is written.
    for (int pack = 0; pack < PackCount(pageCount, packSize); ++pack)
        WritePack(ctx, regular, bold, images, pages, static_cast<std::size_t>(pack) * packSize,
                  static_cast<std::size_t>(PagesInPack(pageCount, packSize, pack)),
                  PackFilePath(book.bookFolder, bookId, pack).c_str());
    fz_drop_font(ctx, regular);
    fz_drop_font(ctx, bold);
    fz_drop_context(ctx);
    return book;
}

}  // namespace quillby::bench
