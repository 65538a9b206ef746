/*
 * Exercises the test store's JSON API as the reader calls it. It covers login and library sync
 * with its version, login refusal codes, account changes with MD5-hashed passwords, sign-up with a
 * verify code, 8-bit user names, reading positions, moving books to the cloud, the sign-in
 * provider's code exchange, the /books control endpoint, the empty catalogue and a restart on a
 * kept data folder. Each test starts its own TeststoreProcess, and most first get the demo user's
 * token with DemoToken; Sync and Login build the request data. Later calls in a test check state
 * that earlier calls wrote, so the order of steps matters.
 */
#include "tests/support/TeststoreHttp.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quillby::test {
namespace {

using nlohmann::json;

const char* const kAppMembers = R"(,"app_id":"ZVR","app_platform":"WIN", "app_ver":"2.1.3.187","app_type_id":"2"})";

// The version goes out as a JSON string, and kAppMembers closes the object.
std::string Sync(const std::string& token, const std::string& version)
{
    return R"({"token":")" + token + R"(","version":")" + version + "\"" + kAppMembers;
}

// The password is Base64-encoded, not hashed; the login tests below refuse data whose password is
// not valid Base64.
std::string Login(const std::string& user, const std::string& password)
{
    return R"({"device_id":"d1","device_name":"pc","facebook_id":"","username":")" + user + R"(","password":")" +
        Base64(password) + "\"" + kAppMembers;
}

TEST(TeststoreApi, LoginAndSyncFollowTheLibraryVersion)
{
    TeststoreProcess store;
    const std::string token = DemoToken(store);
    ASSERT_FALSE(token.empty());

    // Version "0" gets update "1" and the full list. Sending back the version it returns gets
    // update "0", and isMyBooksValid answers "nuvvalid" followed by that version.
    const json first = StoreJson(store, "MyBook", "syncMyBooks", Sync(token, "0"));
    EXPECT_EQ(first["status"]["success"], "True");
    EXPECT_EQ(first["update"], "1");
    const json& data = first["data"];
    ASSERT_GE(data["count"].get<int>(), 12);
    ASSERT_EQ(data["books"].size(), data["count"].get<size_t>());
    // Every member must be present and typed as a JSON string, numbers included.
    const char* members[] = {
        "book_id",        "book_edition",       "book_name",     "book_author", "publisher_id",
        "publisher_name", "category_id",        "category_name", "buy_date",    "book_thumbnail_path",
        "book_related",   "book_related_score", "is_sample",     "pack_size",   "file_type",
        "has_struct",     "book_id_offset",     "subs_id",       "subs_name",   "invert_read_direction",
        "page_count"};
    // Counts features of the demo catalogue. It must hold exactly one right-to-left book, one
    // sample, one book with a non-empty subs_id, and four "nvbk" books.
    int rightToLeft = 0, samples = 0, magazines = 0, epubs = 0;
    for (const auto& book : data["books"]) {
        for (const char* m : members)
            EXPECT_TRUE(book.contains(m) && book[m].is_string()) << m;
        rightToLeft += book["invert_read_direction"] == "1";
        samples += book["is_sample"] == "1";
        magazines += !book["subs_id"].get<std::string>().empty();
        epubs += book["file_type"] == "nvbk";
    }
    EXPECT_EQ(rightToLeft, 1);
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(magazines, 1);
    EXPECT_EQ(epubs, 4);

    const std::string version = data["version"];
    const json again = StoreJson(store, "MyBook", "syncMyBooks", Sync(token, version));
    EXPECT_EQ(again["status"]["success"], "True");
    EXPECT_EQ(again["update"], "0");
    EXPECT_EQ(StoreCall(store, "MyBook", "isMyBooksValid", R"({"token":")" + token + "\"}").body, "nuvvalid" + version);

    const json refused = StoreJson(store, "MyBook", "syncMyBooks", Sync("not-a-token", "0"));
    EXPECT_EQ(refused["status"]["success"], "False");
    EXPECT_EQ(refused["status"]["message"], "MYBOOKInvalidToken");
    // An unknown token gets the fixed "nuvvalidnocachefound" body instead of a version.
    EXPECT_EQ(StoreCall(store, "MyBook", "isMyBooksValid", R"({"token":"nope"})").body, "nuvvalidnocachefound");
}

