#pragma once

// The requests every store method sends for fixed arguments: api, method, endpoint, redirect
// rule, time-outs and the exact bytes of "data". Shared by the tests with a recording transport
// and the tests against the local store.
#include "core/ws/StoreClient.h"

#include <functional>
#include <string>
#include <vector>

namespace quillby::golden {

inline const std::string kHttps = "https://store.test/private/nuv/api/released/index.php";
inline const std::string kHttp = "http://plain.test/private/nuv/api/released/index.php";
inline const std::string kApp = R"("app_id":"ZVR","app_platform":"WIN", "app_ver":"2.1.3.187","app_type_id":"2")";
// "สมชาย" as UTF-8 and as CP874
inline const std::string kThaiUtf8 = "\xe0\xb8\xaa\xe0\xb8\xa1\xe0\xb8\x8a\xe0\xb8\xb2\xe0\xb8\xa2";
inline const std::string kThaiCp874 = "\xca\xc1\xaa\xd2\xc2";
inline const std::string kMd5Pass = "1a1dc91c907325c69271ddf0c944bc72";  // "pass"
inline const std::string kMd5NewPass = "e6053eb8d35e02ae40beeeacef203c1a";  // "newpass"

struct Golden {
    const char* name;
    std::function<void(StoreClient&)> call;
    std::string api;
    std::string method;
    std::string data;
    bool follows;
    std::string url = kHttps;
    int connectMs = 5000;
    int readMs = 30000;
};

inline std::vector<Golden> Requests()
{
    return {
        {"createUserWithVerify",
         [](StoreClient& c) {
             c.WsCreateUserWithVerify("alice", "pass", kThaiUtf8, "Doe", "1", "1990-01-02", "a@x.th", "1", "Al");
         },
         "Users", "createUserWithVerify",
         R"({"facebook_id":"","username":"alice","password":")" + kMd5Pass + R"(","firstname":")" + kThaiUtf8 +
             R"(","lastname":"Doe","gender":1,"birthday":"1990-01-02","email":"a@x.th","display_name":"Al",)"
             R"("news_letter":"1","verify_code":"e2c9d60e770329c63bfed2e6697d72d8","is_hash_password":"1"})",
         false},
        {"createUserFBWithVerify",
         [](StoreClient& c) {
             c.WsCreateUserFBWithVerify("fb1", "alice", "A", kThaiUtf8, "2", "", "a@x.th", "0", "AB");
         },
         "Users", "createUserFBWithVerify",
         R"({"facebook_id":"fb1","username":"alice","firstname":"A","lastname":")" + kThaiUtf8 +
             R"(","gender":2,"birthday":"","email":"a@x.th","display_name":"AB","news_letter":"0"})",
         false},
        {"userLoginStartNuvAndKWP",
         [](StoreClient& c) { c.WsUserLoginStartNuvAndKWP("dev1", "host-1", "", "alice", "pass"); }, "KWP",
         "userLoginStartNuvAndKWP",
         R"({"device_id":"dev1","device_name":"host-1","facebook_id":"","username":"alice","password":"cGFzcw==",)" +
             kApp + "}",
         true},
        {"userLoginStartFB", [](StoreClient& c) { c.WsUserLoginStartFB("dev1", kThaiUtf8, "fbtok"); }, "Users",
         "userLoginStartFB",
         R"({"device_id":"dev1","device_name":")" + kThaiUtf8 + R"(","facebook_token":"fbtok",)" + kApp + "}", true},
        {"getUserInfo", [](StoreClient& c) { c.WsGetUserInfo("tok"); }, "Users", "getUserInfo", R"({"token":"tok"})",
         true},
        {"setUserInfoNuv",
         [](StoreClient& c) {
             c.WsSetUserInfoNuv("tok", "a@x.th", "Al", kThaiUtf8, "Doe", "1", "1990-01-02", "pass", "1");
         },
         "Users", "setUserInfoNuv",
         R"({"token":"tok","email":"a@x.th","firstname":")" + kThaiUtf8 +
             R"(","lastname":"Doe","display_name":"Al","gender":"1","birthday":"1990-01-02","password":")" + kMd5Pass +
             R"(","news_letter":"1","is_hash_password":"1"})",
         false},
        {"changePassword", [](StoreClient& c) { c.WsChangePassword("tok", "pass", "newpass"); }, "Users",
         "changePassword",
         R"({"token":"tok","is_hash_password":"1","current_password":")" + kMd5Pass + R"(","new_password":")" +
             kMd5NewPass + R"(","confirm_password":")" + kMd5NewPass + R"("})",
         false},
        {"requestNewPassword", [](StoreClient& c) { c.WsRequestNewPassword(kThaiUtf8); }, "Users", "requestNewPassword",
         R"({"username":")" + kThaiCp874 + R"("})", true},
        {"userLogout", [](StoreClient& c) { c.WsUserLogout("tok"); }, "Users", "userLogout", R"({"token":"tok"})",
         true},
        {"userMatchUserToFB", [](StoreClient& c) { c.WsUserMatchUserToFB("tok", "ZVR", "fbtok"); }, "Users",
         "userMatchUserToFB", R"({"token":"tok","app_id":"ZVR","facebook_token":"fbtok"})", true},
        {"syncMyBooks", [](StoreClient& c) { c.WsSyncMyBooks("tok", "17"); }, "MyBook", "syncMyBooks",
         R"({"token":"tok","version":"17",)" + kApp + "}", true},
        {"isMyBooksValid", [](StoreClient& c) { c.WsIsMyBooksValid("tok"); }, "MyBook", "isMyBooksValid",
         R"({"token":"tok"})", true},
        {"getBookThumbnailLink", [](StoreClient& c) { c.WsGetBookThumbnailLink("small", "42"); }, "MyBook",
         "getBookThumbnailLink", R"({"size":"small","book_id":42})", true, kHttp},
        {"bookDownloadStartNuv", [](StoreClient& c) { c.WsBookDownloadStartNuv("tok", "42"); }, "MyBook",
         "bookDownloadStartNuv", R"({"token":"tok","book_id":42,)" + kApp + "}", false},
        {"userOpenBook", [](StoreClient& c) { c.WsUserOpenBook("tok", "42"); }, "MyBook", "userOpenBook",
         R"({"token":"tok","book_id":42,)" + kApp + "}", false, kHttps, 2000, 5000},
        {"userSetCurrentReadingPage pdf", [](StoreClient& c) { c.WsSetReadingPagePdf("tok", "12", "42"); }, "MyBook",
         "userSetCurrentReadingPage",
         R"({"token":"tok","current_page_pdf":"12","current_chapter_epub":"","current_position_epub":"","book_id":42,)" +
             kApp + "}",
         false},
        {"userSetCurrentReadingPage epub", [](StoreClient& c) { c.WsSetReadingPageEpub("tok", "3150", "4", "42"); },
         "MyBook", "userSetCurrentReadingPage",
         R"({"token":"tok","current_page_pdf":"","current_chapter_epub":"4","current_position_epub":"3150","book_id":42,)" +
             kApp + "}",
         false},
        {"deleteFromMyBook", [](StoreClient& c) { c.WsDeleteFromMyBook("tok", R"(7","8)"); }, "MyBook",
         "deleteFromMyBook", R"({"token":"tok","book_id_list":["7","8"]})", true},
    };
}

}  // namespace quillby::golden
