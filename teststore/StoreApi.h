/*
 * Answers the store's API endpoint: Handle takes the api, method and data texts of one request
 * frame and returns an HttpReply. Each private member takes a parsed JSON data object and builds
 * its part of a reply. The object keeps references to the shared StoreState and StoreUrls, so both
 * must outlive it.
 */
#pragma once

#include "teststore/HttpReply.h"
#include "teststore/StoreState.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace quillby::teststore {

// The store endpoint /private/nuv/api/released/index.php: one request frame in ("api", "method",
// "data"), one reply frame out.
class StoreApi {
public:
    // The verify word is held in its own string member, while state and urls are only referenced.
    StoreApi(StoreState& state, const StoreUrls& urls, std::string verifyWord);

    HttpReply Handle(const std::string& api, const std::string& method, const std::string& data);

private:
    using Json = nlohmann::ordered_json;

    // Replies are ordered_json, so their keys come out in the order the code inserts them.
    Json CreateUser(const nlohmann::json& d);
    Json CreateUserFacebook(const nlohmann::json& d);
    Json AddAccountWithProfile(Account a, const nlohmann::json& d);
    Json LoginWithPassword(const nlohmann::json& d);
    Json LoginWithFacebook(const nlohmann::json& d);
    Json GetUserInfo(const nlohmann::json& d);
    Json SetUserInfo(const nlohmann::json& d);
    Json ChangePassword(const nlohmann::json& d);
    Json RequestNewPassword(const nlohmann::json& d);
    Json Logout(const nlohmann::json& d);
    Json MatchFacebook(const nlohmann::json& d);
    Json SyncMyBooks(const nlohmann::json& d);
    std::string IsMyBooksValid(const nlohmann::json& d);
    Json ThumbnailLink(const nlohmann::json& d);
    Json DownloadStart(const nlohmann::json& d);
    Json OpenBook(const nlohmann::json& d);
    Json SetReadingPage(const nlohmann::json& d);
    Json DeleteFromMyBook(const nlohmann::json& d);

    StoreState& state_;
    const StoreUrls& urls_;
    std::string verifyWord_;
};

// A book as the syncMyBooks reply lists it.
nlohmann::ordered_json SyncBookJson(const BookInfo& book);

}  // namespace quillby::teststore
