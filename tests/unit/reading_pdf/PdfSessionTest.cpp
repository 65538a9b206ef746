/*
 * Drives PdfSession through the life of one opening: Begin with the id and page count, Opened with
 * whether the packs opened, StartApplied once the start page shows, then Close. The tests cover
 * row checks, the start-page choice and when leaving stores a page. They also cover opening
 * numbers that let stale store replies be ignored, and one-shot flags for a reopen page and for
 * pack damage.
 */
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "app/reading/pdf/PdfSession.h"

namespace quillby {
namespace {

std::string StoreReply(const std::string& readingDate, const std::string& page)
{
    // A successful userOpenBook reply for book 7, with the reading date and page spliced in as
    // plain text.
    return R"({"status":{"success":"True","message":"MYBOOKUserOpenBookSuccess"},"data":{"book_id":"7",)"
           R"("current_page_pdf":")" +
        page + R"(","reading_pdf_date":")" + readingDate + R"(","server_datetime":"2026-12-13 10:00:00"}})";
}

// Opens book 7 of 40 pages with its packs opened, the start page not yet applied.
void Open(PdfSession& session, const std::string& bookId = "7", int pageCount = 40)
{
    // Begin must come before Opened. StartApplied is left to each test, because storing depends on
    // it.
    session.Begin(bookId, pageCount);
    session.Opened(true);
}

