/*
 * Runs the library synchronisation against a test store process shared by the whole suite, over
 * the HTTPS transport the reader uses. Each test gets its own copy of the template database,
 * upgraded and opened as a LocalDatabase. It signs in through StoreClient for a token, fetches the
 * syncMyBooks reply and passes it to LibrarySync::ApplyReply. One test checks that 10,000 books
 * are stored, compares one book column by column, and checks that applying the same reply again
 * writes no row. The other injects a reply with odd book ids through the store's fault endpoint
 * and checks that the stored books stay as they were.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/sync/LibrarySync.h"
#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/ws/CurlStoreTransport.h"
#include "core/ws/StoreClient.h"
#include "core/ws/StoreReply.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TeststoreHttp.h"
#include "tests/unit/db/DbTestSupport.h"

namespace quillby {
namespace {

using json = nlohmann::json;

// The synchronisation against the local store's 10,000-book account, over HTTPS as the reader sends it.
class SyncTeststoreTest : public ::testing::Test {
protected:
    // Starts one store process, in its own temporary directory, for all tests of the suite;
    // TearDownTestSuite destroys it by resetting the pointer.
    static void SetUpTestSuite() { store = std::make_unique<test::TeststoreProcess>(test::MakeTempDir("store")); }
    static void TearDownTestSuite() { store.reset(); }

    void SetUp() override
    {
        // Clears the faults registered on the store, so a reply injected by one test, as in
        // HostileIdsFromTheStoreTouchNothing, cannot reach the next one.
        test::HttpDelete(store->Control() + "/faults");
        // Points the client at this store's HTTPS and HTTP hosts and its CA file, the same file
        // the transport member is built with.
        deployment.storeApiHost = store->HttpsHost();
        deployment.storeApiHttpHost = store->HttpHost();
        deployment.caBundle = store->CaFile();
        deployment.verifyCodeWord = "QuillbyDemo";
        // Each test works on a fresh copy of the template, upgraded with the template as reference
        // before LocalDatabase opens it.
        path_ = (test::MakeTempDir("sync") / "tomeva.dll").string();
        test::CopyTemplate(path_);
        UpgradeDatabase({path_, test::TemplateDatabasePath().string(), {}});
        database_ = std::make_unique<LocalDatabase>(path_);
    }

    // Builds a new client on every call from the current deployment settings, so the hosts set in
    // SetUp apply to it.
    StoreClient Client()
    {
        return StoreClient(transport, StoreEndpoints::FromDeployment(deployment), deployment.verifyCodeWord,
                           "2.1.3.187");
    }

    // Returns the login token, or an empty string when the reply does not parse or carries no
    // token; the tests assert that it is not empty.
    std::string SignIn(const std::string& user, const std::string& password)
    {
        const auto reply = StoreReply::Parse(Client().WsUserLoginStartNuvAndKWP("dev1", "host", "", user, password));
        return reply ? reply->Data("token").value_or("") : "";
    }

    // Opens a fresh connection on each call and returns the result as text, so counts compare as
    // strings such as "10000".
    std::string Value(const std::string& sql) { return SqliteConnection(path_).QueryValue(sql); }

    static std::unique_ptr<test::TeststoreProcess> store;
    DeploymentSettings deployment;
    // Built from the CA file of the suite's store, which SetUpTestSuite has created before any
    // fixture exists.
    CurlStoreTransport transport {store->CaFile()};
    std::string path_;
    std::unique_ptr<LocalDatabase> database_;
};

std::unique_ptr<test::TeststoreProcess> SyncTeststoreTest::store;

TEST_F(SyncTeststoreTest, TenThousandBooksArriveOnceAndAnIdenticalSyncWritesNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    // A sanitized store takes longer than the client's 30 s read limit to write 10,000 books; the
    // volume is the main build's to check, the rules are checked here on small replies.
    GTEST_SKIP() << "volume test: main build only";
#endif
    const std::string token = SignIn("bigshelf", "big12345");
    ASSERT_FALSE(token.empty());
    // The raw reply is kept, so ApplyReply receives exactly the bytes the checks below are made
    // against.
    const std::string reply = Client().WsSyncMyBooks(token, "0");
    const json parsed = json::parse(reply);
    const json& books = parsed["data"]["books"];
    ASSERT_EQ(books.size(), 10000u);

    TBookList list;
    const LibrarySync sync(*database_, "bigshelf");
    // The first apply must insert every book and store the reply's version in users.
    const SyncOutcome first = sync.ApplyReply(reply, list);
    ASSERT_EQ(first.kind, SyncOutcome::Kind::Updated);
    EXPECT_EQ(first.inserted, 10000);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM mybooks WHERE user_name = 'bigshelf'"), "10000");
    EXPECT_EQ(Value("SELECT mybooks_version FROM users"), parsed["data"]["version"].get<std::string>());

    // One book column by column against what the store sent.
    const json& sample = books[1234];
    // Gives a field of the sample in the form the database holds it: strings as they are, missing
    // or null fields as empty, and other values as their JSON text, so a number 3 becomes "3".
    const auto text = [&](const char* name) {
        const json& v = sample.contains(name) ? sample[name] : json();
        return v.is_string() ? v.get<std::string>() : v.is_null() ? std::string() : v.dump();
    };
    SqliteConnection db(path_);
    const DbRow row = db.Query("SELECT book_edition, book_name, author, publisher_id, publisher_name, category_id, "
                               "category_name, is_sample, buy_date, file_type, has_struct, subs_id, thumbnail_path "
                               "FROM mybooks WHERE book_id = ?",
                               {text("book_id")})
                          .at(0);
    // The store's field names differ from the columns (book_author to author, book_thumbnail_path
    // to thumbnail_path), and an empty file_type is expected to be stored as NUV.
    EXPECT_EQ(row,
              (DbRow {text("book_edition"), text("book_name"), text("book_author"), text("publisher_id"),
                      text("publisher_name"), text("category_id"), text("category_name"), text("is_sample"),
                      text("buy_date"), text("file_type").empty() ? "NUV" : text("file_type"), text("has_struct"),
                      text("subs_id"), text("book_thumbnail_path")}));

    // From here on the triggers record every insert or update on mybooks, so the second apply is
    // shown to write no row, not merely to leave the values equal.
    db.ExecuteScript("CREATE TABLE writes (n INTEGER);"
                     "CREATE TRIGGER w1 AFTER UPDATE ON mybooks BEGIN INSERT INTO writes VALUES (1); END;"
                     "CREATE TRIGGER w2 AFTER INSERT ON mybooks BEGIN INSERT INTO writes VALUES (1); END;");
    const SyncOutcome second = sync.ApplyReply(Client().WsSyncMyBooks(token, "0"), list);
    // An identical reply still reports Updated; only the empty writes table shows that nothing was
    // written.
    EXPECT_EQ(second.kind, SyncOutcome::Kind::Updated);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM writes"), "0");
}

TEST_F(SyncTeststoreTest, HostileIdsFromTheStoreTouchNothing)
{
    const std::string token = SignIn("demo", "demo1234");
    ASSERT_FALSE(token.empty());
    TBookList list;
    const LibrarySync sync(*database_, "demo");
    ASSERT_EQ(sync.ApplyReply(Client().WsSyncMyBooks(token, "0"), list).kind, SyncOutcome::Kind::Updated);
    // Snapshot of every stored book's id, name and edition, compared with the table after the
    // hostile reply.
    const std::string before = Value("SELECT group_concat(book_id || book_name || book_edition) FROM mybooks");
    ASSERT_FALSE(list.empty());

    json books = json::array();
    // Ids shaped as SQL, as relative paths, as a negative number and with a leading space, each
    // named hostile with edition 99.
    for (const char* id : {"1 OR 1=1", "..", "../../x", "-1", " 7"})
        books.push_back({{"book_id", id}, {"book_name", "hostile"}, {"book_edition", "99"}});
    // Otherwise a well-formed reply in the store's shape, with a success status and a count
    // matching the books, so only the ids set it apart.
    const json hostile = {{"status", {{"success", true}, {"message", "OK"}}},
                          {"data", {{"count", books.size()}, {"version", "evil"}, {"books", books}}},
                          {"update", "1"}};
    // Registers the body as a reply for the syncMyBooks method, to be served once.
    const test::HttpResult added = test::HttpPost(
        store->Control() + "/faults",
        json {{"method", "syncMyBooks"}, {"kind", "reply"}, {"body", hostile.dump()}, {"times", 1}}.dump(),
        "application/json");
    ASSERT_EQ(added.status, 200) << added.body;
    const SyncOutcome outcome = sync.ApplyReply(Client().WsSyncMyBooks(token, "0"), list);
    EXPECT_EQ(outcome.kind, SyncOutcome::Kind::Updated);
    // None of the ids may cause an insert or update, or be reported as an outdated book.
    EXPECT_EQ(outcome.inserted + outcome.updated, 0);
    EXPECT_TRUE(outcome.outdatedBooks.empty());
    EXPECT_EQ(Value("SELECT group_concat(book_id || book_name || book_edition) FROM mybooks"), before);
}

}  // namespace
}  // namespace quillby
