/*
 * Checks the pure rules behind the lite reader, each as a table of cases whose label is streamed
 * into the failure message. BuildStartReadBookArgs turns the text columns of a book row, a start
 * page and a media-list URL into the typed launch arguments. StartPageWithStore chooses between
 * the local page and a store reply. DecideSwitchStep maps the timer's inputs to a step, and
 * HintCountAfterShowing decides whether the hint shows. MediaListUrl builds the query URL whose
 * values must come back unchanged after encoding.
 */
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "app/reading/lite/LiteReaderRules.h"
#include "engines/browser/MediaListUrl.h"

namespace quillby {
namespace {

// A baseline row in which every column is well-formed text. Each case copies it and changes one
// column, so a failing case points at that column alone. Numbers and flags are held as strings, as
// the row stores them.
LiteBookValues SevenPageBook()
{
    LiteBookValues v;
    v.resourceFolder = "/home/ann/.local/share/tomeva/nuvread/resource/";
    v.userName = "ann";
    v.displayName = "Ann";
    v.databasePath = "/home/ann/.local/share/tomeva/tomeva.dll";
    v.token = "t0k";
    v.bookId = "4711";
    v.bookName = "นิทาน";
    v.bookIdOffset = "12";
    v.pageCount = "7";
    v.packSize = "3";
    v.invertReadDirection = "0";
    v.hasStruct = "0";
    v.doublePageMode = "1";
    v.colorMode = "0";
    v.syncLastRead = "0";
    return v;
}

// The second argument, 3, becomes pageToOpenAt, and the third is passed on as mediaListUrl.
// bookFolder is the resource folder followed by "userName/bookId/". The caption joins a fixed
// prefix, the display name with "'s" and the book name. Numeric columns become ints;
// invertReadDirection, hasStruct and syncLastRead become rightToLeft, hasMultimedia and sync.
TEST(StartReadBookArgsTest, SixteenArgumentsFromTheRows)
{
    const StartReadBookArgs args = BuildStartReadBookArgs(SevenPageBook(), 3, "https://x/");
    EXPECT_EQ(args.bookFolder, "/home/ann/.local/share/tomeva/nuvread/resource/ann/4711/");
    EXPECT_EQ(args.userName, "ann");
    EXPECT_EQ(args.windowTitle, "Quillby E-Library - Ann's นิทาน");
    EXPECT_EQ(args.bookId, "4711");
    EXPECT_EQ(args.bookIdOffset, "12");
    EXPECT_EQ(args.databasePath, "/home/ann/.local/share/tomeva/tomeva.dll");
    EXPECT_EQ(args.pageCount, 7);
    EXPECT_EQ(args.packSize, 3);
    EXPECT_EQ(args.pageToOpenAt, 3);
    EXPECT_EQ(args.rightToLeft, 0);
    EXPECT_EQ(args.doublePageMode, 1);
    EXPECT_EQ(args.colourMode, 0);
    EXPECT_EQ(args.token, "t0k");
    EXPECT_EQ(args.sync, 0);
    EXPECT_EQ(args.hasMultimedia, 0);
    EXPECT_EQ(args.mediaListUrl, "https://x/");
}

// Each name is cut to 255 characters and then marked. The display name of 1,000,000 'y' keeps 255
// of them. The book name keeps "<b>" plus 252 'x', which is also 255, so markup counts as text and
// is not stripped.
TEST(StartReadBookArgsTest, TheCaptionCutsAMegabyteOfName)
{
    LiteBookValues values = SevenPageBook();
    values.bookName = "<b>" + std::string(1'000'000, 'x');
    values.displayName = std::string(1'000'000, 'y');
    const std::string title = BuildStartReadBookArgs(values, 1, "").windowTitle;
    const std::string cut = "\xE2\x80\xA6";  // the ellipsis where a name was cut
    EXPECT_EQ(title, "Quillby E-Library - " + std::string(255, 'y') + cut + "'s <b>" + std::string(252, 'x') + cut);
}

// Each row changes one column of the book above and names the argument that must follow.
TEST(StartReadBookArgsTest, ColumnsThatAreNotPlainNumbersOrFlags)
{
    // Plain function pointers are enough here because the captureless lambdas in the table convert
    // to them.
    struct Case {
        const char* what;
        void (*change)(LiteBookValues&);
        bool (*holds)(const StartReadBookArgs&);
    };
    // Only exact text counts. "1x" is not 1, and only "1" turns right-to-left on, so "True" does
    // not. The colour words "sepia" and "night" map crosswise, and any other colour value gives 0.
    // A pack size of 4294967296, one past the 32-bit range, reads as 0.
    const Case cases[] = {
        {"empty offset is 0", [](LiteBookValues& v) { v.bookIdOffset = ""; },
         [](const StartReadBookArgs& a) { return a.bookIdOffset == "0"; }},
        {"double page not a number is 0", [](LiteBookValues& v) { v.doublePageMode = "two"; },
         [](const StartReadBookArgs& a) { return a.doublePageMode == 0; }},
        {"double page with trailing text is 0", [](LiteBookValues& v) { v.doublePageMode = "1x"; },
         [](const StartReadBookArgs& a) { return a.doublePageMode == 0; }},
        {"right to left", [](LiteBookValues& v) { v.invertReadDirection = "1"; },
         [](const StartReadBookArgs& a) { return a.rightToLeft == 1; }},
        {"right to left only for 1", [](LiteBookValues& v) { v.invertReadDirection = "True"; },
         [](const StartReadBookArgs& a) { return a.rightToLeft == 0; }},
        {"sync on", [](LiteBookValues& v) { v.syncLastRead = "1"; },
         [](const StartReadBookArgs& a) { return a.sync == 1; }},
        {"multimedia", [](LiteBookValues& v) { v.hasStruct = "1"; },
         [](const StartReadBookArgs& a) { return a.hasMultimedia == 1; }},
        {"colour 1 is night", [](LiteBookValues& v) { v.colorMode = "1"; },
         [](const StartReadBookArgs& a) { return a.colourMode == 1; }},
        {"colour 2 is sepia", [](LiteBookValues& v) { v.colorMode = "2"; },
         [](const StartReadBookArgs& a) { return a.colourMode == 2; }},
        {"the word sepia selects night", [](LiteBookValues& v) { v.colorMode = "sepia"; },
         [](const StartReadBookArgs& a) { return a.colourMode == 1; }},
        {"the word night selects sepia", [](LiteBookValues& v) { v.colorMode = "night"; },
         [](const StartReadBookArgs& a) { return a.colourMode == 2; }},
        {"other colour is day", [](LiteBookValues& v) { v.colorMode = "3"; },
         [](const StartReadBookArgs& a) { return a.colourMode == 0; }},
        {"page count not a number is 0", [](LiteBookValues& v) { v.pageCount = ""; },
         [](const StartReadBookArgs& a) { return a.pageCount == 0; }},
        {"pack size beyond 32 bits is 0", [](LiteBookValues& v) { v.packSize = "4294967296"; },
         [](const StartReadBookArgs& a) { return a.packSize == 0; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one case's change out of the next.
        LiteBookValues values = SevenPageBook();
        c.change(values);
        // The start page and URL are fixed because no case here looks at them.
        EXPECT_TRUE(c.holds(BuildStartReadBookArgs(values, 1, ""))) << c.what;
    }
}

// Builds a store reply carrying reading_pdf_date, current_page_pdf and server_datetime. The values
// are spliced in without JSON escaping, so callers pass only plain text.
std::string Reply(const std::string& date, const std::string& page,
                  const std::string& serverNow = "2020-05-05 10:00:00")
{
    return R"({"status":{"success":"True"},"data":{"reading_pdf_date":")" + date + R"(","current_page_pdf":")" + page +
        R"(","server_datetime":")" + serverNow + R"("}})";
}

