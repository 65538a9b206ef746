/*
 * Builds a demo EPUB 2 book as a zip archive. LayoutOf picks the chapter files, the spine and the
 * style sheet for the book, switching to TwiceToldLayout for one special id. Opf, Ncx and
 * ChapterXhtml render text from that layout, and Figure draws the one picture. WriteDemoEpub
 * gathers every entry in memory, then writes them all through libzip. The layout's chapter index
 * ties the parts together: index i becomes manifest id chapter{i+1}, chapter number i+1 in the
 * text and navPoint-{i+1} in the NCX, while BuildDemoEpub goes through a temporary file to return
 * the archive's bytes.
 */
#include "teststore/EpubWriter.h"

#include "teststore/JpegWriter.h"
#include "teststore/TextUtil.h"

#include <zip.h>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace quillby::teststore {
namespace {

// The stored name and the referenced name differ only where a name needs percent-encoding, for
// example "Text/chapter 2.xhtml" stored and "Text/chapter%202.xhtml" referenced.
struct Chapter {
    std::string file;  // as stored in the container, under OEBPS/
    std::string href;  // as the OPF and NCX name it (percent-encoded)
    std::string title;
    // Each section becomes an h2 with id sec{k+1} in ChapterXhtml and a nested navPoint pointing
    // at href#sec{k+1} in Ncx, so both must keep the same numbering.
    std::vector<std::string> sections;  // nested navPoints, anchors sec1, sec2...
    std::string marker;  // a line under the title saying which spine items the chapter stands for; empty for none
};

// The style sheet of a clean demo book: it leaves colours to the reader.
constexpr const char* kPlainStyleSheet = "body{font-family:serif;line-height:1.5}h1{font-size:1.5em}"
                                         ".noteref{font-size:.8em;vertical-align:super}\n";

// A contents entry that names no file of the container.
struct DanglingEntry {
    std::string title;
    // Written into the NCX verbatim, so it may carry a fragment such as #places; it is not
    // escaped.
    std::string href;
};

// The chapter files in manifest order, the spine as indices into them, the book's style sheet and
// the contents entries after the chapters' own.
struct BookLayout {
    std::vector<Chapter> chapters;
    // Indices into chapters, each below chapters.size() because Opf turns index i into idref
    // chapter{i+1}; an index may appear more than once.
    std::vector<std::size_t> spine;
    std::string styleSheet = kPlainStyleSheet;
    std::vector<DanglingEntry> dangling;
};

// Chapter 1 gets a bilingual title of its own; any other number n gives "Chapter n: ตอนที่ n", for
// example 3 gives "Chapter 3: ตอนที่ 3".
std::string ChapterTitle(int number)
{
    return number == 1 ? "Chapter 1: บทนำ The Beginning"
                       : "Chapter " + std::to_string(number) + ": ตอนที่ " + std::to_string(number);
}

// The book real containers made awkward: one file stands twice in the spine, and two files share a
// name in different folders, so the reader must step by spine position, never by file name. Its
// style sheet paints html and body in colours and a font of its own, as published books do, and two
// of its contents entries lead to files the container does not hold.
BookLayout TwiceToldLayout()
{
    // href is copied from file before file is moved from, since none of these names needs
    // percent-encoding; odd chapter numbers get the two sections.
    const auto chapter = [](std::string file, int number, std::string marker) {
        Chapter c;
        c.href = file;
        c.file = std::move(file);
        c.title = ChapterTitle(number);
        if (number % 2 == 1)
            c.sections = {"Morning & Evening", "ยามค่ำ Night"};
        c.marker = std::move(marker);
        return c;
    };
    BookLayout layout;
    layout.chapters = {
        chapter("Text/chapter1.xhtml", 1, "Spine item 1 of 6"),
        chapter("Text/ch.xhtml", 2, "Spine item 2 of 6, again as item 5"),
        chapter("Text/interlude.xhtml", 3, "Spine item 3 of 6"),
        chapter("Book2/ch.xhtml", 4, "Spine item 4 of 6"),
        chapter("Book2/closing.xhtml", 5, "Spine item 6 of 6"),
    };
    // Six spine items over five files: chapter index 1 (Text/ch.xhtml) stands at positions 2 and
    // 5, matching its marker, and Book2/ch.xhtml is index 3 at position 4.
    layout.spine = {0, 1, 2, 3, 1, 4};
    layout.styleSheet = "html{background:#FFFFFF;color:#202020;font-family:Georgia,serif}"
                        "body{background-color:#FFFDF8;color:#1A1A1A;font-family:'Palatino Linotype',serif;"
                        "line-height:1.5}h1{font-size:1.5em}.noteref{font-size:.8em;vertical-align:super}\n";
    // Neither href names a chapter file, so these entries have no manifest item and no container
    // entry.
    layout.dangling = {{"Appendix: ภาคผนวก Lost Maps", "Text/appendix.xhtml"},
                       {"Index of Places", "Misc/index.xhtml#places"}};
    return layout;
}

// Any other book gets pageCount chapters with the spine in file order 0..n-1; a pageCount of zero
// or less leaves both chapters and spine empty.
BookLayout LayoutOf(const BookInfo& book)
{
    if (book.bookId == kTwiceToldBookId)
        return TwiceToldLayout();
    BookLayout layout;
    std::vector<Chapter>& chapters = layout.chapters;
    for (int i = 1; i <= book.pageCount; ++i) {
        Chapter c;
        // One chapter of the second book has a blank in its file name, as real containers do.
        c.file = (book.bookId == "100202" && i == 2) ? "Text/chapter 2.xhtml"
                                                     : "Text/chapter" + std::to_string(i) + ".xhtml";
        // Only the href is encoded; the file keeps its blank, so the container entry is
        // "OEBPS/Text/chapter 2.xhtml".
        c.href = (book.bookId == "100202" && i == 2) ? "Text/chapter%202.xhtml" : c.file;
        c.title = ChapterTitle(i);
        if (i % 2 == 1)
            c.sections = {"Morning & Evening", "ยามค่ำ Night"};
        chapters.push_back(std::move(c));
        // The spine index is the position of the chapter just pushed, so this spine is simply 0,
        // 1, 2...
        layout.spine.push_back(chapters.size() - 1);
    }
    return layout;
}

// number is the chapter's 1-based position in chapters, not its spine position, so a file standing
// twice in the spine is written once; footnote ids fn{number}a and fn{number}b therefore stay
// distinct across files. The relative style sheet link resolves to OEBPS/Styles from both Text/
// and Book2/, each being one folder below OEBPS.
std::string ChapterXhtml(const BookInfo& book, const Chapter& c, int number)
{
    std::ostringstream s;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"th\">\n<head>\n<title>"
      << HtmlEscape(c.title) << "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"../Styles/style.css\"/>\n"
      << "</head>\n<body>\n<h1>" << HtmlEscape(c.title) << "</h1>\n";
    // Only TwiceToldLayout sets markers, so other books have no spine-item paragraph.
    if (!c.marker.empty())
        s << "<p id=\"spine-item\">" << HtmlEscape(c.marker) << "</p>\n";
    s << "<p>" << HtmlEscape(book.name) << " — this is chapter " << number
      << ". The river was wide and slow, and the lanterns drifted on it like small moons."
         "<a href=\"#fn"
      << number << "a\" class=\"noteref\">[1]</a></p>\n";
    s << "<p>แม่น้ำกว้างและไหลช้า โคมลอยล่องไปตามสายน้ำเหมือนดวงจันทร์ดวงเล็ก ๆ "
         "เด็ก ๆ นั่งริมตลิ่งและนับแสงไฟที่ลอยผ่านไปทีละดวง"
         "<a href=\"#fn"
      << number << "b\" class=\"noteref\">[2]</a></p>\n";
    // Only the first chapter carries the picture, by the same relative path pattern as the style
    // sheet.
    if (number == 1)
        s << "<p><img src=\"../Images/figure.jpg\" alt=\"A lantern on the river\" width=\"320\"/></p>\n";
    for (size_t i = 0; i < c.sections.size(); ++i) {
        s << "<h2 id=\"sec" << (i + 1) << "\">" << HtmlEscape(c.sections[i]) << "</h2>\n";
        for (int k = 0; k < 6; ++k)
            s << "<p>Paragraph " << (k + 1) << " of section " << (i + 1)
              << ". Evening came quietly; ลมเย็นพัดผ่านทุ่งนา and the birds flew home over the fields.</p>\n";
    }
    // Twelve filler paragraphs, English for even k and Thai for odd k, numbered (1) to (12).
    for (int k = 0; k < 12; ++k)
        s << "<p>"
          << (k % 2 == 0 ? "The story goes on, page after page, as stories do. "
                         : "เรื่องราวดำเนินต่อไปทีละหน้า เหมือนที่เรื่องเล่าทั้งหลายเป็น ")
          << "(" << (k + 1) << ")</p>\n";
    // Footnotes: a block the reader cuts out, and a paragraph of class footnote.
    s << "<div class=\"nuvfootnotes\"><p id=\"fn" << number
      << "a\"><a href=\"#\">[1]</a> Lanterns of paper are "
         "called khom loi in Thai.</p></div>\n";
    // The second footnote sits outside the nuvfootnotes block, marked only by its class.
    s << "<p class=\"footnote\" id=\"fn" << number << "b\"><a href=\"#\">[2]</a> หมายเหตุ: ตลิ่ง means river bank.</p>\n";
    s << "</body>\n</html>\n";
    return s.str();
}

// Manifest ids follow chapter order, while the spine's itemrefs follow layout.spine, so a repeated
// index yields a repeated itemref to the same manifest item. The cover meta names the figure
// item's id.
std::string Opf(const BookInfo& book, const BookLayout& layout)
{
    const std::vector<Chapter>& chapters = layout.chapters;
    std::ostringstream s;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<package xmlns=\"http://www.idpf.org/2007/opf\" unique-identifier=\"BookId\" version=\"2.0\">\n"
         "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">\n"
      << "<dc:title>" << HtmlEscape(book.name) << "</dc:title>\n<dc:creator opf:role=\"aut\">"
      << HtmlEscape(book.author)
      << "</dc:creator>\n<dc:language>th</dc:language>\n<dc:identifier id=\"BookId\">urn:quillby:" << book.bookId
      << "</dc:identifier>\n<meta name=\"cover\" content=\"figure\"/>\n</metadata>\n<manifest>\n"
         "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
         "<item id=\"style\" href=\"Styles/style.css\" media-type=\"text/css\"/>\n"
         "<item id=\"figure\" href=\"Images/figure.jpg\" media-type=\"image/jpeg\"/>\n";
    for (size_t i = 0; i < chapters.size(); ++i)
        s << "<item id=\"chapter" << (i + 1) << "\" href=\"" << chapters[i].href
          << "\" media-type=\"application/xhtml+xml\"/>\n";
    s << "</manifest>\n<spine toc=\"ncx\">\n";
    for (const std::size_t i : layout.spine)
        s << "<itemref idref=\"chapter" << (i + 1) << "\"/>\n";
    s << "</spine>\n</package>\n";
    return s.str();
}

// order counts every navPoint in document order, nested ones included, to give playOrder. For
// example a first chapter with two sections takes 1, its sections 2 and 3, and the next chapter 4.
std::string Ncx(const BookInfo& book, const BookLayout& layout)
{
    const std::vector<Chapter>& chapters = layout.chapters;
    // CR LF line ends, as the containers made on Windows have them.
    std::ostringstream s;
    int order = 0;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\r\n<head>\r\n"
      << "<meta name=\"dtb:uid\" content=\"urn:quillby:" << book.bookId << "\"/>\r\n"
      << "<meta name=\"dtb:depth\" content=\"2\"/>\r\n</head>\r\n<docTitle><text>" << HtmlEscape(book.name)
      << "</text></docTitle>\r\n<navMap>\r\n";
    for (size_t i = 0; i < chapters.size(); ++i) {
        const auto& c = chapters[i];
        s << "<navPoint id=\"navPoint-" << (i + 1) << "\" playOrder=\"" << ++order << "\">\r\n<navLabel><text>"
          << HtmlEscape(c.title) << "</text></navLabel>\r\n<content src=\"" << c.href << "\"/>\r\n";
        for (size_t k = 0; k < c.sections.size(); ++k)
            s << "<navPoint id=\"navPoint-" << (i + 1) << "-" << (k + 1) << "\" playOrder=\"" << ++order
              << "\">\r\n<navLabel><text>" << HtmlEscape(c.sections[k]) << "</text></navLabel>\r\n<content src=\""
              << c.href << "#sec" << (k + 1) << "\"/>\r\n</navPoint>\r\n";
        s << "</navPoint>\r\n";
    }
    // Dangling entries take their id from order, not from a chapter index. In TwiceToldLayout
    // chapters 1, 3 and 5 have two sections each, giving 5 + 6 = 11 navPoints, so the two dangling
    // ones become navPoint-12 and navPoint-13.
    for (const DanglingEntry& entry : layout.dangling) {
        ++order;
        s << "<navPoint id=\"navPoint-" << order << "\" playOrder=\"" << order << "\">\r\n<navLabel><text>"
          << HtmlEscape(entry.title) << "</text></navLabel>\r\n<content src=\"" << entry.href
          << "\"/>\r\n</navPoint>\r\n";
    }
    s << "</navMap>\r\n</ncx>\r\n";
    return s.str();
}

// A 320 by 200 RGB picture: pixels within radius 40 of (160, 90) take the lantern colour, and the
// rest shade by row. At y = 199 they become 20+49, 30+66, 80+99, that is 69, 96, 179, so no
// channel exceeds 255.
std::string Figure()
{
    constexpr int W = 320, H = 200;
    std::vector<unsigned char> rgb(static_cast<size_t>(W) * H * 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Row-major layout, three bytes per pixel.
            unsigned char* p = &rgb[(static_cast<size_t>(y) * W + x) * 3];
            const bool lantern = (x - 160) * (x - 160) + (y - 90) * (y - 90) < 40 * 40;
            p[0] = lantern ? 250 : static_cast<unsigned char>(20 + y / 4);
            p[1] = lantern ? 190 : static_cast<unsigned char>(30 + y / 3);
            p[2] = lantern ? 60 : static_cast<unsigned char>(80 + y / 2);
        }
    return EncodeJpeg(W, H, rgb);
}

// Discards the archive without writing it when an exception leaves WriteDemoEpub before zip_close.
struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};

}  // namespace

