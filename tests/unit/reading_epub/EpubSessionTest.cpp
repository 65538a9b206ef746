/*
 * Tests EpubSession against a small unpacked book that the fixture writes to disk before each
 * test. They cover opening, resuming at a stored place, stepping through chapters and sections,
 * following contents and links, reloading with a new look, and the state handed back on leaving.
 * The calls must come in order: Open has to succeed, then a resume (ResumeLocally, or AwaitResume
 * followed by Resume) gives the first chapter, and a TakePosition report marks that chapter as
 * shown. The last two tests check the static Unpacked, which turns an unpacker result into an
 * opening step, a message and a not-downloaded flag.
 */
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <system_error>

#include "app/reading/epub/EpubSession.h"
#include "tests/support/TestEnvironment.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

// Parent folders are created first so that nested paths such as META-INF and OEBPS/Text can be
// written. The file is opened in binary mode so the text lands byte for byte. The temporary stream
// closes at the end of the statement, so the file is complete before the next step.
void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Builds a store reply in the form ChooseResumePoint reads: chapter and position as quoted
// strings, and the reading date as "YYYY-MM-DD hh:mm:ss". The book_id matches the "7" used by
// Opening.
std::string StoreReply(const std::string& chapter, const std::string& position, const std::string& date)
{
    return "{\"status\":\"ok\",\"data\":{\"book_id\":\"7\",\"current_chapter_epub\":\"" + chapter +
        "\",\"current_position_epub\":\"" + position + "\",\"reading_epub_date\":\"" + date + "\"}}";
}

// An unpacked book of four spine entries under OEBPS/Text: one, two (with a footnote), a third
// whose file is missing, and four; the contents name one, an anchor in two, and four.
class EpubSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The book folder is named by the book id. The unpacked content lives in its "temp"
        // subfolder, which is the folder TempFolder is expected to report.
        book_ = test::MakeTempDir("session") / "7";
        const fs::path temp = book_ / "temp";
        // The container points at OEBPS/content.opf, so every manifest and contents href resolves
        // under OEBPS.
        Write(temp / "META-INF/container.xml",
              "<?xml version=\"1.0\"?><container version=\"1.0\" "
              "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
              "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>");
        // The manifest lists c3 (missing.xhtml), but no such file is ever written; that spine
        // entry is the one reported as Unreadable.
        Write(temp / "OEBPS/content.opf",
              "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\">"
              "<manifest><item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
              "<item id=\"c1\" href=\"Text/one.xhtml\"/><item id=\"c2\" href=\"Text/two.xhtml\"/>"
              "<item id=\"c3\" href=\"Text/missing.xhtml\"/><item id=\"c4\" href=\"Text/four.xhtml\"/></manifest>"
              "<spine toc=\"ncx\"><itemref idref=\"c1\"/><itemref idref=\"c2\"/><itemref idref=\"c3\"/>"
              "<itemref idref=\"c4\"/></spine></package>");
        // Three navPoints for four spine entries. The second carries the fragment "#b", which
        // ContentsEntry(1) is expected to leave as the pending anchor.
        Write(temp / "OEBPS/toc.ncx",
              "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">"
              "<head><meta name=\"dtb:uid\" content=\"x\"/></head><navMap><navPoint "
              "id=\"a\"><navLabel><text>One</text></navLabel><content src=\"Text/one.xhtml\"/>"
              "</navPoint><navPoint id=\"b\"><navLabel><text>Two, part b</text></navLabel>"
              "<content src=\"Text/two.xhtml#b\"/></navPoint><navPoint id=\"d\"><navLabel><text>Four</text>"
              "</navLabel><content src=\"Text/four.xhtml\"/></navPoint></navMap></ncx>");
        Write(temp / "OEBPS/Text/one.xhtml", "<html><head></head><body><p>first words</p></body></html>");
        // The paragraph with class "footnote" and id "n1" is the target of the "#n1" link. The
        // contents test expects it to be cut from the loaded page and returned by Footnote("n1").
        Write(temp / "OEBPS/Text/two.xhtml",
              "<html><head></head><body><p>second words<a href=\"#n1\">1</a></p>"
              "<p class=\"footnote\" id=\"n1\">the note</p></body></html>");
        Write(temp / "OEBPS/Text/four.xhtml", "<html><head></head><body><p>fourth words</p></body></html>");
    }

    // The font and colour mode are given as the stored text of the user's settings; the session
    // maps them through ReadingFontFor and ColorModeFor.
    EpubOpening Opening() const
    {
        return EpubOpening {
            .bookId = "7", .bookName = "A book", .bookFolder = book_, .fontFamily = "Cordia", .colorMode = "2"};
    }

    // Opens the book and shows the first chapter from its top.
    void OpenAtStart()
    {
        // ASSERT_* in a void helper only returns from the helper, so a failure here does not by
        // itself stop the calling test.
        ASSERT_TRUE(session_.Open(Opening()));
        // An empty local state starts at the first spine entry, from position 0.
        const ChapterLoad first = session_.ResumeLocally({"", "", ""});
        ASSERT_EQ(first.kind, ChapterLoad::Kind::Page);
        // Reporting a position is what makes the chapter count as shown. Close only gives back
        // state once this has happened.
        session_.TakePosition({0, false});
    }

    fs::path book_;
    // One session per test. Several tests open it again after closing, so Open must work on a used
    // session.
    EpubSession session_;
};