// The local date is "YYYYMMDDhhmmss" and store dates are "YYYY-MM-DD hh:mm:ss". The store page
// wins only when its date is strictly later: one second later wins, while the same moment keeps
// local page 2. The store page is not bounded by the book (57 passes), but a negative page becomes
// 0. Any unreadable part of the reply or the local date keeps the local page. An empty store date
// counts as 1970, which is earlier than the local date. A local page that is negative or not a
// number gives 0.
TEST(LiteStartPageTest, StoreWinsOnlyWhenItReadTheBookLater)
{
    struct Case {
        const char* what;
        std::string localPage, localDate, reply;
        int page;
    };
    const Case cases[] = {
        {"store read later", "2", "20200101120000", Reply("2020-01-02 08:00:00", "6"), 6},
        {"store read one second later", "2", "20200101120000", Reply("2020-01-01 12:00:01", "6"), 6},
        {"same moment keeps local", "2", "20200101120000", Reply("2020-01-01 12:00:00", "6"), 2},
        {"local read later", "2", "20200103000000", Reply("2020-01-02 08:00:00", "6"), 2},
        {"store page beyond the book passes unchanged", "2", "20200101120000", Reply("2021-01-01 00:00:00", "57"), 57},
        {"negative store page is 0", "2", "20200101120000", Reply("2021-01-01 00:00:00", "-4"), 0},
        {"store page not a number keeps local", "2", "20200101120000", Reply("2021-01-01 00:00:00", "six"), 2},
        {"empty store date is 1970", "2", "20200101120000", Reply("", "6"), 2},
        {"store date not a date keeps local", "2", "20200101120000", Reply("yesterday", "6"), 2},
        {"server time not a date keeps local", "2", "20200101120000", Reply("2021-01-01 00:00:00", "6", "x"), 2},
        {"local date unreadable keeps local", "2", "", Reply("2021-01-01 00:00:00", "6"), 2},
        {"no reply", "2", "20200101120000", "", 2},
        {"not an object", "2", "20200101120000", "[1,2]", 2},
        {"no data", "2", "20200101120000", R"({"status":{"success":"False"}})", 2},
        {"negative local page is 0", "-3", "20200101120000", "", 0},
        {"local page not a number is 0", "abc", "20200101120000", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartPageWithStore(c.localPage, c.localDate, c.reply), c.page) << c.what;
}

// Only the active case acts. mode_switching "2" resets and stops whatever lite_mode holds. "1"
// reopens in book view only when lite_mode is "0" and waits when it is "1". "0" or empty text
// waits, and when inactive every listed case waits.
TEST(SwitchTimerTest, DecisionOverActiveLiteModeAndModeSwitching)
{
    struct Case {
        bool active;
        const char* liteMode;
        const char* modeSwitching;
        SwitchStep step;
    };
    const Case cases[] = {
        {true, "0", "1", SwitchStep::ReopenInBookView},
        {true, "1", "1", SwitchStep::Wait},
        {true, "0", "2", SwitchStep::ResetAndStop},
        {true, "1", "2", SwitchStep::ResetAndStop},
        {true, "0", "0", SwitchStep::Wait},
        {true, "1", "0", SwitchStep::Wait},
        {true, "", "", SwitchStep::Wait},
        {false, "0", "1", SwitchStep::Wait},
        {false, "0", "2", SwitchStep::Wait},
        {false, "1", "1", SwitchStep::Wait},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideSwitchStep(c.active, c.liteMode, c.modeSwitching), c.step)
            << c.active << " lite_mode=" << c.liteMode << " mode_switching=" << c.modeSwitching;
}

// The result is the count to store after the hint shows, or nullopt when it does not show. It
// shows only while enabled and while the count parses and is below 3. Counting adds one ("2" gives
// 3), and not counting returns the count unchanged ("1" gives 1). Empty text or "x" shows nothing.
TEST(LiteHintTest, ShowsWhileEnabledAndBelowThree)
{
    struct Case {
        bool enabled;
        const char* count;
        bool countIt;
        std::optional<int> after;
    };
    const Case cases[] = {
        {true, "0", true, 1},
        {true, "2", true, 3},
        {true, "3", true, std::nullopt},
        {true, "4", true, std::nullopt},
        {true, "1", false, 1},
        {false, "0", true, std::nullopt},
        {true, "", true, std::nullopt},
        {true, "x", true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HintCountAfterShowing(c.enabled, c.count, c.countIt), c.after)
            << c.enabled << " count=" << c.count << " countIt=" << c.countIt;
}

TEST(MediaListUrlTest, ValuesSurviveTheQuery)
{
    // The token holds '+', '&', '=', a space and a non-ASCII letter, each of which breaks a query
    // unless it is percent-encoded.
    const QUrl url = MediaListUrl("store.example:8443", "a+b&c=d /é", "4711", "5");
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host(), "store.example");
    EXPECT_EQ(url.port(), 8443);
    EXPECT_EQ(url.path(), "/mediaplayer/listmedia_desktop.php");
    const QString wire = url.toString(QUrl::FullyEncoded);
    // A form decoder reads a bare '+' as a space, so the encoded text must carry none.
    EXPECT_FALSE(wire.contains(QLatin1Char('+'))) << wire.toStdString();
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("token", QUrl::FullyDecoded).toStdString(), "a+b&c=d /é");
    EXPECT_EQ(query.queryItemValue("book_id", QUrl::FullyDecoded), "4711");
    EXPECT_EQ(query.queryItemValue("page_no", QUrl::FullyDecoded), "5");
    // What a server makes of the text it receives, '+' read as a space.
    const QUrlQuery received(QUrl(wire).query(QUrl::FullyEncoded));
    // fromPercentEncoding on the still-encoded value is what a server does. Getting the token back
    // exactly shows that '+' went out as an escape, not as a literal.
    EXPECT_EQ(QUrl::fromPercentEncoding(received.queryItemValue("token", QUrl::FullyEncoded).toLatin1()).toStdString(),
              "a+b&c=d /é");
}

}  // namespace
}  // namespace quillby
