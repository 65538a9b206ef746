/*
 * Tests PrepareNcxIndex, which reads an NCX file and writes Index.ncx into a folder given with a
 * trailing slash. MakeNcx builds one NCX shape with two top-level navPoints, the first holding a
 * child. NcxOptions varies its line ends, the text after </head>, the ids and the first label.
 * Prepare runs the routine on that text, and the layout test parses the result with pugixml and
 * flattens its navPoints with Collect to compare them against the expected tree. Other tests cover
 * a missing head, an existing index and file errors.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <system_error>

#include "engines/epub/NcxIndex.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

// Index.ncx must never contain this sequence, even when a label in the source did.
const std::string kZeroWidthSpace = "\xE2\x80\x8B";

// One navPoint flattened with its nesting depth, so trees compare as plain lists.
struct NavPoint {
    int depth;
    std::string id;
    std::string label;
    std::string src;
    bool operator==(const NavPoint&) const = default;
};

// Lets gtest print NavPoint values when a comparison fails.
std::ostream& operator<<(std::ostream& out, const NavPoint& p)
{
    return out << p.depth << " " << p.id << " [" << p.label << "] " << p.src;
}

struct NcxOptions {
    std::string lineEnd = "\n";
    std::string afterHead;  // replaces line end + indentation after </head> when set
    // When false, the whole <head> block is left out.
    bool withHead = true;
    std::string firstId = "np1";
    std::string secondId = "np2";
    std::string firstLabel = "\xE0\xB8\x9A\xE0\xB8\x97\xE0\xB8\x97\xE0\xB8\xB5\xE0\xB9\x88 1";  // "บทที่ 1"
};

// The tree is fixed: the first id (playOrder 1) with child np1a, then the second id with an href
// holding %20. Only the pieces in NcxOptions change.
std::string MakeNcx(const NcxOptions& o)
{
    const std::string& nl = o.lineEnd;
    std::string ncx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + nl +
        "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\" xml:lang=\"th\">" + nl;
    if (o.withHead)
        ncx += "  <head>" + nl + "    <meta name=\"dtb:uid\" content=\"urn:x\"/>" + nl + "  </head>" +
            (o.afterHead.empty() ? nl + "  " : o.afterHead);
    ncx += "<docTitle><text>T &amp; U</text></docTitle>" + nl + "  <navMap>" + nl + "    <navPoint id=\"" + o.firstId +
        "\" playOrder=\"1\"><navLabel><text>" + o.firstLabel + "</text></navLabel><content src=\"Text/ch1.xhtml\"/>" +
        nl +
        "      <navPoint id=\"np1a\" playOrder=\"2\"><navLabel><text>1.1</text></navLabel>"
        "<content src=\"Text/ch1.xhtml#s1\"/></navPoint>" +
        nl + "    </navPoint>" + nl + "    <navPoint id=\"" + o.secondId +
        "\" playOrder=\"3\"><navLabel><text>Two</text></navLabel>"
        "<content src=\"Text/ch%202.xhtml\"/></navPoint>" +
        nl + "  </navMap>" + nl + "</ncx>" + nl;
    return ncx;
}

void Collect(const pugi::xml_node& parent, int depth, std::vector<NavPoint>& out)
{
    // Depth starts at 0 for navMap's children and grows by one per level; a missing attribute or
    // child reads as an empty string.
    for (const pugi::xml_node& p : parent.children("navPoint")) {
        out.push_back({depth, p.attribute("id").value(), p.child("navLabel").child_value("text"),
                       p.child("content").attribute("src").value()});
        Collect(p, depth + 1, out);
    }
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Writes the NCX, prepares Index.ncx from it and returns Index.ncx's text.
std::string Prepare(const std::string& ncx)
{
    const fs::path folder = test::MakeTempDir("ncx");
    // PrepareNcxIndex writes into this folder but does not create it, as the error test shows.
    fs::create_directory(folder / "META-INF");
    WriteAll(folder / "toc.ncx", ncx);
    // Every test passes the output folder with a trailing separator.
    PrepareNcxIndex((folder / "toc.ncx").string(), (folder / "META-INF/").string());
    return ReadAll(folder / "META-INF/Index.ncx");
}

TEST(PrepareNcxIndex, KeepsEveryNavPointWhateverTheLayout)
{
    NcxOptions crlf;
    crlf.lineEnd = "\r\n";
    NcxOptions lf;
    NcxOptions emptyIds;
    emptyIds.firstId = "";
    emptyIds.secondId = "";
    NcxOptions zeroWidth;
    zeroWidth.firstLabel = "\xE0\xB8\x9A\xE0\xB8\x97" + kZeroWidthSpace + "\xE0\xB8\x97\xE0\xB8\xB5\xE0\xB9\x88 1";

    const std::vector<NavPoint> expected = {
        {0, "np1", "\xE0\xB8\x9A\xE0\xB8\x97\xE0\xB8\x97\xE0\xB8\xB5\xE0\xB9\x88 1", "Text/ch1.xhtml"},
        {1, "np1a", "1.1", "Text/ch1.xhtml#s1"},
        {0, "np2", "Two", "Text/ch%202.xhtml"},
    };
    std::vector<NavPoint> expectedErrorIds = expected;
    // Empty ids come back as 'error', while the nested np1a keeps its id.
    expectedErrorIds[0].id = "error";
    expectedErrorIds[2].id = "error";

    struct Row {
        const char* name;
        std::string ncx;
        std::vector<NavPoint> navPoints;
    };
    std::string sameLine = MakeNcx(lf);
    // Ten characters, that is </head>, the line feed and two spaces, are cut, so <docTitle>
    // follows </head> directly.
    sameLine.replace(sameLine.find("</head>\n  "), 10, "</head>");
    const std::vector<Row> rows = {
        {"CRLF", MakeNcx(crlf), expected},
        {"LF", MakeNcx(lf), expected},
        {"</head><docTitle>", sameLine, expected},
        {"</head> + tab + LF", MakeNcx(NcxOptions {.afterHead = "\t\n"}), expected},
        {"two empty ids", MakeNcx(emptyIds), expectedErrorIds},
        {"zero-width space", MakeNcx(zeroWidth), expected},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string index = Prepare(row.ncx);
        // Whatever the line ends or whitespace, everything before <docTitle> becomes <ncx>
        // followed by a carriage return.
        EXPECT_EQ(index.rfind("<ncx>\r<docTitle>", 0), 0u) << index.substr(0, 40);
        EXPECT_EQ(index.find(kZeroWidthSpace), std::string::npos);
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = doc.load_string(index.c_str());
        ASSERT_TRUE(parsed) << parsed.description();
        const pugi::xml_node navMap = doc.select_node("/ncx/navMap").node();
        ASSERT_TRUE(navMap);
        std::vector<NavPoint> found;
        Collect(navMap, 0, found);
        // Labels and srcs come through unchanged, with the zero-width space gone and %20 left
        // encoded.
        EXPECT_EQ(found, row.navPoints);
    }
}

TEST(PrepareNcxIndex, WithoutHeadWritesAnEmptyFile)
{
    NcxOptions noHead;
    noHead.withHead = false;
    const fs::path folder = test::MakeTempDir("ncx");
    WriteAll(folder / "toc.ncx", MakeNcx(noHead));
    // A source without <head> still yields Index.ncx, but the file holds no bytes.
    PrepareNcxIndex((folder / "toc.ncx").string(), folder.string() + "/");
    ASSERT_TRUE(fs::is_regular_file(folder / "Index.ncx"));
    EXPECT_EQ(fs::file_size(folder / "Index.ncx"), 0u);
}

TEST(PrepareNcxIndex, NeverRefreshesAnExistingIndex)
{
    const fs::path folder = test::MakeTempDir("ncx");
    WriteAll(folder / "toc.ncx", MakeNcx({}));
    WriteAll(folder / "Index.ncx", "old");
    // An Index.ncx already present is kept as it is.
    PrepareNcxIndex((folder / "toc.ncx").string(), folder.string() + "/");
    EXPECT_EQ(ReadAll(folder / "Index.ncx"), "old");
}

TEST(PrepareNcxIndex, PassesFileErrorsToTheCaller)
{
    const fs::path folder = test::MakeTempDir("ncx");
    // A missing source throws before Index.ncx is created.
    EXPECT_THROW(PrepareNcxIndex((folder / "missing.ncx").string(), folder.string() + "/"), std::system_error);
    EXPECT_FALSE(fs::exists(folder / "Index.ncx"));
    WriteAll(folder / "toc.ncx", MakeNcx({}));
    // An output folder that does not exist throws as well.
    EXPECT_THROW(PrepareNcxIndex((folder / "toc.ncx").string(), (folder / "no-such-folder/").string()),
                 std::system_error);
}

}  // namespace
}  // namespace quillby