TEST_F(EpubSessionTest, OpeningReadsTheBookAndTheUsersSettings)
{
    // The head fragment is set before Open and is expected inside every chapter page produced
    // afterwards.
    session_.SetHeadFragment("<script>head</script>");
    ASSERT_TRUE(session_.Open(Opening()));
    EXPECT_TRUE(session_.IsOpen());
    // Nothing counts as shown until a position report arrives, even after a successful Open.
    EXPECT_FALSE(session_.FirstChapterShown());
    EXPECT_EQ(session_.BookId(), "7");
    EXPECT_EQ(session_.SpineSize(), 4);
    ASSERT_EQ(session_.Toc().size(), 3u);
    EXPECT_EQ(session_.Toc()[1].label, "Two, part b");
    // The stored "Cordia" setting is turned into a font word through ReadingFontFor and into a CSS
    // family for the page.
    EXPECT_EQ(session_.FontWord(), ReadingFontFor("Cordia").word);
    EXPECT_EQ(session_.ColorMode(), ColorModeFor("2"));

    // The first chapter's page carries the head fragment and the chosen font.
    const ChapterLoad first = session_.ResumeLocally({"", "", ""});
    ASSERT_EQ(first.kind, ChapterLoad::Kind::Page);
    EXPECT_EQ(first.path, "OEBPS/Text/one.xhtml");
    EXPECT_NE(first.html.find("<script>head</script>"), std::string::npos);
    EXPECT_NE(first.html.find("first words"), std::string::npos);
    EXPECT_NE(first.html.find(ReadingFontFor("Cordia").family), std::string::npos);
    // Here only the first position report after the load returns true; the later report at 20
    // returns false.
    EXPECT_TRUE(session_.TakePosition({12, false}));
    EXPECT_FALSE(session_.TakePosition({20, false}));
    EXPECT_TRUE(session_.FirstChapterShown());
}

TEST_F(EpubSessionTest, ADamagedBookOpensNothingButKeepsItsName)
{
    // Without the package file the book cannot be read. Open fails, but the id and temp folder
    // stay, while the spine is empty and stepping yields nothing.
    fs::remove(book_ / "temp/OEBPS/content.opf");
    EXPECT_FALSE(session_.Open(Opening()));
    EXPECT_EQ(session_.BookId(), "7");
    EXPECT_EQ(session_.TempFolder(), book_ / "temp");
    EXPECT_EQ(session_.SpineSize(), 0);
    EXPECT_FALSE(session_.NextChapter());
}

