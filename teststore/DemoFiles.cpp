/*
 * Generates the demo catalogue's downloadable files. Each pack-file book becomes PDF packs of its
 * pages, each EPUB book a container written by WriteDemoEpub, and every book gets a large and a
 * small JPEG cover. Page drawings are raw PDF content-stream text from small helpers, passed to
 * PdfWriter. BookColour derives stable per-book colours from the id, so repeated runs give
 * identical files. EnsureDemoFiles builds everything in a staging folder and swaps it in with the
 * marker written last.
 */
#include "teststore/DemoFiles.h"

#include "teststore/EpubWriter.h"
#include "teststore/JpegWriter.h"
#include "teststore/pdfwriter/PdfWriter.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace quillby::teststore {
namespace {

// A5 in points: the demo packs' page size.
constexpr double kPackPageWidth = 420;
constexpr double kPackPageHeight = 595;

// Bump when the generated files change, so old data folders regenerate.
constexpr const char* kMarker =
    "generated-v6";  // v6: that book paints its pages and has contents entries without files

struct Rgb {
    double r, g, b;
};

Rgb BookColour(const BookInfo& book, int shift = 0)
{
    // Hashes the id bytes with an xor-multiply loop. shift adds a multiple of 7919, so one book
    // gets different but repeatable shades per page or cover part.
    unsigned h = 2166136261u;
    for (char c : book.bookId)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    h += static_cast<unsigned>(shift) * 7919u;
    // Each channel takes its own slice of the hash as (slice % 50) / 100 + 0.25, so colours stay
    // between 0.25 and 0.74 and never reach black or white.
    return {0.25 + (h % 50) / 100.0, 0.25 + ((h / 50) % 50) / 100.0, 0.25 + ((h / 2500) % 50) / 100.0};
}

std::string AsciiTitle(const BookInfo& book)
{
    // Any byte above 126, such as part of a UTF-8 Thai title, switches the title to "Book " plus
    // the id.
    for (char c : book.name)
        if (static_cast<unsigned char>(c) > 126)
            return "Book " + book.bookId;
    return book.name;
}

std::string Colour(const Rgb& c, const char* op)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f %s\n", c.r, c.g, c.b, op);
    return buf;
}

std::string Text(const char* font, int size, double x, double y, const std::string& text)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "BT /%s %d Tf %.1f %.1f Td ", font, size, x, y);
    return buf + pdfwriter::PdfWriter::Literal(text) + " Tj ET\n";
}

// A circle of four Bezier arcs.
std::string Circle(double cx, double cy, double r)
{
    const double k = 0.5523 * r;
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "%.1f %.1f m %.1f %.1f %.1f %.1f %.1f %.1f c %.1f %.1f %.1f %.1f %.1f %.1f c "
                  "%.1f %.1f %.1f %.1f %.1f %.1f c %.1f %.1f %.1f %.1f %.1f %.1f c\n",
                  cx + r, cy, cx + r, cy + k, cx + k, cy + r, cx, cy + r, cx - k, cy + r, cx - r, cy + k, cx - r, cy,
                  cx - r, cy - k, cx - k, cy - r, cx, cy - r, cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    return buf;
}

