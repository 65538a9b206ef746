/*
 * Holds what the test store remembers (accounts, session tokens, the book catalogue, and sign-in
 * provider codes and tokens) in memory and writes it all to one JSON file. The constructor fills
 * the demo catalogue and the fixed provider users, then either loads the file or creates the
 * initial accounts and saves them. Provider sign-in runs NewProviderCode, then a one-use
 * RedeemProviderCode that yields an access token, which FindProviderToken resolves. Lookups return
 * pointers into accounts_, which AddAccount can invalidate when the vector grows. Nothing in this
 * file locks: callers take Lock() first.
 */
#include "teststore/StoreState.h"

#include "teststore/TextUtil.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;
using nlohmann::json;

namespace quillby::teststore {
namespace {

// Uses the same keys that PositionFromJson reads back.
json PositionToJson(const ReadingPosition& p)
{
    return {{"current_page_pdf", p.currentPagePdf},
            {"reading_pdf_date", p.readingPdfDate},
            {"current_chapter_epub", p.currentChapterEpub},
            {"current_position_epub", p.currentPositionEpub},
            {"reading_epub_date", p.readingEpubDate}};
}

ReadingPosition PositionFromJson(const json& j)
{
    ReadingPosition p;
    // value() turns a missing key into empty text rather than throwing, unlike the at() reads in
    // AccountFromJson.
    p.currentPagePdf = j.value("current_page_pdf", "");
    p.readingPdfDate = j.value("reading_pdf_date", "");
    p.currentChapterEpub = j.value("current_chapter_epub", "");
    p.currentPositionEpub = j.value("current_position_epub", "");
    p.readingEpubDate = j.value("reading_epub_date", "");
    return p;
}

// State.json keeps 8-bit texts (user names typed in CP874) as Base64 when they are not UTF-8.
json Bytes(const std::string& s)
{
    // nlohmann's dump throws on invalid UTF-8 by default, so 8-bit text is wrapped as {"base64":
    // ...} to keep Save from failing.
    if (IsValidUtf8(s))
        return s;
    return json {{"base64", Base64Encode(s)}};
}

// A plain JSON string is taken as is. Otherwise the base64 field is decoded, and text that does
// not decode becomes empty.
std::string FromBytes(const json& j)
{
    if (j.is_string())
        return j.get<std::string>();
    return Base64Decode(j.at("base64").get<std::string>()).value_or("");
}

// Book lists are long (10,000 ids for the scale account): kept as one comma-separated text.
std::string JoinIds(const std::vector<std::string>& ids)
{
    // Ids must not contain a comma, since SplitIds cuts at every comma.
    std::string out;
    for (const auto& id : ids) {
        if (!out.empty())
            out += ',';
        out += id;
    }
    return out;
}

// Example: "12,34" finds the comma at 2, keeps "12", restarts at 3, finds none, keeps "34" and
// stops at 6. Empty text gives an empty list, so an empty shelf round-trips, and "a,,b" keeps an
// empty middle id.
std::vector<std::string> SplitIds(const std::string& text)
{
    std::vector<std::string> ids;
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        ids.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return ids;
}

// Only the free-text fields that may hold 8-bit bytes go through Bytes; ids, hash, codes and dates
// are stored as plain strings.
json AccountToJson(const Account& a)
{
    json positions = json::object();
    for (const auto& [id, p] : a.positions)
        positions[id] = PositionToJson(p);
    return {{"user_id", a.userId},         {"username", Bytes(a.username)},   {"password_md5", a.passwordMd5},
            {"email", Bytes(a.email)},     {"firstname", Bytes(a.firstName)}, {"lastname", Bytes(a.lastName)},
            {"gender", a.gender},          {"birthday", a.birthday},          {"display_name", Bytes(a.displayName)},
            {"news_letter", a.newsLetter}, {"facebook_id", a.facebookId},     {"version", a.version},
            {"books", JoinIds(a.books)},   {"cloud", JoinIds(a.cloud)},       {"positions", positions}};
}

// Every key is read with at(), so an account entry missing any field makes Load throw.
Account AccountFromJson(const json& j)
{
    Account a;
    a.userId = j.at("user_id").get<std::string>();
    a.username = FromBytes(j.at("username"));
    a.passwordMd5 = j.at("password_md5").get<std::string>();
    a.email = FromBytes(j.at("email"));
    a.firstName = FromBytes(j.at("firstname"));
    a.lastName = FromBytes(j.at("lastname"));
    a.gender = j.at("gender").get<std::string>();
    a.birthday = j.at("birthday").get<std::string>();
    a.displayName = FromBytes(j.at("display_name"));
    a.newsLetter = j.at("news_letter").get<std::string>();
    a.facebookId = j.at("facebook_id").get<std::string>();
    a.version = j.at("version").get<long long>();
    a.books = SplitIds(j.at("books").get<std::string>());
    a.cloud = SplitIds(j.at("cloud").get<std::string>());
    for (const auto& [id, p] : j.at("positions").items())
        a.positions[id] = PositionFromJson(p);
    return a;
}

}  // namespace

StoreState::StoreState(fs::path file, bool demoCatalogue) : file_(std::move(file))
{
    // The catalogue is filled before Load, so a custom book from the file with the same id
    // replaces the demo entry.
    if (demoCatalogue) {
        for (const auto& b : DemoShelfBooks())
            books_[b.bookId] = b;
        for (const auto& b : DemoCloudBooks())
            books_[b.bookId] = b;
        scaleBooks_ = true;  // made when first asked for, so that start-up stays quick
    }
    // The provider users are fixed here and are never written to the file.
    providerUsers_ = {
        {"100000000000001", "Dara", "Demo", "Dara Demo", "demo@quillby.test", "female", "01/02/1990", "dara.demo"},
        {"100000000000002", "Niran", "Newcomer", "Niran Newcomer", "niran@quillby.test", "male", "03/04/1985", ""},
        {"100000000000003", "Mali", "Duplicate", "Mali Duplicate", "bigshelf@quillby.test", "female", "05/06/1995",
         "mali.duplicate"},
    };
    // An existing file wins: the initial accounts are made only when there is none.
    if (fs::exists(file_))
        Load();
    else {
        CreateInitial(demoCatalogue);
        Save();
    }
}

void StoreState::CreateInitial(bool demoCatalogue)
{
    // Without the demo catalogue the store starts with no accounts at all.
    if (!demoCatalogue)
        return;
    Account demo;
    demo.username = kDemoUser;
    demo.passwordMd5 = Md5Hex(kDemoPassword);
    demo.email = "demo@quillby.test";
    demo.firstName = "Dara";
    demo.lastName = "Demo";
    demo.gender = "2";
    demo.birthday = "1990-02-01 00:00:00";
    demo.displayName = "Dara";
    demo.newsLetter = "1";
    // Matches the id of the first provider user, so the demo account is already linked to that
    // sign-in.
    demo.facebookId = "100000000000001";
    for (const auto& b : DemoShelfBooks())
        demo.books.push_back(b.bookId);
    for (const auto& b : DemoCloudBooks())
        demo.cloud.push_back(b.bookId);
    // With a fresh counter the demo account gets user id 10001 and the scale account 10002.
    AddAccount(std::move(demo));

    Account scale;
    scale.username = kScaleUser;
    scale.passwordMd5 = Md5Hex(kScalePassword);
    scale.email = "bigshelf@quillby.test";
    scale.firstName = "Big";
    scale.lastName = "Shelf";
    scale.displayName = "Big Shelf";
    // These consecutive ids are not entries in books_; Book() builds each one when it is first
    // asked for.
    for (int i = 0; i < kScaleAccountBookCount; ++i)
        scale.books.push_back(std::to_string(kScaleBookFirstId + i));
    AddAccount(std::move(scale));
}

void StoreState::Load()
{
    std::ifstream in(file_, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // The whole file is read and parsed at once; malformed JSON or any missing top-level key
    // throws out of the constructor.
    const json j = json::parse(buffer.str());
    // Restoring the counter keeps new accounts from reusing ids that the file already holds.
    nextUserId_ = j.at("next_user_id").get<long long>();
    for (const auto& a : j.at("accounts"))
        accounts_.push_back(AccountFromJson(a));
    tokens_ = j.at("tokens").get<std::map<std::string, std::string>>();
    providerCodes_ = j.at("provider_codes").get<std::map<std::string, std::string>>();
    providerTokens_ = j.at("provider_tokens").get<std::map<std::string, std::string>>();
    for (const auto& b : j.at("custom_books")) {
        BookInfo book = BookInfo::FromJson(b);
        customBooks_[book.bookId] = book;
        books_[book.bookId] = book;
    }
}

// Writes the whole state on every call.
void StoreState::Save()
{
    json accounts = json::array();
    for (const auto& a : accounts_)
        accounts.push_back(AccountToJson(a));
    json custom = json::array();
    for (const auto& [id, b] : customBooks_)
        custom.push_back(b.ToJson());
    const json tokens = tokens_;
    const json j {{"next_user_id", nextUserId_},
                  {"accounts", accounts},
                  {"tokens", tokens},
                  {"provider_codes", providerCodes_},
                  {"provider_tokens", providerTokens_},
                  {"custom_books", custom}};
    // Writing to a side file and then renaming it means a failed write leaves the previous
    // state.json in place.
    const fs::path temp = file_.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << j.dump();
        // The check comes after dump, so any stream failure throws before the rename.
        if (!out)
            throw std::runtime_error("cannot write " + temp.string());
    }
    fs::rename(temp, file_);
}

// Linear, case-insensitive scan; if two names differ only in case, the earlier account wins.
Account* StoreState::FindUser(const std::string& username)
{
    const std::string wanted = ToLower(username);
    for (auto& a : accounts_)
        if (ToLower(a.username) == wanted)
            return &a;
    return nullptr;
}

// Resolves token to user id to account; a token whose user id matches no account yields nullptr.
Account* StoreState::FindToken(const std::string& token)
{
    auto it = tokens_.find(token);
    if (it == tokens_.end())
        return nullptr;
    for (auto& a : accounts_)
        if (a.userId == it->second)
            return &a;
    return nullptr;
}

Account* StoreState::FindEmail(const std::string& email)
{
    // Without this check an empty email would match any account whose email is empty.
    if (email.empty())
        return nullptr;
    const std::string wanted = ToLower(email);
    for (auto& a : accounts_)
        if (ToLower(a.email) == wanted)
            return &a;
    return nullptr;
}

Account* StoreState::FindFacebook(const std::string& facebookId)
{
    // The scale account has an empty facebookId, so empty input would otherwise match it.
    if (facebookId.empty())
        return nullptr;
    for (auto& a : accounts_)
        if (a.facebookId == facebookId)
            return &a;
    return nullptr;
}

std::string StoreState::NewToken(const Account& account)
{
    // Each call adds a new token; earlier tokens of the same account stay valid until DropToken
    // removes them.
    std::string token = RandomHex(20);
    tokens_[token] = account.userId;
    return token;
}

void StoreState::DropToken(const std::string& token)
{
    // Erasing an unknown token does nothing.
    tokens_.erase(token);
}

Account& StoreState::AddAccount(Account account)
{
    // Any userId already set on the passed account is overwritten.
    account.userId = std::to_string(nextUserId_++);
    accounts_.push_back(std::move(account));
    return accounts_.back();
}

// Only changes memory; the caller must still call Save.
void StoreState::BumpVersion(Account& account)
{
    ++account.version;
}

// Const but able to insert, since books_ is mutable; it relies on the caller holding the lock like
// every other member.
const BookInfo* StoreState::Book(const std::string& bookId) const
{
    auto it = books_.find(bookId);
    if (it != books_.end())
        return &it->second;
    // Only a six-digit id can be a scale book; stoi below is then bounded.
    if (!scaleBooks_ || bookId.size() != 6 || !IsDigits(bookId))
        return nullptr;
    // The id's offset from kScaleBookFirstId is the book's index: kScaleBookFirstId + 3 gives
    // index 3, while ids below the first or past the count give nullptr.
    const int index = std::stoi(bookId) - kScaleBookFirstId;
    if (index < 0 || index >= kScaleAccountBookCount)
        return nullptr;
    // std::map nodes do not move on later inserts, so the returned pointer stays valid.
    return &books_.emplace(bookId, ScaleAccountBook(index)).first->second;
}

// Kept in both maps so that the book is served now and also written by Save.
void StoreState::UpsertBook(const BookInfo& book)
{
    books_[book.bookId] = book;
    customBooks_[book.bookId] = book;
}

const ProviderUser* StoreState::FindProviderUser(const std::string& id) const
{
    for (const auto& u : providerUsers_)
        if (u.id == id)
            return &u;
    return nullptr;
}

std::string StoreState::NewProviderCode(const std::string& providerUserId)
{
    // The provider user id is stored without checking that such a user exists.
    std::string code = "AQ" + RandomHex(24);
    providerCodes_[code] = providerUserId;
    return code;
}

// A code is used once: it is erased on redemption, so a second call returns nullopt.
std::optional<std::string> StoreState::RedeemProviderCode(const std::string& code)
{
    auto it = providerCodes_.find(code);
    if (it == providerCodes_.end())
        return std::nullopt;
    std::string token = "EAAB" + RandomHex(32);
    providerTokens_[token] = it->second;
    providerCodes_.erase(it);
    return token;
}

const ProviderUser* StoreState::FindProviderToken(const std::string& accessToken) const
{
    auto it = providerTokens_.find(accessToken);
    // nullptr when the token is unknown or its id names no provider user.
    return it == providerTokens_.end() ? nullptr : FindProviderUser(it->second);
}

}  // namespace quillby::teststore