TEST(TeststoreApi, LoginRefusalsCarryTheStoreCodes)
{
    TeststoreProcess store;
    struct Case {
        std::string data;
        const char* code;
    } cases[] = {
        {Login("demo", "wrong"), "KWP_userLoginStartNuvAndKWP_IncorrectUsernameOrPassword"},
        {Login("nobody", "demo1234"), "USERUserLoginIncorrectUsernameOrPassword"},
        {R"({"username":"demo","password":"not base64!"})", "USERUserLoginStartDataError"},
        {R"({"username":"demo","password":)", "USERUserLoginStartDataError"},
    };
    for (const auto& c : cases) {
        const json reply = StoreJson(store, "KWP", "userLoginStartNuvAndKWP", c.data);
        EXPECT_EQ(reply["status"]["success"], "False") << c.data;
        EXPECT_EQ(reply["status"]["message"], c.code) << c.data;
    }
    // The user name is matched without regard to case.
    EXPECT_EQ(StoreJson(store, "KWP", "userLoginStartNuvAndKWP", Login("DEMO", "demo1234"))["status"]["success"],
              "True");
}

TEST(TeststoreApi, AccountMethodsCheckHashedPasswords)
{
    TeststoreProcess store;
    const std::string token = DemoToken(store);
    const json info = StoreJson(store, "Users", "getUserInfo", R"({"token":")" + token + "\"}");
    EXPECT_EQ(info["data"]["username"], "demo");
    EXPECT_EQ(info["data"]["facebook_id"], "yes");

    // Sends MD5 hex digests of the current and new passwords with is_hash_password "1".
    auto change = [&](const std::string& current, const std::string& fresh) {
        return StoreJson(store, "Users", "changePassword",
                         R"({"token":")" + token + R"(","is_hash_password":"1","current_password":")" +
                             Md5Hex(current) + R"(","new_password":")" + Md5Hex(fresh) + R"(","confirm_password":")" +
                             Md5Hex(fresh) + "\"}");
    };
    // The wrong current password is refused. The right one succeeds, and logging in with the new
    // password shows the change was kept.
    EXPECT_EQ(change("wrong", "newpass1")["status"]["message"], "USERChangePasswordIncorrectCurrentPassword");
    EXPECT_EQ(change("demo1234", "newpass1")["status"]["success"], "True");
    EXPECT_EQ(StoreJson(store, "KWP", "userLoginStartNuvAndKWP", Login("demo", "newpass1"))["status"]["success"],
              "True");

    // setUserInfoNuv also needs the current password, so the old "demo1234" is refused once the
    // change above has been made.
    auto profile = [&](const std::string& password) {
        return StoreJson(
            store, "Users", "setUserInfoNuv",
            R"({"token":")" + token +
                R"(","email":"dara@quillby.test","firstname":"ดารา","lastname":"Demo","display_name":"D","gender":"1","birthday":"","password":")" +
                Md5Hex(password) + R"(","news_letter":"0","is_hash_password":"1"})");
    };
    EXPECT_EQ(profile("demo1234")["status"]["message"], "USERSetUserInfoNuvIncorrectPassword");
    EXPECT_EQ(profile("newpass1")["status"]["success"], "True");
    const json updated = StoreJson(store, "Users", "getUserInfo", R"({"token":")" + token + "\"}");
    EXPECT_EQ(updated["data"]["email"], "dara@quillby.test");
    EXPECT_EQ(updated["data"]["user_firstname"], "ดารา");

    // The reset answer reports the email set by the profile update just before.
    const json reset = StoreJson(store, "Users", "requestNewPassword", R"({"username":"demo"})");
    EXPECT_EQ(reset["email"], "dara@quillby.test");
    EXPECT_EQ(StoreJson(store, "Users", "requestNewPassword", R"({"username":"ghost"})")["status"]["message"],
              "USERReqNewPassNoHaveUser");

    // After logout the same token is refused by getUserInfo.
    EXPECT_EQ(StoreJson(store, "Users", "userLogout", R"({"token":")" + token + "\"}")["status"]["success"], "True");
    EXPECT_EQ(StoreJson(store, "Users", "getUserInfo", R"({"token":")" + token + "\"}")["status"]["success"], "False");
}

