#pragma once

#include "teststore/Catalogue.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillby::teststore {

struct ReadingPosition {
    std::string currentPagePdf;
    std::string readingPdfDate;
    std::string currentChapterEpub;
    std::string currentPositionEpub;
    std::string readingEpubDate;
};

struct Account {
    std::string userId;
    std::string username;
    std::string passwordMd5;  // lower-case MD5 of the password's 8-bit bytes
    std::string email;
    std::string firstName;
    std::string lastName;
    std::string gender = "0";
    std::string birthday;
    std::string displayName;
    std::string newsLetter = "0";
    std::string facebookId;
    long long version = 1;  // the library version; changes with every change of the books
    std::vector<std::string> books;  // on the shelf, in reply order
    std::vector<std::string> cloud;  // moved to My Cloud
    std::map<std::string, ReadingPosition> positions;

    std::string VersionText() const { return std::to_string(version); }
};

// A user of the sign-in provider.
struct ProviderUser {
    std::string id;
    std::string firstName;
    std::string lastName;
    std::string name;
    std::string email;
    std::string gender;
    std::string birthday;
    std::string username;  // empty: the profile has no "username"
};

// Everything the store remembers, persisted as <data>/state.json after every change. All access
// goes through Lock(); the returned guard keeps the state locked.
class StoreState {
public:
    StoreState(std::filesystem::path file, bool demoCatalogue);

    std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }
    void Save();  // the caller holds the lock

    Account* FindUser(const std::string& username);  // case-insensitive
    Account* FindToken(const std::string& token);
    Account* FindEmail(const std::string& email);
    Account* FindFacebook(const std::string& facebookId);
    std::string NewToken(const Account& account);
    void DropToken(const std::string& token);
    Account& AddAccount(Account account);
    void BumpVersion(Account& account);

    const BookInfo* Book(const std::string& bookId) const;
    void UpsertBook(const BookInfo& book);  // a book defined or changed through the control endpoint

    // Sign-in provider.
    const ProviderUser* FindProviderUser(const std::string& id) const;
    const std::vector<ProviderUser>& ProviderUsers() const { return providerUsers_; }
    std::string NewProviderCode(const std::string& providerUserId);
    std::optional<std::string> RedeemProviderCode(const std::string& code);  // the access token
    const ProviderUser* FindProviderToken(const std::string& accessToken) const;

    std::vector<Account>& Accounts() { return accounts_; }

private:
    void Load();
    void CreateInitial(bool demoCatalogue);

    std::filesystem::path file_;
    std::mutex mutex_;
    std::vector<Account> accounts_;
    std::map<std::string, std::string> tokens_;  // token -> user id
    mutable std::map<std::string, BookInfo> books_;  // every book the store knows (scale books lazily)
    bool scaleBooks_ = false;
    std::map<std::string, BookInfo> customBooks_;  // the part of books_ that state.json keeps
    std::vector<ProviderUser> providerUsers_;
    std::map<std::string, std::string> providerCodes_;  // code -> provider user id
    std::map<std::string, std::string> providerTokens_;  // access token -> provider user id
    long long nextUserId_ = 10001;
};

// The demo sign-in: printed in the "ready" line and documented in README.md.
inline constexpr const char* kDemoUser = "demo";
inline constexpr const char* kDemoPassword = "demo1234";
inline constexpr const char* kScaleUser = "bigshelf";
inline constexpr const char* kScalePassword = "big12345";

}  // namespace quillby::teststore