std::string PageContent(const BookInfo& book, int page)
{
    constexpr double W = kPackPageWidth, H = kPackPageHeight;
    std::string s;
    s += Colour({0.99, 0.98, 0.95}, "rg") + "0 0 420 595 re f\n";
    // Header band in the book's colour.
    s += Colour(BookColour(book), "rg") + "0 545 420 50 re f\n";
    s += "1 1 1 rg\n" + Text("F2", 16, 24, 563, AsciiTitle(book));
    s += "0.15 0.15 0.2 rg\n";
    // When the title was replaced the author is replaced too, since only the title is checked; in
    // the demo data both are non-ASCII together.
    s += Text("F1", 11, 24, 520, "by " + (AsciiTitle(book) == book.name ? book.author : std::string("the author")));
    if (book.invertReadDirection == "1")
        s += Text("F1", 10, 24, 504, "This book is read from right to left.");
    // Body text.
    static const char* lines[] = {
        "The morning light fell across the harbour and the boats",
        "rocked gently at their moorings. Somewhere a bell rang,",
        "and the gulls answered it with their own loud opinions.",
        "She turned the page and read the line again, slowly,",
        "as if the words might change their minds on a second look.",
    };
    for (int i = 0; i < 5; ++i)
        s += Text("F1", 11, 24, 470 - 16.0 * i, lines[(i + page) % 5]);
    // A simple drawing that differs from page to page.
    const double angle = page * 0.5;
    s += Colour(BookColour(book, page), "rg");
    // The circle swings sideways with cos(page * 0.5), and its radius cycles: page 7 gets 40 + 2 *
    // 6 = 52 points.
    s += Circle(W / 2 + 60 * std::cos(angle), 250, 40 + page % 5 * 6) + "f\n";
    s += Colour(BookColour(book, page + 3), "RG") + "3 w\n";
    char path[256];
    std::snprintf(path, sizeof path, "60 150 m %.1f %.1f l 360 150 l h S\n", W / 2, 150 + 80 + (page % 7) * 10.0);
    s += path;
    s += "0.4 0.4 0.45 RG 1 w 40 120 m 380 120 l S\n";
    // The page number, large in the middle of the lower part and small in the footer.
    s += "0.1 0.1 0.12 rg\n" + Text("F2", 48, W / 2 - 14.0 * std::to_string(page).size(), 170, std::to_string(page));
    s += Text("F1", 10, W / 2 - 20, 40, "Page " + std::to_string(page));
    (void)H;
    return s;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

std::string MakePack(const BookInfo& book, int pack)
{
    pdfwriter::PdfWriter pdf;
    // Packs are zero-based: with 7 pages in packs of 5, pack 0 holds pages 1 to 5 and pack 1 holds
    // pages 6 to 7.
    const int first = pack * book.packSize + 1;
    const int last = std::min(book.pageCount, first + book.packSize - 1);
    for (int page = first; page <= last; ++page)
        pdf.AddPage(kPackPageWidth, kPackPageHeight, PageContent(book, page));
    std::string bytes = pdf.Finish();
    if (pack == 0 && book.benchPaddingMb > 0) {
        // A large pack for the download benchmark: comment lines after the document, then an
        // update section pointing back at the document's cross-reference table. A reader finds
        // the pages through the table, as in a real pack of that size (page pictures), instead of
        // rebuilding the table from a scan of the whole file.
        const std::size_t startxref = bytes.rfind("startxref\n") + 10;
        const std::string table = bytes.substr(startxref, bytes.find('\n', startxref) - startxref);
        const std::size_t sizeAt = bytes.rfind("/Size ") + 6;
        const std::string size = bytes.substr(sizeAt, bytes.find(' ', sizeAt) - sizeAt);
        // Each line is exactly 1024 bytes (a percent sign, 1022 x and a newline), so 1024 lines
        // per MiB add exactly benchPaddingMb MiB.
        const std::string line = "%" + std::string(1022, 'x') + "\n";
        bytes.reserve(bytes.size() + (static_cast<std::size_t>(book.benchPaddingMb) << 20) + 160);
        for (int i = 0; i < book.benchPaddingMb * 1024; ++i)
            bytes += line;
        const std::size_t update = bytes.size();
        // The appended section lists only free object 0 and reuses the original /Size. /Prev leads
        // back to the original table, and startxref gives this section's own offset.
        bytes += "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size " + size + " /Root 1 0 R /Prev " + table +
            " >>\nstartxref\n" + std::to_string(update) + "\n%%EOF\n";
    }
    return bytes;
}

std::string MakeCoverJpeg(const BookInfo& book, int W, int H)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(W) * H * 3);
    const Rgb a = BookColour(book), b = BookColour(book, 11);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // A vertical gradient from the book colour to its shifted colour. Later rules
            // overwrite earlier ones, so the circle also inverts plate and shadow pixels.
            const double t = static_cast<double>(y) / H;
            Rgb c {a.r * (1 - t) + b.r * t, a.g * (1 - t) + b.g * t, a.b * (1 - t) + b.b * t};
            // On the 200 x 280 cover the plate spans rows 41 to 89 and columns 21 to 179.
            if (y > H / 7 && y < H * 9 / 28 && x > W / 10 && x < W - W / 10)
                c = {0.97, 0.96, 0.92};  // title plate
            if (x < 8)
                c = {c.r * 0.6, c.g * 0.6, c.b * 0.6};  // spine shadow
            // The circle sits at half the width and 190/280 of the height, with a radius of 45/200
            // of the width; at 200 x 280 that is (100, 190), radius 45.
            const double dx = x - W / 2.0, dy = y - H * 190.0 / 280.0, r = W * 45.0 / 200.0;
            if (dx * dx + dy * dy < r * r)
                c = {1 - c.r * 0.5, 1 - c.g * 0.5, 1 - c.b * 0.5};
            unsigned char* p = &rgb[(static_cast<size_t>(y) * W + x) * 3];
            p[0] = static_cast<unsigned char>(c.r * 255);
            p[1] = static_cast<unsigned char>(c.g * 255);
            p[2] = static_cast<unsigned char>(c.b * 255);
        }
    }
    return EncodeJpeg(W, H, rgb);
}