void WriteDemoEpub(const BookInfo& book, const fs::path& file)
{
    const BookLayout layout = LayoutOf(book);
    const std::vector<Chapter>& chapters = layout.chapters;
    std::vector<std::pair<std::string, std::string>> entries;
    // The mimetype entry is added first and later stored uncompressed, as the EPUB container
    // format expects of it.
    entries.emplace_back("mimetype", "application/epub+zip");
    entries.emplace_back("META-INF/container.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                         "<rootfiles>\n<rootfile full-path=\"OEBPS/content.opf\" "
                         "media-type=\"application/oebps-package+xml\"/>\n</rootfiles>\n</container>\n");
    entries.emplace_back("OEBPS/content.opf", Opf(book, layout));
    entries.emplace_back("OEBPS/toc.ncx", Ncx(book, layout));
    entries.emplace_back("OEBPS/Styles/style.css", layout.styleSheet);
    entries.emplace_back("OEBPS/Images/figure.jpg", Figure());
    for (size_t i = 0; i < chapters.size(); ++i)
        entries.emplace_back("OEBPS/" + chapters[i].file, ChapterXhtml(book, chapters[i], static_cast<int>(i + 1)));

    int error = 0;
    // ZIP_TRUNCATE replaces any existing file at this path.
    std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive)
        throw std::runtime_error("cannot create " + file.string());
    for (const auto& [name, data] : entries) {
        // With freep 0 libzip does not own the buffer, so the strings in entries must outlive
        // zip_close.
        zip_source_t* source = zip_source_buffer(archive.get(), data.data(), data.size(), 0);
        if (!source)
            throw std::runtime_error("zip source");
        const zip_int64_t index = zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source that zip_file_add did not accept stays the caller's to free.
            zip_source_free(source);
            throw std::runtime_error("zip add " + name);
        }
        if (name == "mimetype")
            zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // The entries' buffers live until here, where libzip reads them.
    if (zip_close(archive.get()) != 0)
        throw std::runtime_error("cannot write " + file.string());
    // zip_close has already freed the handle on success; releasing stops the deleter from
    // discarding it a second time.
    archive.release();
}

std::string BuildDemoEpub(const BookInfo& book)
{
    // The process id plus random hex keeps temporary names apart between processes and between
    // concurrent calls.
    const fs::path temp =
        fs::temp_directory_path() / ("teststore-" + std::to_string(::getpid()) + "-" + RandomHex(6) + ".nvbk");
    WriteDemoEpub(book, temp);
    std::ifstream in(temp, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    // The temporary file is removed once its bytes are read into memory.
    fs::remove(temp);
    return out.str();
}

}  // namespace quillby::teststore