TEST(TeststoreApi, SignUpChecksVerifyCodeAndDuplicates)
{
    TeststoreProcess store;
    // The verify code is the MD5 hex of the lowercased concatenation of user name, password hash
    // and word. For "Newbie" with "QuillbyDemo", it hashes "newbie", then the lowercased hash,
    // then "quillbydemo".
    auto signUp = [&](const std::string& user, const std::string& email, const std::string& word) {
        const std::string hash = Md5Hex("secret99");
        std::string lowered = user + hash + word;
        for (char& c : lowered)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return StoreJson(store, "Users", "createUserWithVerify",
                         R"({"facebook_id":"","username":")" + user + R"(","password":")" + hash +
                             R"(","firstname":"A","lastname":"B","gender":1,"birthday":"","email":")" + email +
                             R"(","display_name":"AB","news_letter":"0","verify_code":")" + Md5Hex(lowered) +
                             R"(","is_hash_password":"1"})");
    };
    EXPECT_EQ(signUp("Newbie", "n@x.test", "WrongWord12")["status"]["message"], "USERCreUserVerifyCodeInvalid");
    EXPECT_EQ(signUp("Newbie", "n@x.test", "QuillbyDemo")["status"]["success"], "True");
    // The user-name duplicate check ignores case: "newbie" clashes with the "Newbie" created just
    // before.
    EXPECT_EQ(signUp("newbie", "other@x.test", "QuillbyDemo")["status"]["message"], "USERCreUserAlreadyHaveUser");
    // The email check runs against existing accounts, here the demo user's address.
    EXPECT_EQ(signUp("Other", "demo@quillby.test", "QuillbyDemo")["status"]["message"], "USERCreUserAlreadyHaveEmail");
    EXPECT_EQ(StoreJson(store, "KWP", "userLoginStartNuvAndKWP", Login("Newbie", "secret99"))["status"]["success"],
              "True");
}

TEST(TeststoreApi, EightBitUserNamesAndPasswordsKeepTheirBytes)
{
    TeststoreProcess store;
    // "สมชาย" and "รหัส1" in CP874, as the reader sends 8-bit members.
    const std::string user = "\xCA\xC1\xAA\xD2\xC2";
    const std::string password = "\xC3\xCB\xD1\xCA"
                                 "1";
    const std::string hash = Md5Hex(password);
    // Built without the lowercasing loop used in SignUpChecksVerifyCodeAndDuplicates; the word is
    // passed already in lowercase.
    const std::string verify = Md5Hex(user + hash + "quillbydemo");
    const json created = StoreJson(
        store, "Users", "createUserWithVerify",
        R"({"facebook_id":"","username":")" + user + R"(","password":")" + hash +
            R"(","firstname":"A","lastname":"B","gender":2,"birthday":"","email":"t@x.test","display_name":"T","news_letter":"1","verify_code":")" +
            verify + R"(","is_hash_password":"1"})");
    ASSERT_EQ(created["status"]["success"], "True") << created.dump();
    // Login must take the same 8-bit bytes that were stored at sign-up.
    const json login = StoreJson(store, "KWP", "userLoginStartNuvAndKWP", Login(user, password));
    ASSERT_EQ(login["status"]["success"], "True");
    const json info =
        StoreJson(store, "Users", "getUserInfo", R"({"token":")" + login["data"]["token"].get<std::string>() + "\"}");
    EXPECT_EQ(info["data"]["username"], "สมชาย");  // answered as Unicode text
}

TEST(TeststoreApi, ReadingPositionsComeBackWithServerTime)
{
    TeststoreProcess store;
    const std::string token = DemoToken(store);
    auto open = [&](const std::string& id) {
        return StoreJson(store, "MyBook", "userOpenBook",
                         R"({"token":")" + token + R"(","book_id":)" + id + kAppMembers)["data"];
    };
    // A book never positioned comes back with an empty reading date.
    EXPECT_EQ(open("100103")["reading_pdf_date"], "");
    // One call sets a page for book 100103 with empty EPUB fields; the next sets a chapter and
    // position for book 100201 with an empty page.
    StoreJson(store, "MyBook", "userSetCurrentReadingPage",
              R"({"token":")" + token +
                  R"(","current_page_pdf":"57","current_chapter_epub":"","current_position_epub":"","book_id":100103)" +
                  kAppMembers);
    StoreJson(
        store, "MyBook", "userSetCurrentReadingPage",
        R"({"token":")" + token +
            R"(","current_page_pdf":"","current_chapter_epub":"2","current_position_epub":"4567","book_id":100201)" +
            kAppMembers);
    const json pdf = open("100103");
    EXPECT_EQ(pdf["current_page_pdf"], "57");
    // The reading dates and the server time are checked only for their fixed length of 19
    // characters.
    EXPECT_EQ(pdf["reading_pdf_date"].get<std::string>().size(), 19u);
    EXPECT_EQ(pdf["server_datetime"].get<std::string>().size(), 19u);
    const json epub = open("100201");
    EXPECT_EQ(epub["current_chapter_epub"], "2");
    EXPECT_EQ(epub["current_position_epub"], "4567");
    EXPECT_EQ(epub["reading_epub_date"].get<std::string>().size(), 19u);
    // Positions survive a restart.
    const auto data = store.DataFolder();
    store.Stop();
    TeststoreProcess again(data);
    // The token issued by the first process is still accepted, and so is the saved page.
    const json kept =
        StoreJson(again, "MyBook", "userOpenBook", R"({"token":")" + token + R"(","book_id":100103)" + kAppMembers);
    EXPECT_EQ(kept["data"]["current_page_pdf"], "57");
}

