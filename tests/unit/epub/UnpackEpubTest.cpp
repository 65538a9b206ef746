/*
 * Exercises UnpackEpub, which takes a book folder path ending in '/', extracts the container
 * 01.nvbk inside it into temp/ beside it, and returns an UnpackResult whose kind is Unpacked,
 * Refused or Stopped along with a reason. Each test builds a Sandbox, writes a container with the
 * ZipFixtures helpers (libzip for honest archives, hand-built bytes for sizes that lie), runs
 * UnpackEpub and then compares the whole tree under the sandbox root, so any file left inside,
 * beside or above the book shows up. DeclaredZipEntryCount, EpubUnpackLimit, FindContainerXml and
 * SafeEntryPath are also checked directly where their numbers or normalisation matter. Several
 * tests rely on SampleEpub's entry order.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "engines/epub/UnpackEpub.h"
#include "engines/epub/ZipArchive.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/epub/ZipFixtures.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

using test::ZipFixtureEntry;
using Kind = ZipFixtureEntry::Kind;

// Returns the file's bytes unchanged; a missing or unreadable file yields an empty string rather
// than an error, so content checks fail by comparison, not by exception.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every path under root, relative to it, folders marked with a trailing '/'.
std::set<std::string> Tree(const fs::path& root)
{
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string relative = fs::relative(entry.path(), root).string();
        // recursive_directory_iterator does not follow links, so a symlink to a folder is listed
        // once without '/' and its target is not walked.
        if (entry.is_directory() && !entry.is_symlink())
            relative += '/';
        found.insert(relative);
    }
    return found;
}

// A sandbox with the book folder two levels down, so "../" entries have somewhere to land.
struct Sandbox {
    // The constructor creates user/1234 under this root, so the book folder exists before any
    // container is written into it.
    fs::path root = test::MakeTempDir("unpack");
    fs::path book = root / "user" / "1234";
    Sandbox() { fs::create_directories(book); }
    // Every test passes the folder to UnpackEpub as a string with a trailing '/'.
    std::string BookFolder() const { return book.string() + "/"; }
    fs::path Container() const { return book / "01.nvbk"; }
};

TEST(UnpackEpub, UnpacksAWellFormedContainerCompletely)
{
    Sandbox box;
    const auto entries = test::SampleEpub();
    test::WriteZip(box.Container(), entries);
    // The result is not checked here; success is judged only from the files on disk.
    UnpackEpub(box.BookFolder());

    const fs::path temp = box.book / "temp";
    // Folder entries only need to exist; each file entry must exist and match byte for byte,
    // including the zero-length empty.css and the picture with embedded zero bytes.
    for (const ZipFixtureEntry& entry : entries) {
        if (entry.kind == Kind::Folder) {
            EXPECT_TRUE(fs::is_directory(temp / entry.name)) << entry.name;
            continue;
        }
        // ASSERT ends the test at the first missing file, so ReadAll is never compared against a
        // path that is not there.
        ASSERT_TRUE(fs::is_regular_file(temp / entry.name)) << entry.name;
        EXPECT_EQ(ReadAll(temp / entry.name), entry.data) << entry.name;
    }
    // Nothing but the container and the unpacked book: no staging folder is left behind.
    std::set<std::string> top;
    for (const auto& item : fs::directory_iterator(box.book))
        top.insert(item.path().filename().string());
    EXPECT_EQ(top, (std::set<std::string> {"01.nvbk", "temp"}));
    EXPECT_EQ(FindContainerXml(temp.string()), (temp / "META-INF/container.xml").string());
}

TEST(UnpackEpub, AnUnpackedBookIsNotUnpackedAgain)
{
    // Three spellings of the container path: FindContainerXml must find each whatever its case and
    // return the name as stored, which the ASSERT below checks against the exact spelling written.
    for (const std::string metaInf : {"META-INF/container.xml", "meta-inf/CONTAINER.XML", "Meta-Inf/Container.xml"}) {
        SCOPED_TRACE(metaInf);
        Sandbox box;
        test::WriteZip(box.Container(), test::SampleEpub("<p>first</p>", metaInf));
        UnpackEpub(box.BookFolder());
        const fs::path container = FindContainerXml((box.book / "temp").string());
        ASSERT_EQ(container, box.book / "temp" / metaInf);

        // A different container is written over the first; if the existing temp/ is accepted as
        // unpacked, neither the tree nor the chapter text may change.
        test::WriteZip(box.Container(), test::SampleEpub("<p>second</p>", "META-INF/container.xml"));
        // The tree is taken after the rewrite but before the second call, so only the unpacking
        // itself could change it.
        const auto before = Tree(box.book / "temp");
        UnpackEpub(box.BookFolder());
        EXPECT_EQ(Tree(box.book / "temp"), before);
        EXPECT_EQ(ReadAll(box.book / "temp/OEBPS/Text/ch1.xhtml"), "<html><body><p>first</p></body></html>");
    }
}

TEST(UnpackEpub, ReplacesAnEarlierAttemptThatDoesNotLookUnpacked)
{
    Sandbox box;
    // temp/ exists but holds no META-INF/container.xml, so it must not count as an unpacked book
    // and its stale file has to go.
    fs::create_directories(box.book / "temp/OEBPS");
    std::ofstream(box.book / "temp/OEBPS/stale.xhtml") << "stale";
    fs::create_directories(box.book / "temp.unpacking-abc123/META-INF");  // a crash mid-extraction
    test::WriteZip(box.Container(), test::SampleEpub());
    UnpackEpub(box.BookFolder());
    EXPECT_FALSE(fs::exists(box.book / "temp/OEBPS/stale.xhtml"));
    EXPECT_TRUE(fs::is_regular_file(box.book / "temp/META-INF/container.xml"));
    // The leftover staging folder is removed too, not merely left unused beside the new temp/.
    EXPECT_FALSE(fs::exists(box.book / "temp.unpacking-abc123"));
}

TEST(UnpackEpub, RefusedOrBrokenContainersLeaveNothingBehind)
{
    using Writer = std::function<void(const Sandbox&)>;
    // withEntry copies `bad` into the writer and inserts it at index 3, after mimetype,
    // container.xml and content.opf, so the bad entry sits among good ones and after the container
    // file.
    auto withEntry = [](ZipFixtureEntry bad) {
        return Writer([bad](const Sandbox& box) {
            auto entries = test::SampleEpub();
            entries.insert(entries.begin() + 3, bad);
            test::WriteZip(box.Container(), entries);
        });
    };
    // Each row writes one container UnpackEpub must refuse: names escaping by '..', an absolute
    // path or a drive letter, symlinks, too many entries or declared bytes, a deflated entry of
    // 40,000,000 zero bytes, and archives that are damaged, cut short, not zip at all or
    // ambiguous.
    const struct {
        const char* name;
        Writer write;
    } rows[] = {
        {"parent folder", withEntry({"../evil", "x"})},
        {"deep parent folder", withEntry({"OEBPS/../../../evil", "x"})},
        {"backslash parent folder", withEntry({"OEBPS\\..\\..\\evil", "x"})},
        {"absolute path", Writer([&](const Sandbox& box) {
             auto entries = test::SampleEpub();
             // The absolute name points at the sandbox root itself, so if it were honoured the
             // file would appear in Tree(box.root) and fail the final check.
             entries.push_back({(box.root / "evil").string(), "x"});
             test::WriteZip(box.Container(), entries);
         })},
        {"drive letter", withEntry({"C:\\x", "x"})},
        {"drive letter with slash", withEntry({"c:/x", "x"})},
        {"symlink", withEntry({"OEBPS/link", "/etc/passwd", Kind::Symlink})},
        {"symlink then a file through it", Writer([](const Sandbox& box) {
             auto entries = test::SampleEpub();
             // The link's target, two levels up from OEBPS, lies outside the unpacked tree; the
             // next entry would be written through it if links were created and followed.
             entries.push_back({"OEBPS/up", "../..", Kind::Symlink});
             entries.push_back({"OEBPS/up/evil", "x"});
             test::WriteZip(box.Container(), entries);
         })},
        {"20,000 entries", Writer([](const Sandbox& box) {
             auto entries = test::SampleEpub();
             // 20,000 small files on top of the sample's 8 entries; the row expects the count
             // alone to be refused.
             for (int i = 0; i < 20000; ++i)
                 entries.push_back({"OEBPS/many/" + std::to_string(i) + ".txt", "x"});
             test::WriteZip(box.Container(), entries);
         })},
        {"10 GB declared", Writer([](const Sandbox& box) {
             // Only the zip64 size fields claim 10,000,000,000 bytes; the stored data is the five
             // bytes "small".
             test::WriteZipWithDeclaredSizes(box.Container(),
                                             {{"META-INF/container.xml", "<container/>", 12},
                                              {"OEBPS/big.bin", "small", 10ULL * 1000 * 1000 * 1000}});
         })},
        {"sizes adding up past the bound", Writer([](const Sandbox& box) {
             std::vector<test::DeclaredEntry> entries = {{"META-INF/container.xml", "<container/>", 12}};
             // Each part declares kMaxEpubUnpackedBytes / 3 + 1, under the bound alone, but three
             // sum to at least the bound plus 1 whatever its remainder: with a bound of 10, parts
             // of 4 give 12.
             for (int i = 0; i < 3; ++i)
                 entries.push_back({"OEBPS/part" + std::to_string(i), "small", kMaxEpubUnpackedBytes / 3 + 1});
             test::WriteZipWithDeclaredSizes(box.Container(), entries);
         })},
        {"a zip bomb: 40 MB of zeros in a few kilobytes",
         withEntry({"OEBPS/zeros.xhtml", std::string(40'000'000, '\0'), Kind::File, true})},
        {"1.9 GiB declared in one entry of a small container", Writer([](const Sandbox& box) {
             // 1900 × 1024 × 1024 = 1,992,294,400 bytes, which still fits a signed 32-bit size,
             // declared for an entry holding five real bytes.
             test::WriteZipWithDeclaredSizes(
                 box.Container(),
                 {{"META-INF/container.xml", "<container/>", 12}, {"OEBPS/huge.bin", "small", 1900ULL * 1024 * 1024}});
         })},
        {"damaged entry after container.xml", Writer([](const Sandbox& box) {
             auto entries = test::SampleEpub();
             // The marker is stored uncompressed, so its text can be found in the written bytes;
             // the entry is appended last, after container.xml and every good file.
             entries.push_back({"OEBPS/z.xhtml", "MARK-FOR-DAMAGE-0123456789"});
             test::WriteZip(box.Container(), entries);
             std::string bytes = ReadAll(box.Container());
             const auto at = bytes.find("MARK-FOR-DAMAGE");
             ASSERT_NE(at, std::string::npos);
             bytes[at] = 'W';  // the CRC no longer matches
             // Rewriting keeps the file's length and layout, so only the checksum can reveal the
             // change.
             std::ofstream(box.Container(), std::ios::binary) << bytes;
         })},
        {"truncated container", Writer([](const Sandbox& box) {
             test::WriteZip(box.Container(), test::SampleEpub());
             // Halving the length cuts off the end of the archive, where its directory and end
             // record lie.
             fs::resize_file(box.Container(), fs::file_size(box.Container()) / 2);
         })},
        {"not a zip", Writer([](const Sandbox& box) { std::ofstream(box.Container()) << "<html>404</html>"; })},
        {"a file and a folder of one name", Writer([](const Sandbox& box) {
             // OEBPS/x as a 4-byte file and OEBPS/x/ as a folder cannot both exist on disk.
             test::WriteZipWithDeclaredSizes(
                 box.Container(),
                 {{"META-INF/container.xml", "<container/>", 12}, {"OEBPS/x", "file", 4}, {"OEBPS/x/", "", 0}});
         })},
        {"./ with data", Writer([](const Sandbox& box) {
             // The name "." reduces to the book's own folder (SafeEntryPath maps it to an empty
             // path), yet the entry carries four bytes of data.
             test::WriteZipWithDeclaredSizes(box.Container(),
                                             {{"META-INF/container.xml", "<container/>", 12}, {".", "data", 4}});
         })},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Sandbox box;
        row.write(box);
        // Each row uses a fresh Sandbox, so the tree check below sees only what this row's
        // unpacking left.
        const UnpackResult result = UnpackEpub(box.BookFolder());
        EXPECT_EQ(result.kind, UnpackResult::Kind::Refused);
        EXPECT_NE(result.reason, "");
        // Only the container itself: no temp/, no staging folder, nothing beside or above the book.
        EXPECT_EQ(Tree(box.root), (std::set<std::string> {"user/", "user/1234/", "user/1234/01.nvbk"}));
    }
}

// Only the end records of an archive, declaring `count` entries in a central directory that is
// not there: libzip would find the directory missing, the count alone refuses it.
std::string EndRecordsDeclaring(std::uint64_t count)
{
    std::string out;
    // put appends `value` little-endian in exactly `size` bytes, dropping any higher bytes.
    auto put = [&out](std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i, value >>= 8)
            out += static_cast<char>(value & 0xFF);
    };
    // Counts over 0xFFFF do not fit the plain end record's 16-bit fields, so those get 0xFFFF and
    // the real count goes into a zip64 end record and locator written first. For count 100000 the
    // output is 56 + 20 + 22 = 98 bytes; for 0xFFFF or less it is the 22-byte plain record alone.
    const bool zip64 = count > 0xFFFF;
    if (zip64) {
        out += "PK\x06\x06";
        // 44 is the record's length after its signature and this size field: 2 + 2 + 8 + 8 + 8 + 8
        // + 8.
        put(44, 8);
        put(45, 2);
        put(45, 2);
        put(0, 8);
        put(count, 8);
        put(count, 8);
        put(0, 8);
        put(0, 8);
        // The locator points at offset 0, where the zip64 end record begins, and declares one
        // disk.
        out += "PK\x06\x07";
        put(0, 4);
        put(0, 8);
        put(1, 4);
    }
    out += "PK\x05\x06";
    put(0, 4);
    put(zip64 ? 0xFFFF : count, 2);
    put(zip64 ? 0xFFFF : count, 2);
    // Directory size and offset are both zero: no central directory exists at all.
    put(0, 8);
    put(0, 2);
    return out;
}

TEST(UnpackEpub, TheEntryCountOfTheEndRecordsIsCheckedFirst)
{
    Sandbox box;
    test::WriteZip(box.Container(), test::SampleEpub());
    // On an honest archive the count read from the end records agrees with libzip's own count.
    EXPECT_EQ(DeclaredZipEntryCount(box.Container().string()), ZipArchive(box.Container().string()).EntryCount());

    // The reason must name exactly the declared count, showing the refusal comes from the end
    // records rather than from failing to read a directory that is absent.
    for (const std::uint64_t count : {kMaxEpubEntries + 1, std::uint64_t {100000}, std::uint64_t {1} << 40}) {
        SCOPED_TRACE(count);
        std::ofstream(box.Container(), std::ios::binary | std::ios::trunc) << EndRecordsDeclaring(count);
        EXPECT_EQ(DeclaredZipEntryCount(box.Container().string()), count);
        const UnpackResult result = UnpackEpub(box.BookFolder());
        EXPECT_EQ(result.kind, UnpackResult::Kind::Refused);
        EXPECT_EQ(result.reason, "too many entries: " + std::to_string(count));
    }
    std::ofstream(box.Container(), std::ios::binary | std::ios::trunc) << "<html>404</html>";
    // A file with no end record gives no count at all, not zero.
    EXPECT_EQ(DeclaredZipEntryCount(box.Container().string()), std::nullopt);
}

TEST(UnpackEpub, AcceptsWhatCommonZipToolsWrite)
{
    using Writer = std::function<void(const fs::path&)>;
    // Index 1 of SampleEpub is the container.xml text, reused so each row's archive holds a
    // container that can be found.
    const std::string container = test::SampleEpub()[1].data;
    const struct {
        const char* name;
        Writer write;
        std::map<std::string, std::string> expected;  // path under temp/ -> content
    } rows[] = {
        {"every name under ./ and an entry for ./ itself",
         Writer([](const fs::path& zip) {
             // A folder entry "./" comes first, then every sample entry prefixed with "./"; all
             // must land under temp/ as if the prefix were absent.
             std::vector<ZipFixtureEntry> entries = {{"./", "", Kind::Folder}};
             for (ZipFixtureEntry entry : test::SampleEpub()) {
                 entry.name = "./" + entry.name;
                 entries.push_back(entry);
             }
             test::WriteZip(zip, entries);
         }),
         {{"META-INF/container.xml", container}, {"OEBPS/Text/ch1.xhtml", "<html><body><p>one</p></body></html>"}}},
        {"a name stored twice",
         Writer([&](const fs::path& zip) {
             // OEBPS/a.xhtml is stored twice with b.xhtml between; the expectation says the later
             // copy wins.
             test::WriteZipWithDeclaredSizes(zip,
                                             {{"META-INF/container.xml", container, container.size()},
                                              {"OEBPS/a.xhtml", "first", 5},
                                              {"OEBPS/b.xhtml", "b", 1},
                                              {"OEBPS/a.xhtml", "second", 6}});
         }),
         {{"META-INF/container.xml", container}, {"OEBPS/a.xhtml", "second"}, {"OEBPS/b.xhtml", "b"}}},
        {"one file with and without ./",
         Writer([&](const fs::path& zip) {
             // Both names reduce to one file; the second, real container text must be what
             // remains.
             test::WriteZipWithDeclaredSizes(
                 zip,
                 {{"./META-INF/container.xml", "old", 3}, {"META-INF/container.xml", container, container.size()}});
         }),
         {{"META-INF/container.xml", container}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Sandbox box;
        row.write(box.Container());
        UnpackEpub(box.BookFolder());
        const fs::path temp = box.book / "temp";
        for (const auto& [path, content] : row.expected)
            EXPECT_EQ(ReadAll(temp / path), content) << path;
        // Each row must also leave a container.xml that FindContainerXml can locate.
        EXPECT_FALSE(FindContainerXml(temp.string()).empty());
    }
}

TEST(UnpackEpub, TheUnpackedSizeIsBoundedByTheContainersOwnSize)
{
    // A zero-byte container still gets the floor, a 1,000,000-byte one allows 100,000,000 bytes,
    // and a 2^40-byte one is capped at kMaxEpubUnpackedBytes.
    EXPECT_EQ(EpubUnpackLimit(0), kEpubUnpackedFloorBytes);
    EXPECT_EQ(EpubUnpackLimit(1'000'000), 100'000'000u);
    EXPECT_EQ(EpubUnpackLimit(1ULL << 40), kMaxEpubUnpackedBytes);

    // Text that shrinks as books' text does unpacks; the same container with 1 byte more than
    // its bound declared is refused.
    Sandbox box;
    std::vector<ZipFixtureEntry> entries = test::SampleEpub();
    std::string text;
    // Numbered paragraphs make about 6,000,000 bytes of repetitive text, deflated so the container
    // is far smaller than its unpacked size; it must still fit the bound derived from the
    // container's length.
    for (int i = 0; text.size() < 6'000'000; ++i)
        text += "<p>Paragraph " + std::to_string(i) + " of a long chapter, in plain words.</p>\n";
    entries.push_back({"OEBPS/long.xhtml", text, Kind::File, true});
    test::WriteZip(box.Container(), entries);
    EXPECT_EQ(UnpackEpub(box.BookFolder()).kind, UnpackResult::Kind::Unpacked);
    EXPECT_EQ(ReadAll(box.book / "temp/OEBPS/long.xhtml"), text);

    Sandbox over;
    // The declared size does not change the file's length, so the bound is known beforehand.
    test::WriteZipWithDeclaredSizes(over.Container(), {{"META-INF/container.xml", "<container/>", 12}, {"b", "x", 0}});
    const std::uint64_t bound = EpubUnpackLimit(fs::file_size(over.Container()));
    test::WriteZipWithDeclaredSizes(over.Container(),
                                    {{"META-INF/container.xml", "<container/>", 12}, {"b", "x", bound - 11}});
    EXPECT_EQ(UnpackEpub(over.BookFolder()).kind, UnpackResult::Kind::Refused);
    // A refusal on declared sizes must not leave even an empty temp/.
    EXPECT_FALSE(fs::exists(over.book / "temp"));
}

TEST(UnpackEpub, StopsBetweenFilesLeavingNothing)
{
    Sandbox box;
    test::WriteZip(box.Container(), test::SampleEpub());
    int asked = 0;
    // The callback answers false twice and true from its third call on, so the stop falls after
    // unpacking has begun; a Stopped result must still leave only the container.
    EXPECT_EQ(UnpackEpub(box.BookFolder(), [&asked] { return ++asked >= 3; }).kind, UnpackResult::Kind::Stopped);
    EXPECT_EQ(Tree(box.root), (std::set<std::string> {"user/", "user/1234/", "user/1234/01.nvbk"}));
}

// One entry may take most of the bound, seconds of writing: a stop asked for while it is written
// ends the unpacking before the entry does.
TEST(UnpackEpub, StopsInsideALargeEntryLeavingNothing)
{
    Sandbox box;
    std::vector<ZipFixtureEntry> entries = test::SampleEpub();
    std::string text;
    for (int i = 0; text.size() < 6'000'000; ++i)
        text += "<p>Paragraph " + std::to_string(i) + " of a long chapter, in plain words.</p>\n";
    entries.push_back({"OEBPS/long.xhtml", text, Kind::File, true});
    test::WriteZip(box.Container(), entries);

    // Stop once the long entry has begun to arrive on disk, and keep saying so, as a cancel does.
    std::uintmax_t writtenAtStop = 0;
    // The callback scans the whole book folder rather than temp/, so it finds long.xhtml wherever
    // it is being written; once it has seen bytes it keeps returning true.
    const auto begun = [&] {
        if (writtenAtStop > 0)
            return true;
        std::error_code ec;
        // The error_code overloads keep the scan from throwing if a folder vanishes while the
        // unpacker works.
        for (fs::recursive_directory_iterator it(box.book, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().filename() == "long.xhtml" && fs::file_size(it->path(), ec) > 0) {
                writtenAtStop = fs::file_size(it->path(), ec);
                return true;
            }
        }
        return false;
    };
    EXPECT_EQ(UnpackEpub(box.BookFolder(), begun).kind, UnpackResult::Kind::Stopped);
    EXPECT_GT(writtenAtStop, 0u);
    // Fewer than half of the text's bytes on disk when the stop was asked shows the stop came
    // during the entry's writing.
    EXPECT_LT(writtenAtStop, text.size() / 2);
    EXPECT_EQ(Tree(box.root), (std::set<std::string> {"user/", "user/1234/", "user/1234/01.nvbk"}));
}

TEST(UnpackEpub, AMissingContainerChangesNothing)
{
    Sandbox box;
    // With no 01.nvbk in the book folder nothing is created, not even temp/.
    UnpackEpub(box.BookFolder());
    EXPECT_EQ(Tree(box.root), (std::set<std::string> {"user/", "user/1234/"}));
}

TEST(UnpackEpub, EntryNamesAreCheckedBeforeUse)
{
    const struct {
        std::string name;
        std::optional<std::string> path;
    } rows[] = {
        {"OEBPS/Text/ch1.xhtml", "OEBPS/Text/ch1.xhtml"},
        {"OEBPS\\Text\\ch1.xhtml", "OEBPS/Text/ch1.xhtml"},
        {"./OEBPS//a.css", "OEBPS/a.css"},
        {"OEBPS/Images/", "OEBPS/Images/"},
        {"a..b/c..", "a..b/c.."},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"./", ""},
        {".", ""},
        {"././", ""},
        {"../evil", std::nullopt},
        {"a/../../evil", std::nullopt},
        {"a\\..\\evil", std::nullopt},
        {"..", std::nullopt},
        {"/etc/x", std::nullopt},
        {"\\etc\\x", std::nullopt},
        {"C:\\x", std::nullopt},
        {"z:x", std::nullopt},
    };
    // SafeEntryPath turns backslashes into '/', drops '.' segments and doubled slashes and keeps a
    // folder's trailing '/'; names reducing to the book folder give an empty path, while empty,
    // rooted, drive-lettered names and any '..' segment, even "a\..\evil" that stays inside, give
    // none; "a..b" is ordinary text.
    for (const auto& row : rows)
        EXPECT_EQ(SafeEntryPath(row.name), row.path) << row.name;
}

}  // namespace
}  // namespace quillby
