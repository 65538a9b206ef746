// Move to Cloud against the local store with the real store client: what the request carries,
// what the device keeps after each kind of answer, and the window while the request runs.
#include <QApplication>
#include <QTest>
#include <nlohmann/json.hpp>

#include "app/cloud/CloudRules.h"
#include "core/ws/CurlStoreTransport.h"
#include "core/ws/StoreClient.h"
#include "tests/support/TeststoreHttp.h"
#include "tests/support/TeststoreProcess.h"
#include "tests/widget/app_collections/AreasFixture.h"

namespace quillby {
namespace {

using json = nlohmann::json;

const std::string kSuccess = "Move selected book(s) to Cloud Success !";
const std::string kFail = "Sorry, Moving selected book(s) to Cloud Fail. Please try again later.";
const std::string kOffline = "Internet connection appear to be offline.\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้";

class CloudTeststoreTest : public test::CollectionsAreaTest {
protected:
    test::TeststoreProcess store {test::MakeTempDir("cloudstore")};
    CurlStoreTransport transport {store.CaFile()};
    StoreClient client {transport, StoreEndpoints {store.ApiUrl(), store.Http() + StoreEndpoints::kApiPath},
                        "QuillbyDemo", "2.1.3.187"};
    std::vector<std::string> storeBooks;  // the demo account's books before the test

    void SetUp() override
    {
        test::CollectionsAreaTest::SetUp();
        global.CurrentUser->Token = test::DemoToken(store);
        storeSend = [this](const std::string& token, const std::string& ids, const CancelToken* cancel) {
            return client.WsDeleteFromMyBook(token, ids, cancel);
        };
        storeBooks = Account().at("books").get<std::vector<std::string>>();
        ASSERT_GE(storeBooks.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i)
            AddBook(storeBooks[i], 0);
        screen->SetUpShelf();
        test::HttpSend("DELETE", store.Control() + "/requests");
        log.calls.clear();
    }

    json Account() const { return json::parse(test::HttpGet(store.Control() + "/account?username=demo").body); }
    std::vector<std::string> Cloud() const { return Account().at("cloud").get<std::vector<std::string>>(); }
    // The store requests since the log was emptied, of one store method.
    std::vector<json> Requests(const std::string& method) const
    {
        std::vector<json> found;
        for (const json& entry : json::parse(test::HttpGet(store.Control() + "/requests").body))
            if (entry.value("store_method", "") == method)
                found.push_back(entry);
        return found;
    }
    static json Payload(const json& request)
    {
        return json::parse(request.at("parts").at(2).at("text").get<std::string>());
    }
    void AddFault(const json& fault) { test::HttpPost(store.Control() + "/faults", fault.dump(), "application/json"); }