TEST_F(EpubSessionTest, ResumesAtTheStoredPlaceAndDropsLateStoreReplies)
{
    // Chapter "1" is spine index 1 (two.xhtml) at 40 percent. The compact date "20261201120000" is
    // compared with the store's dashed form.
    const LocalReadingState local {"1", "40", "20261201120000"};
    struct Case {
        const char* what;
        std::optional<std::string> reply;
        const char* path;
        double position;
    };
    // Traced case: the store date of 2 December is later than the local 1 December, so the store
    // wins. Its chapter "3" gives four.xhtml, and its position "2550" in hundredths gives 25.5,
    // rounded to 26. With a November date the local point stays.
    const Case cases[] = {
        {"local values", std::nullopt, "OEBPS/Text/two.xhtml", 40},
        {"read later elsewhere", StoreReply("3", "2550", "2026-12-02 08:00:00"), "OEBPS/Text/four.xhtml", 26},
        {"read earlier elsewhere", StoreReply("3", "2550", "2026-11-02 08:00:00"), "OEBPS/Text/two.xhtml", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(session_.Open(Opening()));
        // AwaitResume records the local state and leaves the first load to Resume. Until then
        // ResumePending is true.
        session_.AwaitResume(local);
        EXPECT_TRUE(session_.ResumePending());
        const std::optional<ResumePoint> chosen =
            c.reply ? std::optional(ChooseResumePoint(local, c.reply)) : std::nullopt;
        // Serial identifies the current opening; Resume only acts when given the serial of the
        // opening still waiting.
        const std::optional<ChapterLoad> first = session_.Resume(session_.Serial(), chosen);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->path, c.path);
        EXPECT_EQ(session_.StartOffset(), c.position);
        // Before any page report, the read percent is the start offset.
        EXPECT_EQ(session_.ReadPercent(), c.position);
        // A second answer (the store after the time limit) changes nothing.
        EXPECT_FALSE(session_.Resume(session_.Serial(), chosen));
    }

    // The answer for an opening that was left, or for an older opening, is dropped.
    ASSERT_TRUE(session_.Open(Opening()));
    session_.AwaitResume(local);
    // The serial is kept past Close to show that an answer arriving after leaving is dropped.
    const int serial = session_.Serial();
    session_.Close(true);
    EXPECT_FALSE(session_.Resume(serial, std::nullopt));
    ASSERT_TRUE(session_.Open(Opening()));
    session_.AwaitResume(local);
    // The stale serial is refused even though a new opening is waiting, and the current serial
    // still works once.
    EXPECT_FALSE(session_.Resume(serial, std::nullopt));
    EXPECT_TRUE(session_.Resume(session_.Serial(), std::nullopt));
}

TEST_F(EpubSessionTest, ChapterStepsWalkTheSpineAndStepPastAnUnreadableChapter)
{
    OpenAtStart();
    // At spine index 0 there is no previous chapter, so nothing is loaded.
    EXPECT_FALSE(session_.PreviousChapter());

    std::optional<ChapterLoad> load = session_.NextChapter();
    ASSERT_TRUE(load);
    EXPECT_EQ(load->path, "OEBPS/Text/two.xhtml");
    EXPECT_EQ(session_.SpineIndex(), 1);
    // A forward step starts the new chapter at its top.
    EXPECT_EQ(session_.StartOffset(), 0);

    // The missing third file is reported; the chapter shown stays, the next step goes past it.
    load = session_.NextChapter();
    ASSERT_TRUE(load);
    EXPECT_EQ(load->kind, ChapterLoad::Kind::Unreadable);
    EXPECT_EQ(load->path, "OEBPS/Text/missing.xhtml");
    // The load reports the errno of the failed read: ENOENT, because the file was never written.
    EXPECT_EQ(load->error, ENOENT);
    EXPECT_EQ(session_.ChapterPath(), "OEBPS/Text/two.xhtml");
    // This step lands on index 3, so the unreadable entry was counted as passed even though the
    // chapter path stayed on two.xhtml.
    load = session_.NextChapter();
    ASSERT_TRUE(load);
    EXPECT_EQ(load->path, "OEBPS/Text/four.xhtml");
    EXPECT_EQ(session_.SpineIndex(), 3);
    // Past the last spine entry, nothing is loaded.
    EXPECT_FALSE(session_.NextChapter());

    // Back a chapter starts at its end.
    load = session_.PreviousChapter();
    ASSERT_TRUE(load);
    EXPECT_EQ(load->kind, ChapterLoad::Kind::Unreadable);
    // A backward step starts at 100, the chapter's end. From index 3 it reaches the missing entry,
    // which again reports Unreadable.
    EXPECT_EQ(session_.StartOffset(), 100);
}