// The page count may have blanks around it but must be a number above 0. The pack size must be a
// number and not negative. A book id or user name containing ".." or a slash, such as "../7", ".."
// or "a/b", could lead out of its folder and fails.
TEST(PdfSession, OnlyARowLaidOutInPacksWithSafeNamesOpens)
{
    struct Case {
        const char* what;
        const char* bookId;
        const char* userName;
        const char* pageCount;
        const char* packSize;
        bool opens;
    };
    const Case cases[] = {
        {"a book", "7", "reader", "40", "10", true},
        {"blanks around the numbers", "7", "reader", " 40 ", "10", true},
        {"no page count", "7", "reader", "", "10", false},
        {"no pages", "7", "reader", "0", "10", false},
        {"pack size not a number", "7", "reader", "40", "ten", false},
        {"negative pack size", "7", "reader", "40", "-1", false},
        {"book id leading out", "../7", "reader", "40", "10", false},
        {"user name leading out", "7", "..", "40", "10", false},
        {"user name with a slash", "7", "a/b", "40", "10", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PdfSession::Layout> layout =
            PdfSession::CheckRow(c.bookId, c.userName, c.pageCount, c.packSize);
        // ASSERT ends the test at the first mismatch, since the layout is dereferenced just below.
        ASSERT_EQ(layout.has_value(), c.opens);
        if (layout) {
            EXPECT_EQ(layout->pageCount, 40);
            EXPECT_EQ(layout->packSize, 10);
        }
    }
}

TEST(PdfSession, OpeningStartsAtTheLocalOrTheLaterStorePage)
{
    PdfSession session;
    Open(session);
    EXPECT_TRUE(session.IsOpen());
    EXPECT_EQ(session.BookId(), "7");
    EXPECT_FALSE(session.TakeReopenPage());
    const pdfreading::LocalPosition local {"3", "20261213100000"};
    // Local page 3 dated 10:00. A store reply at 11:00 with page 6 wins, one at 09:00 loses, and
    // store page 57 of a 40-page book falls to page 1 rather than to the local page.
    EXPECT_EQ(session.StartPageFor(local, std::nullopt).page, 3);
    EXPECT_EQ(session.StartPageFor(local, StoreReply("2026-12-13 11:00:00", "6")).page, 6);
    EXPECT_EQ(session.StartPageFor(local, StoreReply("2026-12-13 09:00:00", "6")).page, 3);
    EXPECT_EQ(session.StartPageFor(local, StoreReply("2026-12-13 11:00:00", "57")).page, 1);  // not of this book

    // Until the start page shows, leaving stores nothing.
    EXPECT_FALSE(session.StoresOnLeaving());
    // Before StartApplied, PageToStore gives nothing, so pages shown while the start page is being
    // applied are never recorded.
    EXPECT_FALSE(session.PageToStore(5));
    session.StartApplied();
    EXPECT_TRUE(session.StoresOnLeaving());
    EXPECT_EQ(session.PageToStore(5), 5);

    // Packs that did not open never count as applied.
    PdfSession failed;
    failed.Begin("7", 40);
    failed.Opened(false);
    failed.StartApplied();
    EXPECT_FALSE(failed.StoresOnLeaving());
}

// Opening returns a number for the current opening. Current holds only while that number names the
// open opening and its packs opened. Close, a new Begin and Opened(false) each end it, so a reply
// answering an earlier opening is recognised as stale.
TEST(PdfSession, AStoreReplyCountsOnlyForTheOpeningStillShown)
{
    PdfSession session;
    Open(session);
    const unsigned first = session.Opening();
    EXPECT_TRUE(session.Current(first));
    session.Close();
    EXPECT_FALSE(session.Current(first));
    Open(session);
    EXPECT_FALSE(session.Current(first));
    EXPECT_TRUE(session.Current(session.Opening()));
    session.Opened(false);  // its packs did not open
    EXPECT_FALSE(session.Current(session.Opening()));
}

TEST(PdfSession, PagesStoredAndTypedAreThoseOfTheBook)
{
    PdfSession session;
    Open(session);
    session.StartApplied();
    struct Case {
        int viewPage;
        std::optional<int> stored;
    };
    // Only 1 to 40 are pages of this book; 0 and 41 give nothing.
    for (const Case& c : {Case {0, std::nullopt}, Case {1, 1}, Case {40, 40}, Case {41, std::nullopt}}) {
        SCOPED_TRACE(c.viewPage);
        EXPECT_EQ(session.PageToStore(c.viewPage), c.stored);
    }
    // The page box takes text and applies the same 1 to 40 range.
    EXPECT_EQ(session.PageBoxTarget("12"), 12);
    EXPECT_FALSE(session.PageBoxTarget("41"));
    EXPECT_FALSE(session.PageBoxTarget("0"));
}

TEST(PdfSession, AColourChangeReopensAtTheStoredPageOnce)
{
    PdfSession session;
    Open(session);
    session.StartApplied();
    // The reopen page outlives Close and the next Begin, and TakeReopenPage hands it out exactly
    // once.
    session.ReopenAt(session.PageToStore(17));
    session.Close();
    Open(session);
    const std::optional<pdfreading::StartPage> start = session.TakeReopenPage();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->page, 17);
    EXPECT_FALSE(session.TakeReopenPage());

    // A book that cannot open, or goes to the lite reader, forgets the page.
    session.ReopenAt(9);
    // CannotOpen and HandToLiteReader both clear a pending reopen page. HandToLiteReader also
    // renames the book to the id it is given.
    session.CannotOpen();
    EXPECT_FALSE(session.TakeReopenPage());
    session.ReopenAt(9);
    session.HandToLiteReader("8");
    EXPECT_EQ(session.BookId(), "8");
    EXPECT_FALSE(session.TakeReopenPage());
}

TEST(PdfSession, LeavingAndADamagedPackEndTheOpening)
{
    PdfSession session;
    Open(session);
    session.StartApplied();
    // A damaged pack is handled once per opening, however many packs report it.
    EXPECT_TRUE(session.TakeDamage());
    EXPECT_FALSE(session.TakeDamage());
    session.Close();
    EXPECT_FALSE(session.IsOpen());
    EXPECT_FALSE(session.StoresOnLeaving());
    EXPECT_FALSE(session.PageToStore(5));
    EXPECT_EQ(session.BookId(), "7");  // the book left is still named
    Open(session);
    EXPECT_TRUE(session.TakeDamage());
}

}  // namespace
}  // namespace quillby