    // Edit mode with `selected` of the shelf's books (the first five of the account, in this order).
    void SelectAndMove(const std::vector<bool>& selected)
    {
        ShowBooks({storeBooks.begin(), storeBooks.begin() + 5}, selected);
        screen->Controller()->ButtonShelfEditClick();
        messages.shown.clear();
        log.calls.clear();
        RunMove([this] { cloudArea->MoveToCloudGroupBoxBtnClick(); });
    }
    std::vector<std::string> Shown() const
    {
        return std::vector<std::string>(messages.shown.begin() + 1, messages.shown.end());
    }
    bool Logged(const std::string& call) const
    {
        return std::find(log.calls.begin(), log.calls.end(), call) != log.calls.end();
    }
};

TEST_F(CloudTeststoreTest, TheRequestListsTheSelectedBooksInDisplayOrder)
{
    const std::vector<std::string>& b = storeBooks;
    const struct {
        std::vector<bool> selected;
        std::vector<std::string> sent;  // empty: no request at all
    } kCases[] = {
        {{false, true, false, true, false}, {b[1], b[3]}},
        {{false, false, true, false, false}, {b[2]}},
        {{false, false, false, false, false}, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sent.size());
        test::HttpSend("DELETE", store.Control() + "/requests");
        SelectAndMove(c.selected);
        const std::vector<json> requests = Requests("deleteFromMyBook");
        if (c.sent.empty()) {
            EXPECT_TRUE(requests.empty());
        } else {
            ASSERT_EQ(requests.size(), 1u);
            const json payload = Payload(requests[0]);
            EXPECT_EQ(payload.at("book_id_list"), json(c.sent));
            EXPECT_EQ(payload.at("token"), global.CurrentUser->Token);
        }
        EXPECT_EQ(Shown(), std::vector<std::string> {kSuccess});
        const std::vector<std::string> cloud = Cloud();
        for (const std::string& id : c.sent) {
            EXPECT_FALSE(Row(id)) << id;
            EXPECT_NE(std::find(cloud.begin(), cloud.end(), id), cloud.end()) << id;
        }
    }
}

// The synchronisation that follows a move finds the device already without the moved books: their
// rows and folders went when the store's yes arrived, before the sync request left, even while the
// store takes its time over that request.
TEST_F(CloudTeststoreTest, TheMovedBooksAreGoneBeforeTheFollowingSynchronisation)
{
    AddFault({{"method", "syncMyBooks"}, {"kind", "delay"}, {"delay_ms", 400}});
    std::vector<std::string> atSync;
    std::string syncReply;
    onSyncMyBooks = [&] {
        for (const std::size_t i : {0u, 4u})
            atSync.push_back(storeBooks[i] + (Row(storeBooks[i]) ? " row" : " gone") +
                             (Logged("Folder reader/" + storeBooks[i] + " gone") ? " folder gone" : ""));
        syncReply = client.WsSyncMyBooks(global.CurrentUser->Token, "0");
    };
    SelectAndMove({true, false, false, false, true});

    EXPECT_EQ(atSync,
              (std::vector<std::string> {storeBooks[0] + " gone folder gone", storeBooks[4] + " gone folder gone"}));
    // The store's list that the synchronisation brings no longer has them either.
    ASSERT_FALSE(syncReply.empty());
    for (const json& book : json::parse(syncReply).at("data").at("books")) {
        EXPECT_NE(book.at("book_id"), storeBooks[0]);
        EXPECT_NE(book.at("book_id"), storeBooks[4]);
    }
    const std::vector<json> deletes = Requests("deleteFromMyBook");
    const std::vector<json> syncs = Requests("syncMyBooks");
    ASSERT_EQ(deletes.size(), 1u);
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_LT(deletes[0].at("seq").get<int>(), syncs[0].at("seq").get<int>());
    EXPECT_TRUE(Row(storeBooks[1]));
}

// Whatever keeps the store from saying yes keeps every book, row and folder on the device.
TEST_F(CloudTeststoreTest, ARefusalOrNoConnectionKeepsEverything)
{
    // A book this device lists but the store's account does not have: the store refuses the list.
    AddBook("990777", 0);
    CurlStoreTransport offlineTransport {store.CaFile()};
    // Nothing listens on port 1: the request cannot be sent at all.
    StoreClient offline {offlineTransport,
                         StoreEndpoints {"https://127.0.0.1:1" + std::string(StoreEndpoints::kApiPath),
                                         "http://127.0.0.1:1" + std::string(StoreEndpoints::kApiPath)},
                         "QuillbyDemo", "2.1.3.187"};
    const struct {
        const char* name;
        bool offline;
        std::string selectedId;
        std::vector<std::string> shownForSelection;
        std::vector<std::string> shownForOne;
    } kCases[] = {
        {"refused", false, "990777", {kFail}, {"MyBooks_deleteFromMyBook_BookNotFound"}},
        {"offline", true, storeBooks[2], {kOffline, kFail}, {kOffline}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.offline)
            storeSend = [&](const std::string& token, const std::string& ids, const CancelToken* cancel) {
                return offline.WsDeleteFromMyBook(token, ids, cancel);
            };
        ShowBooks({storeBooks[1], c.selectedId}, {true, true});
        screen->Controller()->ButtonShelfEditClick();
        messages.shown.clear();
        log.calls.clear();
        RunMove([this] { cloudArea->MoveToCloudGroupBoxBtnClick(); });
        EXPECT_EQ(Shown(), c.shownForSelection);

        messages.shown.clear();
        RunMove([&] { cloudArea->MoveBookToCloud(c.selectedId); });
        EXPECT_EQ(Shown(), c.shownForOne);

        for (const std::string& id : {storeBooks[1], c.selectedId})
            EXPECT_TRUE(Row(id)) << id;
        for (const std::string& call : log.calls)
            EXPECT_NE(call.rfind("Folder", 0), 0u) << call;
        const std::vector<std::string> cloud = Cloud();
        EXPECT_EQ(std::find(cloud.begin(), cloud.end(), storeBooks[1]), cloud.end());
        EXPECT_TRUE(screen->window()->isEnabled());
    }
}

// While the request runs the window takes no input and shows the hourglass; a close or sign-out
// that breaks the move off drops the reply, so nothing leaves the device, and gives the cursor back.
TEST_F(CloudTeststoreTest, ABrokenOffMoveLeavesTheDeviceAsItWas)
{
    AddFault({{"method", "deleteFromMyBook"}, {"kind", "stall"}, {"after_bytes", 0}, {"stall_ms", 20000}});
    ShowBooks({storeBooks[0]}, {true});
    screen->Controller()->ButtonShelfEditClick();
    messages.shown.clear();

    cloudArea->MoveToCloudGroupBoxBtnClick();
    EXPECT_TRUE(cloudArea->MoveRunning());
    EXPECT_FALSE(screen->window()->isEnabled());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Requests("deleteFromMyBook").size() == 1; }, 20000));

    work.BreakOffAll();
    EXPECT_FALSE(cloudArea->MoveRunning());
    ASSERT_TRUE(QTest::qWaitFor([this] { return work.AllFinished(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::overrideCursor() == nullptr; }, 20000));
    EXPECT_TRUE(Row(storeBooks[0]));
    EXPECT_EQ(messages.shown.size(), 1u);  // the confirmation only
    EXPECT_FALSE(Logged("SyncMyBooks"));
}

}  // namespace
}  // namespace quillby
