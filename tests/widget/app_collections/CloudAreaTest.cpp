/*
 * Drives the cloud area's Move to Cloud paths and the archive offer against lined-up store replies
 * and recording fakes. Each move test lines up one reply, runs the move through RunMove, then
 * compares the filtered call log, the messages shown after the confirmation, and which book rows
 * remain in the local database. The archive tests insert inactive rows, rearm the once-per-sign-in
 * offer with ResetOffer and answer the offer through the fixture's choice. The last test checks
 * the offer dialog on its own: its icon, its default choice, and that only the confirm button
 * closes it.
 */
#include <QLabel>
#include <QStyle>
#include <QTest>

#include "app/cloud/CloudRules.h"
#include "app/cloud/FormArchiveToCloud.h"
#include "tests/widget/app_collections/AreasFixture.h"

namespace quillby {
namespace {

const std::string kYes = R"({"status":{"success":true,"message":"MyBooks_deleteFromMyBook_Success"},"data":{}})";
const std::string kNotFound =
    R"({"status":{"success":false,"message":"MyBooks_deleteFromMyBook_BookNotFound"},"data":{}})";
// Shown whenever Send returns an empty reply, which the fixture also returns when no reply is
// lined up.
const std::string kOffline = "Internet connection appear to be offline.\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้";
const std::string kSuccess = "Move selected book(s) to Cloud Success !";
const std::string kFail = "Sorry, Moving selected book(s) to Cloud Fail. Please try again later.";
const std::string kConfirm =
    "Move to Cloud will delete selected book(s) in this device. You can restore purchased via My Cloud "
    "anytime.\r\nหนังสือที่เลือกจะโดนลบจากเครื่อง โดยเล่มที่ไม่ใช่ Sample จะถูกเก็บไว้บน Cloud, "
    "คุณสามารถนำกลับมาอ่านได้เสมอจากเมนู My Cloud";

class CloudAreaTest : public test::CollectionsAreaTest {
protected:
    void SetUp() override
    {
        test::CollectionsAreaTest::SetUp();
        // The token holds &, = and a space so the address test sees each one percent-encoded;
        // books 11, 12 and 13 start in collection 0, and the log is emptied so setup calls do not
        // count.
        global.CurrentUser->Token = "t&k=1 x";
        for (const char* id : {"11", "12", "13"})
            AddBook(id, 0);
        screen->SetUpShelf();
        log.calls.clear();
    }
    // Edit mode with these books selected, in the shelf's display order.
    void Select(const std::vector<bool>& selected)
    {
        // The display order 13, 11, 12 differs from insertion order, so the sent list shows
        // whether ids follow the shelf or the database; selected[i] refers to this display order.
        ShowBooks({"13", "11", "12"}, selected);
        screen->Controller()->ButtonShelfEditClick();
        messages.shown.clear();
        log.calls.clear();
    }
};

TEST_F(CloudAreaTest, TheSelectionMoveSendsTheSelectedIdsInDisplayOrder)
{
    // With 13 and 11 selected, one Send carries both joined by "," in display order, and both rows
    // and folders go while 12 stays. With nothing selected no request leaves, yet success is
    // shown. A refusal or an empty reply keeps all three rows, the empty one adding the offline
    // notice before the failure.
    const struct {
        std::vector<bool> selected;
        std::string reply;
        std::vector<std::string> calls;
        std::vector<std::string> shown;
        std::vector<std::string> rowsLeft;
    } kCases[] = {
        {{true, true, false},
         kYes,
         {"Send t&k=1 x 13\",\"11", "Folder reader/13 gone", "Folder reader/11 gone", "SyncMyBooks", "BuildShelfPages",
          "ClearSelectionMarks"},
         {kSuccess},
         {"12"}},
        {{false, false, false},
         kYes,
         {"SyncMyBooks", "BuildShelfPages", "ClearSelectionMarks"},
         {kSuccess},
         {"11", "12", "13"}},
        {{false, true, false},
         kNotFound,
         {"Send t&k=1 x 11", "SyncMyBooks", "BuildShelfPages", "ClearSelectionMarks"},
         {kFail},
         {"11", "12", "13"}},
        {{false, true, false},
         "",
         {"Send t&k=1 x 11", "SyncMyBooks", "BuildShelfPages", "ClearSelectionMarks"},
         {kOffline, kFail},
         {"11", "12", "13"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.reply);
        // Puts back rows an earlier case's successful move deleted, so each case starts with all
        // three books.
        for (const char* id : {"11", "12", "13"})
            if (!Row(id))
                AddBook(id, 0);
        Select(c.selected);
        replies = {c.reply};
        RunMove([this] { cloudArea->MoveToCloudGroupBoxBtnClick(); });
        std::vector<std::string> calls;
        // Keeps only the kinds of calls the cases list, dropping anything else the move logs.
        for (const std::string& call : log.Actions())
            if (call.rfind("Send", 0) == 0 || call.rfind("Folder", 0) == 0 || call == "SyncMyBooks" ||
                call == "BuildShelfPages" || call == "ClearSelectionMarks")
                calls.push_back(call);
        EXPECT_EQ(calls, c.calls);
        // The confirmation comes first, so each case's own messages are compared from the second
        // one on.
        EXPECT_EQ(messages.shown.front(), kConfirm);
        EXPECT_EQ(std::vector<std::string>(messages.shown.begin() + 1, messages.shown.end()), c.shown);
        std::vector<std::string> left;
        for (const char* id : {"11", "12", "13"})
            if (Row(id))
                left.push_back(id);
        EXPECT_EQ(left, c.rowsLeft);
        // Whatever the reply, the move leaves edit mode.
        EXPECT_FALSE(screen->Controller()->State().EditMode);
    }
}

TEST_F(CloudAreaTest, ANoToTheConfirmationSendsNothing)
{
    Select({true, true, true});
    // With the answer no, RunMove still needs MoveFinished within its wait, so both the selection
    // move and the single-book move must signal their end without sending.
    messages.confirm = false;
    RunMove([this] { cloudArea->MoveToCloudGroupBoxBtnClick(); });
    RunMove([this] { cloudArea->MoveBookToCloud("11"); });
    EXPECT_EQ(messages.shown, (std::vector<std::string> {kConfirm, kConfirm}));
    for (const std::string& call : log.calls)
        EXPECT_NE(call.rfind("Send", 0), 0u) << call;
    EXPECT_TRUE(Row("11"));
}

TEST_F(CloudAreaTest, TheSingleBookMoveShowsTheStoresCodeWhenRefused)
{
    const struct {
        std::string reply;
        std::vector<std::string> shown;
        bool rowLeft;
    } kCases[] = {
        {kNotFound, {"MyBooks_deleteFromMyBook_BookNotFound"}, true},
        {"", {kOffline}, true},
        {kYes, {kSuccess}, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.reply);
        messages.shown.clear();
        log.calls.clear();
        replies = {c.reply};
        RunMove([this] { cloudArea->MoveBookToCloud("12"); });
        EXPECT_EQ(std::vector<std::string>(messages.shown.begin() + 1, messages.shown.end()), c.shown);
        EXPECT_EQ(Row("12"), c.rowLeft);
        // A folder call logged with "gone" means the row was already deleted when the folder was
        // handled; the test expects it exactly when the move succeeded.
        const bool folderDeleted =
            std::find(log.calls.begin(), log.calls.end(), "Folder reader/12 gone") != log.calls.end();
        EXPECT_EQ(folderDeleted, !c.rowLeft);
    }
}

TEST_F(CloudAreaTest, MyCloudsAddressEncodesTheTokenAndTakesTheEscapedFilter)
{
    // &, = and the space become %26, %3D and %20; an empty filter adds no filter_value parameter.
    EXPECT_EQ(cloudArea->MyCloudUrl("").toString(QUrl::FullyEncoded).toStdString(),
              "https://partner.test:8443/nuvsite.php?action=ListMyDeleteBook&token=t%26k%3D1%20x");
    // The filter arrives already escaped and is passed on as it is: %25 stays %25 instead of
    // becoming %2525.
    EXPECT_EQ(
        cloudArea->MyCloudUrl("50%25%20off").toString(QUrl::FullyEncoded).toStdString(),
        "https://partner.test:8443/nuvsite.php?action=ListMyDeleteBook&token=t%26k%3D1%20x&filter_value=50%25%20off");
}

class ArchiveOfferTest : public CloudAreaTest {
protected:
    void Archive(const std::vector<std::string>& ids)
    {
        // Archived books are rows in collection 0 with is_active 0.
        for (const std::string& id : ids)
            AddBook(id, 0, 0);
    }
    std::string Field(const std::string& id, const char* column)
    {
        return database->GetBookField("reader", column, id);
    }
};

TEST_F(ArchiveOfferTest, NothingArchivedNoOfferAndOnlyOncePerSignIn)
{
    // This call finds nothing archived, yet the call after archiving still asks nothing, so the
    // empty call already used up the sign-in's offer until ResetOffer rearms it.
    cloudArea->OfferArchiveToCloud();
    Archive({"21"});
    cloudArea->OfferArchiveToCloud();
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "Offer"), 0);
    cloudArea->ResetOffer();
    choice = 2;
    cloudArea->OfferArchiveToCloud();
    cloudArea->OfferArchiveToCloud();
    // Of the two calls after the reset, only the first asks.
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "Offer"), 1);
}