TEST_F(EpubSessionTest, SectionStepsAndTheWheelGoOnOnlyAtAChaptersEdge)
{
    OpenAtStart();
    // The first chapter at position 0 is not treated as the top edge, since there is no chapter
    // before it to step to.
    EXPECT_FALSE(session_.AtTop());  // no chapter before the first
    session_.TakePosition({50, false});
    EXPECT_FALSE(session_.AtEnd());
    // At 50 percent no number of downward notches (delta -120) produces a chapter step.
    for (int notch = 0; notch < 20; ++notch)
        EXPECT_EQ(session_.Wheel(-120), WheelEdgeCounter::Step::None);

    session_.TakePosition({100, false});
    EXPECT_TRUE(session_.AtEnd());
    WheelEdgeCounter::Step step = WheelEdgeCounter::Step::None;
    int notches = 0;
    // Counts the notches until a step comes. The cap of 30 ends the loop if a step never comes.
    while (step == WheelEdgeCounter::Step::None && notches < 30) {
        step = session_.Wheel(-120);
        ++notches;
    }
    EXPECT_EQ(step, WheelEdgeCounter::Step::NextChapter);
    // A step comes on exactly the kNotchesDown-th notch at the bottom edge.
    EXPECT_EQ(notches, WheelEdgeCounter::kNotchesDown);

    // A step from the edge moves the position at once, before the page reports it.
    ASSERT_TRUE(session_.NextChapter(true));
    EXPECT_EQ(session_.ReadPercent(), 0);
    EXPECT_TRUE(session_.AtTop());
    ASSERT_TRUE(session_.PreviousChapter(true));
    // Stepping back with the flag set puts the position at 100 at once, to match the chapter's
    // end.
    EXPECT_EQ(session_.ReadPercent(), 100);
    EXPECT_EQ(session_.SpineIndex(), 0);
}

TEST_F(EpubSessionTest, ContentsAndLinksLeadToTheirChapterOrAnchor)
{
    OpenAtStart();
    // An output parameter: ContentsEntry fills it when it only jumps within the chapter shown.
    std::string anchor;
    // An entry in another chapter loads it and leaves its anchor for the loaded page.
    std::optional<ChapterLoad> load = session_.ContentsEntry(1, anchor);
    ASSERT_TRUE(load);
    EXPECT_EQ(load->path, "OEBPS/Text/two.xhtml");
    EXPECT_EQ(session_.SpineIndex(), 1);
    // The pending anchor is handed out once; the second take returns empty.
    EXPECT_EQ(session_.TakePendingAnchor(), "b");
    EXPECT_EQ(session_.TakePendingAnchor(), "");
    // A bare file name in another letter case still finds contents entry 1.
    EXPECT_EQ(session_.ContentsEntryFor("TWO.xhtml"), 1u);
    // The footnote was cut from the page and is found by its id.
    EXPECT_EQ(load->html.find("the note"), std::string::npos);
    EXPECT_NE(session_.Footnote("n1").find("the note"), std::string::npos);

    // An entry in the chapter shown only jumps.
    EXPECT_FALSE(session_.ContentsEntry(1, anchor));
    EXPECT_EQ(anchor, "b");
    // An index past the three contents entries loads nothing.
    EXPECT_FALSE(session_.ContentsEntry(9, anchor));

    // Links: the chapter shown jumps, another file loads with its fragment, a path out of the book
    // is refused.
    EXPECT_FALSE(session_.FollowToFile("OEBPS/Text/two.xhtml", "n1"));
    load = session_.FollowToFile("OEBPS/Text/four.xhtml", "top");
    ASSERT_TRUE(load);
    EXPECT_EQ(session_.SpineIndex(), 3);
    EXPECT_EQ(session_.TakePendingAnchor(), "top");
    // A relative path that climbs out of the book gives a Refused load, and the chapter shown
    // stays four.xhtml.
    load = session_.FollowToFile("../../../etc/passwd", "");
    ASSERT_TRUE(load);
    EXPECT_EQ(load->kind, ChapterLoad::Kind::Refused);
    EXPECT_EQ(session_.ChapterPath(), "OEBPS/Text/four.xhtml");
}

TEST_F(EpubSessionTest, ReloadKeepsThePlaceWithTheNewLook)
{
    OpenAtStart();
    session_.TakePosition({37.5, false});
    session_.SetColorMode(7);  // out of range: day
    EXPECT_EQ(session_.ColorMode(), 0);
    // The font is chosen by index here, and the reloaded page must carry that font's family.
    session_.SetFontWord(ReadingFontAt(2).word);
    // Reload rebuilds the chapter shown and starts it at the last reported position, 37.5.
    const std::optional<ChapterLoad> load = session_.Reload();
    ASSERT_TRUE(load);
    EXPECT_EQ(load->path, "OEBPS/Text/one.xhtml");
    EXPECT_NE(load->html.find(ReadingFontAt(2).family), std::string::npos);
    EXPECT_EQ(session_.StartOffset(), 37.5);
}

