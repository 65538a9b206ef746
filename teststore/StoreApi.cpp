/*
 * Answers the store's JSON calls: Handle parses the request payload, picks a handler by api and
 * method name, and returns its answer as the reply body. Every handler runs while Handle holds the
 * lock from state_.Lock(), reads and changes accounts, tokens and books in StoreState, and calls
 * Save after each change it keeps. Answers are ordered JSON whose "status" member carries the
 * strings "True" or "False" and a message code, with data added beside it; SyncBookJson gives the
 * book shape used by syncing. Book and cover addresses are built from the store URLs given at
 * construction.
 */
#include "teststore/StoreApi.h"

#include "teststore/TextUtil.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using nlohmann::json;

namespace quillby::teststore {
namespace {

using Json = nlohmann::ordered_json;

Json Status(bool success, const std::string& message)
{
    // ordered_json keeps members in insertion order, so "status" stays ahead of the members
    // handlers add later.
    return Json {{"status", {{"success", success ? "True" : "False"}, {"message", message}}}};
}

// The stored password digest compared with a request member: lower-case MD5 when
// is_hash_password is "1", the plain password otherwise.
bool PasswordMatches(const Account& account, const std::string& sent, const std::string& isHash)
{
    // Accounts without a stored digest, such as ones made by the Facebook sign-up, never match.
    const std::string digest = isHash == "1" ? ToLower(sent) : Md5Hex(sent);
    return !account.passwordMd5.empty() && digest == account.passwordMd5;
}

std::string AsciiLower(const std::string& s)
{
    return ToLower(s);
}

bool Contains(const std::vector<std::string>& list, const std::string& id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

Json SyncBookJson(const BookInfo& b)
{
    // Numbers the answer sends as text, such as pack size and page count, are turned into strings
    // here; the thumbnail path is left empty for SyncMyBooks to fill.
    return Json {{"book_id", b.bookId},
                 {"book_edition", b.edition},
                 {"book_name", b.name},
                 {"book_author", b.author},
                 {"publisher_id", b.publisherId},
                 {"publisher_name", b.publisherName},
                 {"category_id", b.categoryId},
                 {"category_name", b.categoryName},
                 {"buy_date", b.buyDate},
                 {"book_thumbnail_path", ""},
                 {"book_related", b.related},
                 {"book_related_score", b.relatedScore},
                 {"is_sample", b.isSample},
                 {"pack_size", std::to_string(b.packSize)},
                 {"file_type", b.fileType},
                 {"has_struct", b.hasStruct},
                 {"book_id_offset", b.bookIdOffset},
                 {"subs_id", b.subsId},
                 {"subs_name", b.subsName},
                 {"invert_read_direction", b.invertReadDirection},
                 {"page_count", std::to_string(b.pageCount)}};
}

StoreApi::StoreApi(StoreState& state, const StoreUrls& urls, std::string verifyWord)
    : state_(state), urls_(urls), verifyWord_(std::move(verifyWord))
{ }

// Payload errors do not throw out of here: a failed parse or a payload that is not an object ends
// as an error answer, whose code depends on which api and method were asked.
HttpReply StoreApi::Handle(const std::string& api, const std::string& method, const std::string& data)
{
    HttpReply reply;
    json payload;
    bool parsed = true;
    try {
        payload = ParsePayload(data);
        if (!payload.is_object())
            parsed = false;
    } catch (const json::exception&) {
        parsed = false;
    }

    // The lock is taken before any handler runs and held until Handle returns, so a handler never
    // sees the state change under it.
    auto lock = state_.Lock();
    Json answer;
    // This call answers plain text instead of JSON and is served even when the payload did not
    // parse, then seen as having no token.
    if (api == "MyBook" && method == "isMyBooksValid") {
        reply.body = IsMyBooksValid(parsed ? payload : json::object());
        return reply;
    }
    if (!parsed) {
        if (api == "MyBook")
            answer = Status(false, "MYBOOKInvalidToken");
        else if (method == "userLoginStartNuvAndKWP" || method == "userLoginStartFB")
            answer = Status(false, "USERUserLoginStartDataError");
        else
            answer = Status(false, "USERDataError");
    } else if (api == "Users" && method == "createUserWithVerify")
        answer = CreateUser(payload);
    else if (api == "Users" && method == "createUserFBWithVerify")
        answer = CreateUserFacebook(payload);
    else if (api == "KWP" && method == "userLoginStartNuvAndKWP")
        answer = LoginWithPassword(payload);
    else if (api == "Users" && method == "userLoginStartFB")
        answer = LoginWithFacebook(payload);
    else if (api == "Users" && method == "getUserInfo")
        answer = GetUserInfo(payload);
    else if (api == "Users" && method == "setUserInfoNuv")
        answer = SetUserInfo(payload);
    else if (api == "Users" && method == "changePassword")
        answer = ChangePassword(payload);
    else if (api == "Users" && method == "requestNewPassword")
        answer = RequestNewPassword(payload);
    else if (api == "Users" && method == "userLogout")
        answer = Logout(payload);
    else if (api == "Users" && method == "userMatchUserToFB")
        answer = MatchFacebook(payload);
    else if (api == "MyBook" && method == "syncMyBooks")
        answer = SyncMyBooks(payload);
    else if (api == "MyBook" && method == "getBookThumbnailLink")
        answer = ThumbnailLink(payload);
    else if (api == "MyBook" && method == "bookDownloadStartNuv")
        answer = DownloadStart(payload);
    else if (api == "MyBook" && method == "userOpenBook")
        answer = OpenBook(payload);
    else if (api == "MyBook" && method == "userSetCurrentReadingPage")
        answer = SetReadingPage(payload);
    else if (api == "MyBook" && method == "deleteFromMyBook")
        answer = DeleteFromMyBook(payload);
    else
        answer = Status(false, "APIMethodNotFound");
    // StoreJson (TextUtil) turns the answer into the reply text; the reply keeps its default
    // status 200 even for error answers.
    reply.body = StoreJson(answer);
    return reply;
}

// Checks run in order (all three members present, verify code, free username, free email), and the
// first failure decides the message.
StoreApi::Json StoreApi::CreateUser(const json& d)
{
    const std::string username = JsonText(d, "username");
    const std::string password = JsonText(d, "password");
    const std::string email = JsonText(d, "email");
    if (username.empty() || password.empty() || email.empty())
        return Status(false, "USERCreUserDataError");
    // For username "Ann", password "pw" and verify word "QuillbyDemo", the expected code is the
    // MD5 hex of "annpwquillbydemo".
    const std::string expected = Md5Hex(AsciiLower(username + password + verifyWord_));
    if (JsonText(d, "verify_code") != expected)
        return Status(false, "USERCreUserVerifyCodeInvalid");
    if (state_.FindUser(username))
        return Status(false, "USERCreUserAlreadyHaveUser");
    if (state_.FindEmail(email))
        return Status(false, "USERCreUserAlreadyHaveEmail");
    Account a;
    a.username = username;
    // With is_hash_password "1" the client has sent the digest itself, which is stored
    // lower-cased.
    a.passwordMd5 = JsonText(d, "is_hash_password") == "1" ? ToLower(password) : Md5Hex(password);
    a.email = email;
    return AddAccountWithProfile(std::move(a), d);
}

// Both sign-up methods carry the same profile members and answer alike.
StoreApi::Json StoreApi::AddAccountWithProfile(Account a, const json& d)
{
    a.firstName = JsonText(d, "firstname");
    a.lastName = JsonText(d, "lastname");
    a.gender = JsonText(d, "gender");
    a.birthday = JsonText(d, "birthday");
    a.displayName = JsonText(d, "display_name");
    a.newsLetter = JsonText(d, "news_letter");
    // The user_id in the answer is read from the account as AddAccount returns it.
    Account& added = state_.AddAccount(std::move(a));
    state_.Save();
    Json answer = Status(true, "USERCreUserSuccess");
    answer["data"] = {{"user_id", added.userId}};
    return answer;
}

// No password is set for these accounts, so password login and the password checks of the other
// calls fail for them until ChangePassword can no longer pass either.
StoreApi::Json StoreApi::CreateUserFacebook(const json& d)
{
    const std::string facebookId = JsonText(d, "facebook_id");
    const std::string username = JsonText(d, "username");
    const std::string email = JsonText(d, "email");
    if (facebookId.empty() || username.empty())
        return Status(false, "USERCreUserDataError");
    if (state_.FindUser(username))
        return Status(false, "USERCreUserAlreadyHaveUser");
    if (state_.FindEmail(email))
        return Status(false, "USERCreUserAlreadyHaveEmail");
    if (state_.FindFacebook(facebookId))
        return Status(false, "USERCreUserAlreadyHaveFacebookId");
    Account a;
    a.username = username;
    a.email = email;
    a.facebookId = facebookId;
    return AddAccountWithProfile(std::move(a), d);
}

StoreApi::Json StoreApi::LoginWithPassword(const json& d)
{
    const std::string username = JsonText(d, "username");
    // The password comes Base64 encoded and is always hashed here; is_hash_password plays no part
    // in this call.
    const auto password = Base64Decode(JsonText(d, "password"));
    if (username.empty() || !password)
        return Status(false, "USERUserLoginStartDataError");
    Account* account = state_.FindUser(username);
    // An unknown user and a wrong password answer with different message codes.
    if (!account)
        return Status(false, "USERUserLoginIncorrectUsernameOrPassword");
    if (account->passwordMd5.empty() || Md5Hex(*password) != account->passwordMd5)
        return Status(false, "KWP_userLoginStartNuvAndKWP_IncorrectUsernameOrPassword");
    const std::string token = state_.NewToken(*account);
    state_.Save();
    Json answer = Status(true, "USERUserLoginStartSuccess");
    answer["data"] = {{"token", token}, {"user_id", account->userId}, {"username", ToUtf8(account->username)}};
    return answer;
}

// The facebook_token is looked up among the sign-in provider's tokens; a known provider user then
// signs in, is refused for an email already in use, or gets its profile back so the client can
// sign up.
StoreApi::Json StoreApi::LoginWithFacebook(const json& d)
{
    const ProviderUser* user = state_.FindProviderToken(JsonText(d, "facebook_token"));
    if (!user)
        return Status(false, "USERUserLoginStartDataError");
    if (Account* account = state_.FindFacebook(user->id)) {
        const std::string token = state_.NewToken(*account);
        state_.Save();
        Json answer = Status(true, "USERUserLoginStartSuccess");
        answer["data"] = {{"token", token}, {"user_id", account->userId}, {"username", ToUtf8(account->username)}};
        return answer;
    }
    if (state_.FindEmail(user->email)) {
        Json answer = Status(false, "USERUserLoginStartFBNotFoundUserAndDuplicatedEmail");
        answer["data"] = {{"email", user->email}};
        return answer;
    }
    Json answer = Status(false, "USERUserLoginStartFBNotFoundUser");
    Json profile {{"id", user->id},
                  {"name", user->name},
                  {"first_name", user->firstName},
                  {"last_name", user->lastName},
                  {"gender", user->gender},
                  {"birthday", user->birthday},
                  {"email", user->email}};
    // The username member is present only when the provider user has one.
    if (!user->username.empty())
        profile["username"] = user->username;
    answer["data"] = profile;
    return answer;
}

StoreApi::Json StoreApi::GetUserInfo(const json& d)
{
    const Account* a = state_.FindToken(JsonText(d, "token"));
    if (!a)
        return Status(false, "USERGetUserInfoInvalidToken");
    Json answer = Status(true, "USERGetUserInfoSuccess");
    answer["data"] = {{"user_id", a->userId},
                      {"username", ToUtf8(a->username)},
                      {"user_firstname", ToUtf8(a->firstName)},
                      {"user_lastname", ToUtf8(a->lastName)},
                      {"user_gender", a->gender},
                      {"user_birthday", a->birthday},
                      {"display_name", ToUtf8(a->displayName)},
                      {"email", ToUtf8(a->email)},
                      {"facebook_id", a->facebookId.empty() ? "no" : "yes"},
                      {"news_letter", a->newsLetter}};
    return answer;
}

StoreApi::Json StoreApi::SetUserInfo(const json& d)
{
    Account* a = state_.FindToken(JsonText(d, "token"));
    if (!a)
        return Status(false, "USERSetUserInfoNuvInvalidToken");
    // Changing the profile needs the current password, checked by PasswordMatches.
    if (!PasswordMatches(*a, JsonText(d, "password"), JsonText(d, "is_hash_password")))
        return Status(false, "USERSetUserInfoNuvIncorrectPassword");
    const std::string email = JsonText(d, "email");
    // An email already held by this same account is allowed, so saving an unchanged profile
    // succeeds.
    if (Account* other = state_.FindEmail(email); other && other != a)
        return Status(false, "USERSetUserInfoNuvAlreadyHaveEmail");
    // Every profile member is replaced by what the request carries, not merged with the stored
    // one.
    a->email = email;
    a->firstName = JsonText(d, "firstname");
    a->lastName = JsonText(d, "lastname");
    a->displayName = JsonText(d, "display_name");
    a->gender = JsonText(d, "gender");
    a->birthday = JsonText(d, "birthday");
    a->newsLetter = JsonText(d, "news_letter");
    state_.Save();
    return Status(true, "USERSetUserInfoNuvSuccess");
}

StoreApi::Json StoreApi::ChangePassword(const json& d)
{
    Account* a = state_.FindToken(JsonText(d, "token"));
    if (!a)
        return Status(false, "USERChangePasswordInvalidToken");
    const std::string isHash = JsonText(d, "is_hash_password");
    // The same is_hash_password flag governs both the current and the new password.
    if (!PasswordMatches(*a, JsonText(d, "current_password"), isHash))
        return Status(false, "USERChangePasswordIncorrectCurrentPassword");
    const std::string fresh = JsonText(d, "new_password");
    // An empty new password is refused with the same code as a mismatch.
    if (fresh.empty() || fresh != JsonText(d, "confirm_password"))
        return Status(false, "USERChangePasswordConfirmNotMatch");
    a->passwordMd5 = isHash == "1" ? ToLower(fresh) : Md5Hex(fresh);
    state_.Save();
    return Status(true, "USERChangePasswordSuccess");
}

// No mail is sent; the answer only reports the account's email, at the top level rather than under
// "data".
StoreApi::Json StoreApi::RequestNewPassword(const json& d)
{
    const Account* a = state_.FindUser(JsonText(d, "username"));
    if (!a) {
        Json answer = Status(false, "USERReqNewPassNoHaveUser");
        answer["email"] = "";
        return answer;
    }
    if (a->email.empty()) {
        Json answer = Status(false, "USERReqNewPassCanNotSendEmail");
        answer["email"] = "";
        return answer;
    }
    Json answer = Status(true, "USERReqNewPassSuccess");
    answer["email"] = ToUtf8(a->email);
    return answer;
}

StoreApi::Json StoreApi::Logout(const json& d)
{
    const std::string token = JsonText(d, "token");
    if (!state_.FindToken(token))
        return Status(false, "USERUserLogoutInvalidToken");
    state_.DropToken(token);
    state_.Save();
    return Status(true, "USERUserLogoutSuccess");
}

StoreApi::Json StoreApi::MatchFacebook(const json& d)
{
    Account* a = state_.FindToken(JsonText(d, "token"));
    if (!a)
        return Status(false, "USERuserMatchUserToFBInvalidToken");
    const ProviderUser* user = state_.FindProviderToken(JsonText(d, "facebook_token"));
    if (!user)
        return Status(false, "USERuserMatchUserToFBInvalidFacebookToken");
    // The checks run in order: the caller's token, the provider token, an account already linked,
    // then a Facebook id linked to another account.
    if (!a->facebookId.empty())
        return Status(false, "USERuserMatchUserToFBUserIsAlreadyMatch");
    if (state_.FindFacebook(user->id))
        return Status(false, "USERuserMatchUserToFBDuplicateFacebookId");
    a->facebookId = user->id;
    state_.Save();
    return Status(true, "USERuserMatchUserToFBSuccess");
}

StoreApi::Json StoreApi::SyncMyBooks(const json& d)
{
    const Account* a = state_.FindToken(JsonText(d, "token"));
    if (!a)
        return Status(false, "MYBOOKInvalidToken");
    Json answer = Status(true, "MYBOOKSyncMyBooksSuccess");
    Json books = Json::array();
    // A matching version means the client's list is current: "update" is "0" and no books are
    // sent, so count is 0.
    if (JsonText(d, "version") == a->VersionText()) {
        answer["update"] = "0";
    } else {
        answer["update"] = "1";
        // Ids with no catalogue entry are skipped, so count may be smaller than the account's
        // list.
        for (const auto& id : a->books)
            if (const BookInfo* b = state_.Book(id))
                books.push_back(SyncBookJson(*b));
    }
    for (auto& b : books)
        b["book_thumbnail_path"] = urls_.http + "/covers/large/" + b["book_id"].get<std::string>() + ".jpg";
    const auto count = books.size();
    answer["data"] = {{"count", count}, {"version", a->VersionText()}, {"books", std::move(books)}};
    return answer;
}

std::string StoreApi::IsMyBooksValid(const json& d)
{
    const Account* a = state_.FindToken(JsonText(d, "token"));
    if (!a)
        return "nuvvalidnocachefound";
    // The body is "nuvvalid" followed by the account's version text, so a client can compare it
    // with its cached version.
    return "nuvvalid" + a->VersionText();
}

// No token is needed; size defaults to "small", and only "small" or "large" are accepted.
StoreApi::Json StoreApi::ThumbnailLink(const json& d)
{
    const std::string id = JsonText(d, "book_id");
    std::string size = JsonText(d, "size");
    if (size.empty())
        size = "small";
    if (!state_.Book(id) || (size != "small" && size != "large")) {
        Json answer = Status(false, "MYBOOKBookNotFound");
        answer["link"] = "";
        return answer;
    }
    Json answer = Status(true, "MYBOOKGetBookThumbnailLinkSuccess");
    answer["link"] = urls_.http + "/covers/" + size + "/" + id + ".jpg";
    return answer;
}

StoreApi::Json StoreApi::DownloadStart(const json& d)
{
    const Account* a = state_.FindToken(JsonText(d, "token"));
    if (!a)
        return Status(false, "MYBOOKInvalidToken");
    const std::string id = JsonText(d, "book_id");
    const BookInfo* b = state_.Book(id);
    // The book must be in the catalogue and in the caller's own books.
    if (!b || !Contains(a->books, id))
        return Status(false, "MYBOOKBookNotInMyBook");
    Json answer = Status(true, "MYBOOKBookDownloadStartSuccess");
    // Both download paths point at the HTTPS address and end in a slash.
    answer["book_path"] = urls_.https + "/download/primary/books/" + id + "/";
    answer["book_path_spare"] = urls_.https + "/download/spare/books/" + id + "/";
    answer["file_type"] = b->fileType;
    answer["page_count"] = std::to_string(b->pageCount);
    answer["pack_size"] = std::to_string(b->packSize);
    return answer;
}

StoreApi::Json StoreApi::OpenBook(const json& d)
{
    const Account* a = state_.FindToken(JsonText(d, "token"));
    if (!a)
        return Status(false, "MYBOOKInvalidToken");
    const std::string id = JsonText(d, "book_id");
    if (!Contains(a->books, id))
        return Status(false, "MYBOOKBookNotInMyBook");
    // A book never opened answers with an empty position and page "0".
    ReadingPosition p;
    if (auto it = a->positions.find(id); it != a->positions.end())
        p = it->second;
    Json answer = Status(true, "MYBOOKUserOpenBookSuccess");
    answer["data"] = {{"book_id", id},
                      {"current_page_pdf", p.currentPagePdf.empty() ? "0" : p.currentPagePdf},
                      {"reading_pdf_date", p.readingPdfDate},
                      {"current_chapter_epub", p.currentChapterEpub},
                      {"current_position_epub", p.currentPositionEpub},
                      {"reading_epub_date", p.readingEpubDate},
                      {"server_datetime", StoreDateTime()}};
    return answer;
}

StoreApi::Json StoreApi::SetReadingPage(const json& d)
{
    Account* a = state_.FindToken(JsonText(d, "token"));
    if (!a)
        return Status(false, "MYBOOKInvalidToken");
    const std::string id = JsonText(d, "book_id");
    if (!Contains(a->books, id))
        return Status(false, "MYBOOKBookNotInMyBook");
    // Indexing creates an empty position the first time a book's page is set.
    ReadingPosition& p = a->positions[id];
    const std::string page = JsonText(d, "current_page_pdf");
    const std::string chapter = JsonText(d, "current_chapter_epub");
    // A PDF page wins when both a page and a chapter are sent.
    if (!page.empty()) {
        p.currentPagePdf = page;
        p.readingPdfDate = StoreDateTime();
    } else if (!chapter.empty()) {
        p.currentChapterEpub = chapter;
        p.currentPositionEpub = JsonText(d, "current_position_epub");
        p.readingEpubDate = StoreDateTime();
    } else {
        return Status(false, "MYBOOKSetCurrentReadingPageDataError");
    }
    state_.Save();
    return Status(true, "MYBOOKSetCurrentReadingPageSuccess");
}

StoreApi::Json StoreApi::DeleteFromMyBook(const json& d)
{
    Account* a = state_.FindToken(JsonText(d, "token"));
    if (!a)
        return Status(false, "MYBOOKInvalidToken");
    const auto it = d.find("book_id_list");
    if (it == d.end() || !it->is_array() || it->empty())
        return Status(false, "MyBooks_deleteFromMyBook_DataError");
    std::vector<std::string> ids;
    // Every id is checked before any is removed, so one unknown id leaves the list untouched;
    // non-string ids are compared as their JSON text, so 12 counts as "12".
    for (const auto& v : *it) {
        const std::string id = v.is_string() ? v.get<std::string>() : v.dump();
        if (!Contains(a->books, id))
            return Status(false, "MyBooks_deleteFromMyBook_BookNotFound");
        ids.push_back(id);
    }
    for (const auto& id : ids) {
        a->books.erase(std::remove(a->books.begin(), a->books.end(), id), a->books.end());
        // Removed books move to the cloud list, once each.
        if (!Contains(a->cloud, id))
            a->cloud.push_back(id);
    }
    // Bumping the version makes the next syncMyBooks send the changed list instead of "update"
    // "0".
    state_.BumpVersion(*a);
    state_.Save();
    return Status(true, "MyBooks_deleteFromMyBook_Success");
}

}  // namespace quillby::teststore