TEST_F(ArchiveOfferTest, MyShelfAndANewCollectionBringTheBooksBackNotDownloaded)
{
    // Choice 2 brings the books back into collection 0 and choice 3 into the "My Old Archive"
    // collection. Either way they become active, with download_date 0 and last_open_date taken
    // from the fixture's fixed time.
    for (int c : {2, 3}) {
        SCOPED_TRACE(c);
        Archive({"21", "22"});
        cloudArea->ResetOffer();
        choice = c;
        messages.shown.clear();
        cloudArea->OfferArchiveToCloud();
        const std::string archive = database->GetCollectionId("reader", "My Old Archive");
        if (c == 3) {  // the new collection's button counts the books it received
            EXPECT_EQ(Buttons().back(), "My Old Archive  (2)");
        }
        for (const char* id : {"21", "22"}) {
            EXPECT_EQ(Field(id, "is_active"), "1");
            EXPECT_EQ(Field(id, "download_date"), "0");
            EXPECT_EQ(Field(id, "last_open_date"), "20261214010203");
            EXPECT_EQ(Field(id, "collection_id"), c == 3 ? archive : "0");
            // Deleted so the next round's Archive can insert the same ids again.
            database->DeleteBook("reader", id);
        }
        EXPECT_EQ(messages.shown,
                  (std::vector<std::string> {"Congratulation! setting up \"Move to Cloud\" feature was completed!"}));
    }
    // The new collection's menu items are usable.
    EXPECT_TRUE(Control<QMenu>(QStringLiteral("Collection2"))->isEnabled());
    // A second offer reuses the collection.
    Archive({"23"});
    cloudArea->ResetOffer();
    // The choice is still 3 from the last round, yet the button count stays at two and book 23
    // gets the existing collection's id, so the offer reuses the collection instead of making a
    // second one.
    cloudArea->OfferArchiveToCloud();
    EXPECT_EQ(Buttons().size(), 2u);
    EXPECT_EQ(Field("23", "collection_id"), database->GetCollectionId("reader", "My Old Archive"));
}