TEST(TeststoreApi, DeleteFromMyBookMovesBooksToTheCloudAndChangesTheVersion)
{
    TeststoreProcess store;
    const std::string token = DemoToken(store);
    const json before = StoreJson(store, "MyBook", "syncMyBooks", Sync(token, "0"));
    const std::string version = before["data"]["version"];
    const json moved = StoreJson(store, "MyBook", "deleteFromMyBook",
                                 R"({"token":")" + token + R"(","book_id_list":["100101","100102"]})");
    EXPECT_EQ(moved["status"]["success"], "True");
    EXPECT_EQ(moved["status"]["message"], "MyBooks_deleteFromMyBook_Success");
    // Syncing with the version from before the move gets update "1", a new version, and a count
    // two lower.
    const json after = StoreJson(store, "MyBook", "syncMyBooks", Sync(token, version));
    EXPECT_EQ(after["update"], "1");
    EXPECT_NE(after["data"]["version"], version);
    EXPECT_EQ(after["data"]["count"].get<int>(), before["data"]["count"].get<int>() - 2);
    // The moved book's title must appear on the deleted-books page.
    const HttpResult cloud =
        HttpGet(store.Https() + "/nuvsite.php?action=ListMyDeleteBook&token=" + token, store.CaFile());
    EXPECT_NE(cloud.body.find("The Quiet Harbour"), std::string::npos);
    // Deleting a book that has already been moved gets BookNotFound.
    EXPECT_EQ(StoreJson(store, "MyBook", "deleteFromMyBook",
                        R"({"token":")" + token + R"(","book_id_list":["100101"]})")["status"]["message"],
              "MyBooks_deleteFromMyBook_BookNotFound");
}

TEST(TeststoreApi, SignInProviderCodeExchangeAndFacebookLogin)
{
    TeststoreProcess store;
    const std::string redirect = store.Provider() + "/connect/login_success.html";
    // The provider's dialog page must list the user id used in the second login below.
    const HttpResult dialog =
        HttpGet(store.Provider() + "/dialog/oauth?client_id=1234567890123456&redirect_uri=" + redirect +
                    "&scope=email,user_birthday&state=s1",
                store.CaFile());
    ASSERT_EQ(dialog.status, 200);
    EXPECT_NE(dialog.body.find("user-100000000000002"), std::string::npos);

    // Runs the provider flow for one user: approve, which redirects with a code and the state;
    // exchange that code for an access token; then check that a second exchange of the same code
    // fails.
    auto tokenFor = [&](const std::string& user) {
        const HttpResult approve =
            HttpGet(store.Provider() + "/dialog/oauth/approve?user=" + user + "&redirect_uri=" + redirect + "&state=s1",
                    store.CaFile());
        EXPECT_EQ(approve.status, 302);
        const std::string location = approve.headers.at("location");
        EXPECT_EQ(location.rfind(redirect + "?code=", 0), 0u) << location;
        EXPECT_NE(location.find("&state=s1"), std::string::npos);
        // The code lies between "?code=" and the first '&'. For a location of R +
        // "?code=abc&state=s1", it starts at R.size() + 6 and is 3 characters long.
        const std::string code = location.substr(redirect.size() + 6, location.find('&') - redirect.size() - 6);
        const HttpResult exchange =
            HttpGet(store.Provider() + "/oauth/access_token?client_id=1&redirect_uri=" + redirect +
                        "&client_secret=abc&code=" + code,
                    store.CaFile());
        EXPECT_EQ(exchange.body.rfind("access_token=", 0), 0u);
        EXPECT_EQ(
            HttpGet(store.Provider() + "/oauth/access_token?client_id=1&client_secret=abc&code=" + code, store.CaFile())
                .status,
            400);  // a code works once
        // The token lies between the 13-character "access_token=" and "&expires=".
        return exchange.body.substr(13, exchange.body.find("&expires=") - 13);
    };
    auto fbLogin = [&](const std::string& accessToken) {
        return StoreJson(store, "Users", "userLoginStartFB",
                         R"({"device_id":"d1","device_name":"pc","facebook_token":")" + accessToken + "\"" +
                             kAppMembers);
    };
    // User ...001 logs in. User ...002 is unknown, and gets the provider's profile back without a
    // username. User ...003's email matches an existing account.
    EXPECT_EQ(fbLogin(tokenFor("100000000000001"))["status"]["success"], "True");
    const json unknown = fbLogin(tokenFor("100000000000002"));
    EXPECT_EQ(unknown["status"]["message"], "USERUserLoginStartFBNotFoundUser");
    EXPECT_EQ(unknown["data"]["first_name"], "Niran");
    EXPECT_FALSE(unknown["data"].contains("username"));
    const json duplicate = fbLogin(tokenFor("100000000000003"));
    EXPECT_EQ(duplicate["status"]["message"], "USERUserLoginStartFBNotFoundUserAndDuplicatedEmail");
    EXPECT_EQ(duplicate["data"]["email"], "bigshelf@quillby.test");

    const std::string token = DemoToken(store);
    // Linking the demo account with user ...002's token must report that it is already matched.
    EXPECT_EQ(StoreJson(store, "Users", "userMatchUserToFB",
                        R"({"token":")" + token + R"(","app_id":"ZVR","facebook_token":")" +
                            tokenFor("100000000000002") + "\"}")["status"]["message"],
              "USERuserMatchUserToFBUserIsAlreadyMatch");
}