std::string MakeInstallerBytes(const std::string& version)
{
    std::string bytes = "MZ Quillby E-Library setup " + version + "\n";
    // Padded to 3 MiB. From offset 64 on, the bytes come from a fixed-seed linear congruential
    // sequence, so only the first 64 bytes of the header text survive and every call gives the
    // same bytes.
    bytes.resize(3 * 1024 * 1024);
    unsigned state = 12345;
    for (size_t i = 64; i < bytes.size(); ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(state >> 16);
    }
    return bytes;
}

std::string MakeEpub(const BookInfo& book)
{
    return BuildDemoEpub(book);
}

void EnsureDemoFiles(const fs::path& catalogueFolder)
{
    if (fs::exists(catalogueFolder / kMarker))
        return;
    // The process id keeps two processes from sharing one staging folder; any leftover with that
    // name is removed first.
    const fs::path staging = catalogueFolder.string() + ".new-" + std::to_string(::getpid());
    fs::remove_all(staging);
    fs::create_directories(staging / "packs");
    fs::create_directories(staging / "epub");
    fs::create_directories(staging / "covers" / "small");
    std::vector<BookInfo> books = DemoShelfBooks();
    for (const auto& b : DemoCloudBooks())
        books.push_back(b);
    for (const auto& book : books) {
        if (book.fileType == "nvbk") {
            WriteDemoEpub(book, staging / "epub" / (book.FileId() + ".nvbk"));
        } else {
            for (int pack = 0; pack < book.PackCount(); ++pack)
                WriteFile(staging / "packs" / (book.FileId() + "_" + std::to_string(pack) + ".nuv"),
                          MakePack(book, pack));
        }
        WriteFile(staging / "covers" / (book.bookId + ".jpg"), MakeCoverJpeg(book));
        WriteFile(staging / "covers" / "small" / (book.bookId + ".jpg"),
                  MakeCoverJpeg(book, kSmallCoverWidth, kSmallCoverHeight));
    }
    // The marker is written last, so an interrupted run leaves no marker and the next start
    // rebuilds everything.
    WriteFile(staging / kMarker, "demo catalogue\n");
    // The old folder is removed first because a rename onto a non-empty directory fails.
    fs::remove_all(catalogueFolder);
    fs::rename(staging, catalogueFolder);
}

}  // namespace quillby::teststore