TEST_F(ArchiveOfferTest, MyCloudStopsAtTheFirstFailureOnlyWhenOffline)
{
    // Choice 1 moves every archived book to My Cloud. The first request gets an empty reply and
    // the second kYes. Online, the move goes on to 32 and deletes it after two sends; offline, it
    // stops after 31 with one send and keeps 32. Book 31 stays either way, and the same closing
    // notice is shown.
    for (bool online : {true, false}) {
        SCOPED_TRACE(online);
        Archive({"31", "32"});
        cloudArea->ResetOffer();
        choice = 1;
        state.IsOnline = online;
        replies = {"", kYes};
        messages.shown.clear();
        log.calls.clear();
        QSignalSpy finished(cloudArea.get(), &CloudArea::MoveFinished);
        cloudArea->OfferArchiveToCloud();
        // The requests go one at a time on the pool: the window goes on being drawn meanwhile.
        EXPECT_TRUE(cloudArea->MoveRunning());
        ASSERT_TRUE(finished.wait(30000));
        const auto sends = std::count_if(log.calls.begin(), log.calls.end(),
                                         [](const std::string& call) { return call.rfind("Send", 0) == 0; });
        EXPECT_EQ(sends, online ? 2 : 1);
        EXPECT_EQ(Row("31"), true);
        EXPECT_EQ(Row("32"), !online);
        EXPECT_EQ(messages.shown.back(),
                  "Something wrongs happended while processing your books.' NUV will ask you about these choices "
                  "next time when you open the application");
        // Deleted so the next round can archive the same ids.
        database->DeleteBook("reader", "31");
        database->DeleteBook("reader", "32");
    }
}

TEST(FormArchiveToCloud, ClosesOnlyThroughConfirmAndWorksWhileTheMainWindowIsDisabled)
{
    QWidget mainWindow;
    // The offer is not a child of this disabled widget; the test checks that the offer still takes
    // input.
    mainWindow.setEnabled(false);
    TFormArchiveToCloud offer;
    offer.open();
    // Beside the notice, the desktop style's information sign.
    const QImage sign = offer.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().toImage();
    EXPECT_FALSE(sign.isNull());
    // Compared pixel for pixel at 48 by 48 with the style's information icon.
    EXPECT_EQ(sign,
              offer.style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, &offer).pixmap(48, 48).toImage());
    EXPECT_EQ(offer.GetChoice(), 1);
    EXPECT_TRUE(offer.isEnabled());
    // Neither Escape nor close() hides the dialog.
    QTest::keyClick(&offer, Qt::Key_Escape);
    offer.close();
    EXPECT_TRUE(offer.isVisible());
    QTest::mouseClick(offer.findChild<QRadioButton*>(QStringLiteral("CreateNewCollectionForArchiveRdBtn")),
                      Qt::LeftButton);
    EXPECT_EQ(offer.GetChoice(), 3);
    // Picking choice 3 unchecks the radio button for choice 1.
    EXPECT_FALSE(offer.findChild<QRadioButton*>(QStringLiteral("MoveAllBooksToCloudRdBtn"))->isChecked());
    QTest::mouseClick(offer.findChild<QPushButton*>(QStringLiteral("RzBitBtn2")), Qt::LeftButton);
    EXPECT_FALSE(offer.isVisible());
    // The confirm button closes the dialog as Accepted.
    EXPECT_EQ(offer.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace quillby