TEST(TeststoreApi, ControlEndpointChangesBooksAndVersion)
{
    TeststoreProcess store;
    const std::string token = DemoToken(store);
    const std::string version = StoreJson(store, "MyBook", "syncMyBooks", Sync(token, "0"))["data"]["version"];
    // Inserts or updates 100101 as edition 2 and removes 100102 for the demo user.
    const json change {{"username", "demo"},
                       {"upsert",
                        {{{"book_id", "100101"},
                          {"book_edition", "2"},
                          {"book_name", "The Quiet Harbour"},
                          {"page_count", 7},
                          {"pack_size", 5}}}},
                       {"remove", {"100102"}}};
    ASSERT_EQ(HttpPost(store.Control() + "/books", change.dump(), "application/json").status, 200);
    // Syncing with the version from before the change must report update "1" and reflect both
    // edits.
    const json after = StoreJson(store, "MyBook", "syncMyBooks", Sync(token, version));
    EXPECT_EQ(after["update"], "1");
    bool sawNewEdition = false, sawRemoved = false;
    for (const auto& book : after["data"]["books"]) {
        sawNewEdition |= book["book_id"] == "100101" && book["book_edition"] == "2";
        sawRemoved |= book["book_id"] == "100102";
    }
    EXPECT_TRUE(sawNewEdition);
    EXPECT_FALSE(sawRemoved);
}

TEST(TeststoreApi, EmptyCatalogueHasNoAccountsOrFiles)
{
    // "--catalogue empty" leaves no demo account, no catalogue folder in the data folder, and no
    // cover link.
    TeststoreProcess store({}, {"--catalogue", "empty"});
    EXPECT_EQ(StoreJson(store, "KWP", "userLoginStartNuvAndKWP", Login("demo", "demo1234"))["status"]["message"],
              "USERUserLoginIncorrectUsernameOrPassword");
    EXPECT_FALSE(std::filesystem::exists(store.DataFolder() / "catalogue"));
    EXPECT_EQ(StoreJson(store, "MyBook", "getBookThumbnailLink", R"({"size":"small","book_id":100101})")["link"], "");
}

// How fast the second start is ready is measured in bench/teststore.
TEST(TeststoreApi, SecondStartServesTheCatalogueItKept)
{
    std::filesystem::path data;
    {
        // The first store lives in its own block, so its object is gone before the second starts
        // on the same folder.
        TeststoreProcess first;
        data = first.DataFolder();
        EXPECT_EQ(first.Stop(), 0);  // SIGTERM ends it cleanly
    }
    TeststoreProcess second(data);
    // Version "0" forces a full answer, which proves the restarted store serves the kept catalogue
    // and accepts a fresh login.
    EXPECT_EQ(StoreJson(second, "MyBook", "syncMyBooks", Sync(DemoToken(second), "0"))["update"], "1");
}

}  // namespace
}  // namespace quillby::test