TEST_F(EpubSessionTest, LeavingGivesTheStateToStoreOnlyOnceAChapterShowed)
{
    ASSERT_TRUE(session_.Open(Opening()));
    // The first chapter is loaded, but no position is reported.
    session_.ResumeLocally({"", "", ""});
    EXPECT_FALSE(session_.Close(true));  // no position reported yet

    OpenAtStart();
    ASSERT_TRUE(session_.NextChapter());
    session_.TakePosition({66.6, false});
    EXPECT_FALSE(session_.Close(false));  // a damaged book stores nothing
    OpenAtStart();
    ASSERT_TRUE(session_.NextChapter());
    session_.TakePosition({66.6, false});
    // Traced case: chapter index 1 is saved as "1". The 66.6 percent becomes the whole page "67"
    // and the hundredths report "6660".
    const std::optional<SavedReadingState> saved = session_.Close(true);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->currentChapter, "1");
    EXPECT_EQ(saved->currentPage, "67");
    EXPECT_EQ(saved->reportPosition, "6660");
    // Close also clears the session: it is no longer open, the id is empty, the contents list is
    // empty and stepping yields nothing.
    EXPECT_FALSE(session_.IsOpen());
    EXPECT_EQ(session_.BookId(), "");
    EXPECT_TRUE(session_.Toc().empty());
    EXPECT_FALSE(session_.NextChapter());
    EXPECT_FALSE(session_.Close(true));  // leaving twice stores once
}

// A container found packed at opening: what each result of the unpacker makes of the opening.
TEST(EpubSessionUnpacked, EachUnpackResultShowsTheBookOrClosesWithItsMessage)
{
    using Kind = UnpackResult::Kind;
    using Step = UnpackedAtOpening::Step;
    // The disk-full message is taken from the generic category, so it matches what the platform
    // gives for ENOSPC.
    const std::string diskFull = std::error_code(ENOSPC, std::generic_category()).message();
    struct Case {
        const char* what;
        UnpackResult result;
        Step step;
        bool notDownloaded;
        std::string text;
    };
    // Only Refused marks the book as not downloaded. Only a NotWritten result carrying the ENOSPC
    // message gets the low-space line in front, joined by "\r".
    const Case cases[] = {
        {"unpacked", {Kind::Unpacked, ""}, Step::ShowBook, false, ""},
        {"stopped by leaving", {Kind::Stopped, ""}, Step::Nothing, false, ""},
        {"refused: damaged, unsafe or too big",
         {Kind::Refused, "entry out of the book"},
         Step::Close,
         true,
         "The file of this book is damaged and cannot be opened. Choose \"Download\" in the book's menu to try "
         "again."},
        {"not written: the disk failed",
         {Kind::NotWritten, "Input/output error"},
         Step::Close,
         false,
         "The book could not be saved: Input/output error"},
        {"not written: the disk is full",
         {Kind::NotWritten, diskFull},
         Step::Close,
         false,
         "Low free space hard drive.\rThe book could not be saved: " + diskFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Unpacked is static and needs no opened session; UnpackedAtOpeningText then renders the
        // outcome's message.
        const UnpackedAtOpening outcome = EpubSession::Unpacked(c.result);
        EXPECT_EQ(outcome.step, c.step);
        EXPECT_EQ(outcome.notDownloaded, c.notDownloaded);
        EXPECT_EQ(UnpackedAtOpeningText(outcome), c.text);
    }
}

// A real container the unpacker refuses leaves nothing behind, which is why the opening marks
// the book as not downloaded; one that unpacks shows.
TEST(EpubSessionUnpacked, ARefusedContainerLeavesNothingOfTheBook)
{
    const fs::path book = test::MakeTempDir("unpacked") / "7";
    // A container file whose bytes are not a zip archive.
    Write(book / "01.nvbk", "not a zip");
    // The real unpacker is called with its second argument left empty.
    const UnpackedAtOpening outcome = EpubSession::Unpacked(UnpackBookContainer(book.string(), {}));
    EXPECT_EQ(outcome.step, UnpackedAtOpening::Step::Close);
    EXPECT_EQ(outcome.message, UnpackedAtOpening::Message::RefusedFile);
    EXPECT_TRUE(outcome.notDownloaded);
    // After the refusal, neither the container file nor a temp folder is left in the book folder.
    EXPECT_FALSE(fs::exists(book / "01.nvbk"));
    EXPECT_FALSE(fs::exists(book / "temp"));
}

}  // namespace
}  // namespace quillby
