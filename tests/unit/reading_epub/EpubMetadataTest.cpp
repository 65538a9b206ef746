/*
 * Checks how a book unpacked on disk is read, always with paths relative to the book folder.
 * ReadEpubRootFile takes the OPF path from META-INF/container.xml. ReadEpubSpine reads that OPF's
 * manifest and spine into parallel lists of ids, hrefs and file names, plus the NCX href.
 * ReadEpubToc flattens the NCX navPoints into entries that carry their parent's index. Hrefs
 * inside the OPF are relative to its folder, so OpfPrefix supplies that folder. Each test gets a
 * fresh copy of the fixture's book, and malformed, missing or escaping inputs must give empty
 * results. A last test pins ResolveInsideBook and ResolvePathInBook, which refuse paths that leave
 * the book.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "app/reading/epub/BookPaths.h"
#include "app/reading/epub/EpubMetadata.h"
#include "tests/support/TestEnvironment.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

// Missing parent folders are created first, and binary mode writes the bytes exactly as given.
void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds a minimal container.xml whose single rootfile names fullPath.
std::string Container(const std::string& fullPath)
{
    return "<?xml version=\"1.0\"?><container version=\"1.0\" "
           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile full-path=\"" +
        fullPath + "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

// A book in <root>/temp: an OPF under OEBPS/ with a Thai chapter name, an idref that differs from
// its item's id only in case, a chapter in a subfolder, and an NCX with nested navPoints.
class EpubMetadata : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own temporary root. The book lives in temp below it, so tests can
        // place files beside the book that lie outside it.
        root_ = test::MakeTempDir("book");
        temp_ = root_ / "temp";
        Write(temp_ / "META-INF/container.xml", Container("OEBPS/content.opf"));
        Write(temp_ / "OEBPS/content.opf",
              "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\">"
              "<manifest><item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
              "<item id=\"c1\" href=\"Text/chapter1.xhtml\"/>"
              "<item id=\"C2\" href=\"Text/%E0%B8%9A%E0%B8%97.xhtml\"/>"
              "<item id=\"c3\" href=\"Text/chapter3.xhtml#top\"/></manifest>"
              "<spine toc=\"ncx\"><itemref idref=\"c1\"/><itemref idref=\"c2\"/><itemref idref=\"c3\"/></spine>"
              "</package>");
        Write(temp_ / "OEBPS/toc.ncx",
              "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">"
              "<head><meta name=\"dtb:uid\" content=\"x\"/></head><navMap>"
              "<navPoint id=\"a\"><navLabel><text>One</text></navLabel><content src=\"Text/chapter1.xhtml\"/>"
              "  <navPoint id=\"a1\"><navLabel><text>One <b>a</b></text></navLabel>"
              "    <content src=\"Text/chapter1.xhtml#a1\"/>"
              "    <navPoint id=\"a1x\"><navLabel><text>Deep</text></navLabel>"
              "      <content src=\"Text/chapter1.xhtml#deep\"/></navPoint></navPoint>"
              "  <navPoint id=\"a2\"><navLabel><text>One b</text></navLabel><content src=\"Text/chapter1.xhtml#a2\"/>"
              "  </navPoint></navPoint>"
              "<navPoint id=\"b\"><navLabel><text>\xE0\xB8\x9A\xE0\xB8\x97</text></navLabel>"
              "<content src=\"Text/%E0%B8%9A%E0%B8%97.xhtml\"/></navPoint>"
              "<navPoint id=\"c\"><navLabel><text>Three</text></navLabel>"
              "<content src=\"Text/chapter3.xhtml#sec3\"/></navPoint>"
              "</navMap></ncx>");
    }

    fs::path root_;
    fs::path temp_;
};

TEST_F(EpubMetadata, ReadsTheSpineAndTheNestedTableOfContents)
{
    const std::string opf = ReadEpubRootFile(temp_);
    ASSERT_EQ(opf, "OEBPS/content.opf");
    EXPECT_EQ(OpfPrefix(opf), "OEBPS/");
    // The OPF sits one folder below the book root.
    EXPECT_EQ(OpfDepth(opf), 1);

    const std::optional<EpubSpine> spine = ReadEpubSpine(temp_, opf);
    ASSERT_TRUE(spine);
    EXPECT_EQ(spine->ids, (std::vector<std::string> {"c1", "c2", "c3"}));
    EXPECT_EQ(spine->hrefs,
              (std::vector<std::string> {"Text/chapter1.xhtml", "Text/\xE0\xB8\x9A\xE0\xB8\x97.xhtml",
                                         "Text/chapter3.xhtml"}));
    EXPECT_EQ(spine->names,
              (std::vector<std::string> {"chapter1.xhtml", "\xE0\xB8\x9A\xE0\xB8\x97.xhtml", "chapter3.xhtml"}));
    EXPECT_EQ(spine->ncxHref, "toc.ncx");

    // The NCX href is relative to the OPF, so the prefix turns toc.ncx into OEBPS/toc.ncx.
    const std::vector<TocEntry> toc = ReadEpubToc(temp_, OpfPrefix(opf) + spine->ncxHref);
    struct Expected {
        const char* label;
        const char* source;
        const char* name;
        int parent;
    };
    // Entries come in document order, depth first. Parent is the index of the enclosing entry, or
    // -1 at the top level, so Deep points to entry 1 and One b back to 0. Markup inside a label is
    // dropped, and "One <b>a</b>" becomes "One a". The source keeps its fragment and encoding,
    // while the name is the decoded file name alone.
    const Expected expected[] = {
        {"One", "Text/chapter1.xhtml", "chapter1.xhtml", -1},
        {"One a", "Text/chapter1.xhtml#a1", "chapter1.xhtml", 0},
        {"Deep", "Text/chapter1.xhtml#deep", "chapter1.xhtml", 1},
        {"One b", "Text/chapter1.xhtml#a2", "chapter1.xhtml", 0},
        {"\xE0\xB8\x9A\xE0\xB8\x97", "Text/%E0%B8%9A%E0%B8%97.xhtml", "\xE0\xB8\x9A\xE0\xB8\x97.xhtml", -1},
        {"Three", "Text/chapter3.xhtml#sec3", "chapter3.xhtml", -1},
    };
    ASSERT_EQ(toc.size(), std::size(expected));
    for (std::size_t k = 0; k < toc.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(toc[k].label, expected[k].label);
        EXPECT_EQ(toc[k].source, expected[k].source);
        EXPECT_EQ(toc[k].name, expected[k].name);
        EXPECT_EQ(toc[k].parent, expected[k].parent);
    }
}

TEST_F(EpubMetadata, AnItemTheSpineListsTwiceHasItsFileAtBothPlaces)
{
    // Idref A matches item a despite the case, and a repeated idref repeats its href. Each of the
    // five spine positions thus keeps an entry, and the two ch.xhtml files stay apart by folder.
    Write(temp_ / "OEBPS/content.opf",
          "<package><manifest><item id=\"a\" href=\"Text/ch.xhtml\"/><item id=\"b\" href=\"Book2/ch.xhtml\"/>"
          "<item id=\"c\" href=\"Text/end.xhtml\"/></manifest><spine><itemref idref=\"a\"/><itemref idref=\"b\"/>"
          "<itemref idref=\"A\"/><itemref idref=\"c\"/><itemref idref=\"a\"/></spine></package>");
    const std::optional<EpubSpine> spine = ReadEpubSpine(temp_, "OEBPS/content.opf");
    ASSERT_TRUE(spine);
    EXPECT_EQ(spine->hrefs,
              (std::vector<std::string> {"Text/ch.xhtml", "Book2/ch.xhtml", "Text/ch.xhtml", "Text/end.xhtml",
                                         "Text/ch.xhtml"}));
    EXPECT_EQ(spine->names, (std::vector<std::string> {"ch.xhtml", "ch.xhtml", "ch.xhtml", "end.xhtml", "ch.xhtml"}));
}

TEST_F(EpubMetadata, PackagesThatCannotBeShownGiveNoSpine)
{
    // Bare ampersands outside the book would be "repaired" if the path were followed.
    const fs::path outside = root_ / "outside.opf";
    const std::string outsideText = "<package>a & b<spine><itemref idref=\"x\"/></spine></package>";
    Write(outside, outsideText);
    Write(temp_ / "OEBPS/empty.opf", "<package><manifest/><spine toc=\"ncx\"/></package>");
    Write(temp_ / "OEBPS/broken.opf", "<package><spine><itemref");
    fs::create_symlink(outside, temp_ / "OEBPS/linked.opf");
    // The cases cover parent steps, an absolute path, a link leading out of the book, a missing
    // file, an OPF with an empty spine, truncated XML and an empty path. Each one must give no
    // spine.
    for (const char* opf : {"../outside.opf", "OEBPS/../../outside.opf", "/etc/passwd", "OEBPS/linked.opf",
                            "OEBPS/missing.opf", "OEBPS/empty.opf", "OEBPS/broken.opf", ""}) {
        SCOPED_TRACE(opf);
        EXPECT_FALSE(ReadEpubSpine(temp_, opf));
    }
    // Reading must leave the outside file byte for byte as it was written.
    EXPECT_EQ(Read(outside), outsideText);
}

TEST_F(EpubMetadata, ContainersAndTablesThatCannotBeReadGiveNothing)
{
    // A rootfile without full-path, text that is not XML, and a missing container each give an
    // empty string.
    Write(temp_ / "META-INF/container.xml", "<container><rootfiles><rootfile/></rootfiles></container>");
    EXPECT_EQ(ReadEpubRootFile(temp_), "");
    Write(temp_ / "META-INF/container.xml", "not xml");
    EXPECT_EQ(ReadEpubRootFile(temp_), "");
    fs::remove(temp_ / "META-INF/container.xml");
    EXPECT_EQ(ReadEpubRootFile(temp_), "");

    Write(temp_ / "META-INF/container.xml", Container("OEBPS/content.opf"));
    Write(root_ / "outside.ncx", "<ncx><head></head><navMap><navPoint><content src=\"x\"/></navPoint></navMap></ncx>");
    // An NCX reached by a parent step or a missing one gives an empty table, even though the
    // outside file is a readable NCX.
    for (const char* ncx : {"../outside.ncx", "OEBPS/missing.ncx"}) {
        SCOPED_TRACE(ncx);
        EXPECT_TRUE(ReadEpubToc(temp_, ncx).empty());
    }
}

TEST(BookPaths, ResolvesOnlyInsideTheBook)
{
    const fs::path root = test::MakeTempDir("paths");
    fs::create_directories(root / "OEBPS/Text");
    // A link inside the book points to /etc, so a path through it looks inside the book but
    // resolves outside it.
    fs::create_directory_symlink("/etc", root / "OEBPS/etc");
    struct Case {
        const char* relative;
        const char* resolved;  // relative to the root; nullptr when refused
    };
    const Case cases[] = {
        {"OEBPS/Text/ch1.xhtml", "OEBPS/Text/ch1.xhtml"},
        {"OEBPS/Text/../Images/a.png", "OEBPS/Images/a.png"},
        {"./OEBPS//x.css", "OEBPS/x.css"},
        {"../../../../.bashrc", nullptr},
        {"OEBPS/../../x", nullptr},
        {"/etc/passwd", nullptr},
        {"OEBPS\\..\\..\\x", nullptr},
        {"OEBPS/etc/passwd", nullptr},
        {"..", nullptr},
        {".", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        const std::optional<fs::path> resolved = ResolveInsideBook(root, c.relative);
        const std::optional<std::string> inBook = ResolvePathInBook(root, c.relative);
        if (c.resolved) {
            // ResolveInsideBook gives the normalised path under the root, and ResolvePathInBook
            // gives the same path relative to the root as a string.
            EXPECT_EQ(resolved, (root / c.resolved).lexically_normal());
            EXPECT_EQ(inBook, std::string(c.resolved));
        } else {
            EXPECT_FALSE(resolved);
            EXPECT_FALSE(inBook);
        }
    }
    // A path with an embedded NUL byte is refused. The explicit length 3 keeps the NUL inside the
    // string_view.
    EXPECT_FALSE(ResolveInsideBook(root, std::string_view("a\0b", 3)));
    EXPECT_FALSE(ResolvePathInBook(root, std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace quillby
