/*
 * Serves the store's web and file routes on the shared dispatcher: book packs and EPUB files,
 * covers, the updater descriptor and installer, partner store pages, the cloud list,
 * subscriptions, the contact form, the media list, book details, and an OAuth-style sign-in with a
 * share dialog. Handle picks a route by path and query action and returns nullopt for anything it
 * does not serve. File routes run before the state lock is taken and lock it only long enough to
 * copy a BookInfo. The page routes all run under one lock held in Handle, and the ones that change
 * accounts save the state before replying. Files in the catalogue folder are preferred; when a
 * file is missing, its bytes are generated from the book's data instead. The sign-in runs in three
 * steps: the dialog lists provider users, approval issues a code and redirects back, and
 * access_token redeems that code.
 */
#include "teststore/WebSite.h"

#include "teststore/DemoFiles.h"
#include "teststore/TextUtil.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace quillby::teststore {
namespace {

// Returns "" both when the key is absent and when it is present but empty, so callers cannot tell
// the two apart.
std::string Param(const QueryParams& params, const char* key)
{
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

// Reads the whole file in binary mode. A file that cannot be opened gives nullopt, which callers
// treat as "generate instead".
std::optional<std::string> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

HttpReply Bytes(std::string body, const char* contentType)
{
    HttpReply r;
    r.contentType = contentType;
    r.body = std::move(body);
    return r;
}

// Answers with status 200 and a sign-in page rather than an HTTP error, so a missing or unknown
// token still renders as a page.
HttpReply TokenRefused()
{
    return HttpReply::Html(200, "Please sign in", "<h1>Please sign in</h1><p>Your session has expired.</p>");
}

bool Contains(const std::vector<std::string>& list, const std::string& id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// The provider's sign-in cookie: set when a user is approved, read by the OAuth dialog.
constexpr const char* kProviderSessionCookie = "provider_session";

// The value of `name` in a Cookie header, "" when it is not there.
std::string CookieValue(const std::string& header, const std::string& name)
{
    // Splits on ';' and strips leading spaces from each pair. For "a=1; provider_session=u7" and
    // name provider_session it returns "u7". The first match wins, and the value is returned
    // exactly as it appears, without decoding.
    size_t at = 0;
    while (at < header.size()) {
        const size_t end = std::min(header.find(';', at), header.size());
        std::string pair = header.substr(at, end - at);
        const size_t first = pair.find_first_not_of(' ');
        pair = first == std::string::npos ? std::string() : pair.substr(first);
        if (pair.rfind(name + "=", 0) == 0)
            return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return {};
}

// Appends with '?' when the URL has no query yet and '&' otherwise. Only the value is encoded. For
// example, "/cb" with code=ab gives "/cb?code=ab", and adding state=s then gives
// "/cb?code=ab&state=s".
std::string WithParam(const std::string& url, const std::string& key, const std::string& value)
{
    return url + (url.find('?') == std::string::npos ? "?" : "&") + key + "=" + UrlEncode(value);
}

}  // namespace

// state and urls are held by reference, so both must outlive this object.
WebSite::WebSite(StoreState& state, const StoreUrls& urls, fs::path catalogueFolder, std::string offeredVersion)
    : state_(state), urls_(urls), catalogue_(std::move(catalogueFolder)), offeredVersion_(std::move(offeredVersion))
{ }

std::string WebSite::VersionDigits(const std::string& version)
{
    std::string digits;
    std::string rest = version;
    for (int i = 0; i < 3; ++i) {
        const size_t dot = rest.find('.');
        std::string part = dot == std::string::npos ? rest : rest.substr(0, dot);
        rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
        if (part.size() < 2)
            part = "0" + part;
        digits += part;
    }
    if (rest.size() < 2)
        rest = "0" + rest;
    return digits + rest;
}

std::string WebSite::InstallerPath() const
{
    // Handle compares the request path to this string exactly, so only the offered version's
    // installer name is served.
    return "/download/nuv/windows-elibrary/QuillbyLibrarySetup_" + VersionDigits(offeredVersion_) + ".exe";
}

std::optional<HttpReply> WebSite::Handle(const std::string& method, const std::string& path, const QueryParams& params,
                                         const std::string& cookie)
{
    // The file routes come first and take the state lock themselves only for the book lookup, so
    // reading or generating the bytes happens without holding it.
    if (path.rfind("/download/primary/books/", 0) == 0 || path.rfind("/download/spare/books/", 0) == 0)
        return BookFile(path, params);
    if (path.rfind("/covers/", 0) == 0)
        return Cover(path);
    // The descriptor is served only when the action parameter starts with "New".
    if (path == "/download/nuv/windows-elibrary/updateVer.php" && Param(params, "action").rfind("New", 0) == 0)
        return UpdateDescriptor();
    if (path == InstallerPath())
        return Installer();

    // Held for the rest of Handle, so every handler below reads and changes accounts and books
    // under this single lock.
    auto lock = state_.Lock();
    const std::string action = Param(params, "action");
    if (path == "/elibraryforstudent/nuvsite.php")
        return PartnerSite(params);
    if (path == "/nuvsite.php" && (action == "ListMyDeleteBook" || action == "RestoreMyDeleteBook"))
        return CloudList(params);
    if (path == "/Page.php" && action == "list_my_subscription")
        return Subscriptions(params);
    if (path == "/form_contact.php")
        return ContactForm(method, params);
    if (path == "/mediaplayer/listmedia_desktop.php")
        return MediaList(params);
    if (path == "/index.php" && action == "BookDetails")
        return BookDetails(Param(params, "book_id"), "");
    if (path == "/page_redirect.php" && action == "facebook_redirect")
        return HttpReply::Html(200, "Quillby", "<h1>Thank you for sharing!</h1>");
    if (path == "/dialog/oauth")
        return OAuthDialog(params, cookie);
    if (path == "/dialog/oauth/approve")
        return OAuthApprove(params);
    if (path == "/connect/login_success.html")
        return HttpReply::Html(200, "Success",
                               "<p>Success</p><p>SECURITY WARNING: Please treat the URL above as "
                               "you would your password and do not share it with anyone.</p>");
    if (path == "/oauth/access_token")
        return AccessToken(params);
    if (path == "/dialog/feed")
        return FeedDialog(params);
    return std::nullopt;
}

std::optional<HttpReply> WebSite::BookFile(const std::string& path, const QueryParams& params)
{
    // /download/<primary|spare>/books/<book id>/<file>
    static const std::regex pattern(R"(^/download/(primary|spare)/books/([0-9]+)/([0-9]+)(_([0-9]+)\.nuv|\.nvbk)$)");
    std::smatch m;
    if (!std::regex_match(path, m, pattern))
        return std::nullopt;
    const std::string bookId = m[2];
    const std::string fileId = m[3];
    BookInfo book;
    {
        auto lock = state_.Lock();
        const BookInfo* b = state_.Book(bookId);
        // The book must exist, have files, and the file id in the path must equal its FileId(). A
        // copy is taken so the lock can be released before the file work.
        if (!b || !b->hasFiles || b->FileId() != fileId)
            return std::nullopt;
        book = *b;
    }
    if (m[5].matched) {
        // A pack URL is honoured only for nuv books requested with action=download_file.
        if (book.fileType != "nuv" || Param(params, "action") != "download_file")
            return std::nullopt;
        // The regex guarantees digits, and capping them at six keeps std::stoi within range so it
        // cannot throw.
        if (m[5].length() > 6)
            return std::nullopt;
        const int pack = std::stoi(m[5]);
        // Valid pack numbers run from 0 to PackCount() − 1.
        if (pack < 0 || pack >= book.PackCount())
            return std::nullopt;
        // Books added through the control endpoint have no catalogue files: their packs are made
        // on request, the same bytes every time.
        auto bytes = ReadFile(catalogue_ / "packs" / (fileId + "_" + std::to_string(pack) + ".nuv"));
        return Bytes(bytes ? std::move(*bytes) : MakePack(book, pack), "application/octet-stream");
    }
    if (book.fileType != "nvbk")
        return std::nullopt;
    auto bytes = ReadFile(catalogue_ / "epub" / (fileId + ".nvbk"));
    return Bytes(bytes ? std::move(*bytes) : MakeEpub(book), "application/octet-stream");
}

std::optional<HttpReply> WebSite::Cover(const std::string& path)
{
    static const std::regex pattern(R"(^/covers/(small|large)/([0-9]+)\.jpg$)");
    std::smatch m;
    if (!std::regex_match(path, m, pattern))
        return std::nullopt;
    const bool small = m[1] == "small";
    const std::string bookId = m[2];
    // Large covers sit directly under covers/, because appending an empty component adds nothing.
    // Small covers sit under covers/small/.
    if (auto bytes = ReadFile(catalogue_ / "covers" / (small ? "small" : "") / (bookId + ".jpg")))
        return Bytes(std::move(*bytes), "image/jpeg");
    BookInfo book;
    {
        auto lock = state_.Lock();
        const BookInfo* b = state_.Book(bookId);
        if (!b)
            return std::nullopt;
        book = *b;
    }
    // Books without catalogue files (the scale account, books added through the control
    // endpoint) get their cover drawn on request.
    return Bytes(small ? MakeCoverJpeg(book, kSmallCoverWidth, kSmallCoverHeight) : MakeCoverJpeg(book), "image/jpeg");
}

HttpReply WebSite::PartnerSite(const QueryParams& params)
{
    // BookDetails is answered even without a valid token, because its review form checks the token
    // itself. The other actions need the token to match an account.
    const Account* a = state_.FindToken(Param(params, "token"));
    const std::string action = Param(params, "action");
    const std::string bookId = Param(params, "book_id");
    if (action == "BookDetails")
        return BookDetails(bookId, Param(params, "token"));
    if (action == "MyCart" || action == "Buy") {
        if (!a)
            return TokenRefused();
        const BookInfo* b = state_.Book(bookId);
        if (!b)
            return HttpReply::NotFound();
        if (action == "Buy") {
            // Buying a sample turns it into the full book for every owner.
            BookInfo full = *b;
            full.isSample = "0";
            const std::string marker = " (Sample)";
            if (auto pos = full.name.find(marker); pos != std::string::npos)
                full.name.erase(pos, marker.size());
            state_.UpsertBook(full);
            for (auto& other : state_.Accounts())
                if (Contains(other.books, bookId))
                    state_.BumpVersion(other);
            state_.Save();
            return HttpReply::Html(200, "Thank you",
                                   "<h1>Thank you for your purchase</h1><p>" + HtmlEscape(full.name) +
                                       " is now in your library. Sync your shelf to read it.</p>");
        }
        return HttpReply::Html(
            200, "My Cart",
            "<h1>My Cart</h1><p>" + HtmlEscape(b->name) + " by " + HtmlEscape(b->author) + "</p><p>Price: 99 THB</p>" +
                "<p><a class=\"button\" href=\"/elibraryforstudent/nuvsite.php?action=Buy&book_id=" + bookId +
                "&token=" + UrlEncode(Param(params, "token")) + "\">Complete purchase</a></p>");
    }
    if (!a)
        return TokenRefused();
    std::string list;
    int shown = 0;
    for (const auto& b : DemoShelfBooks()) {
        // The pre-increment stops the loop on the 21st book, so at most 20 titles are shown.
        if (++shown > 20)
            break;
        list += "<li>" + HtmlEscape(b.name) + " <small>" + HtmlEscape(b.author) + "</small></li>";
    }
    return HttpReply::Html(200, "Quillby Book Store",
                           "<h1>Quillby Book Store</h1><p>Welcome, " + HtmlEscape(ToUtf8(a->displayName)) +
                               "!</p><h2>New arrivals</h2><ul>" + list + "</ul>");
}

HttpReply WebSite::CloudList(const QueryParams& params)
{
    const std::string token = Param(params, "token");
    Account* a = state_.FindToken(token);
    if (!a)
        return TokenRefused();
    // A restore takes effect only when the id is in the account's cloud list. The id moves from
    // cloud to books, the version is bumped and the state saved, and then the updated cloud list
    // is shown.
    if (Param(params, "action") == "RestoreMyDeleteBook") {
        const std::string id = Param(params, "book_id");
        if (Contains(a->cloud, id)) {
            a->cloud.erase(std::remove(a->cloud.begin(), a->cloud.end(), id), a->cloud.end());
            a->books.push_back(id);
            state_.BumpVersion(*a);
            state_.Save();
        }
    }
    // Filtering is a case-insensitive substring match on name or author, using ASCII-only folding.
    // An empty filter lists every cloud book the catalogue knows, and ids not in the catalogue are
    // skipped.
    const std::string filter = ToLower(Param(params, "filter_value"));
    std::string rows;
    for (const auto& id : a->cloud) {
        const BookInfo* b = state_.Book(id);
        if (!b)
            continue;
        if (!filter.empty() && ToLower(b->name).find(filter) == std::string::npos &&
            ToLower(b->author).find(filter) == std::string::npos)
            continue;
        rows += "<li data-book-id=\"" + id + "\">" + HtmlEscape(b->name) + " <small>" + HtmlEscape(b->author) +
            "</small> <a class=\"button\" href=\"/nuvsite.php?action=RestoreMyDeleteBook&token=" + UrlEncode(token) +
            "&book_id=" + id + "\">Move to My Shelf</a></li>";
    }
    if (rows.empty())
        rows = "<li>No books in My Cloud.</li>";
    return HttpReply::Html(200, "My Cloud", "<h1>My Cloud</h1><ul id=\"cloud\">" + rows + "</ul>");
}

HttpReply WebSite::Subscriptions(const QueryParams& params)
{
    const Account* a = state_.FindToken(Param(params, "token"));
    if (!a)
        return TokenRefused();
    // The set drops repeats when several owned books share a subscription, and it orders rows by
    // subscription id, then name.
    std::set<std::pair<std::string, std::string>> subs;
    for (const auto& id : a->books)
        if (const BookInfo* b = state_.Book(id); b && !b->subsId.empty())
            subs.insert({b->subsId, b->subsName});
    std::string rows;
    for (const auto& [id, name] : subs)
        rows += "<li data-subs-id=\"" + HtmlEscape(id) + "\">" + HtmlEscape(name) + " — active until 2027-12-31</li>";
    if (rows.empty())
        rows = "<li>You have no subscriptions.</li>";
    return HttpReply::Html(200, "My Subscription", "<h1>My Subscription</h1><ul>" + rows + "</ul>");
}

HttpReply WebSite::ContactForm(const std::string& method, const QueryParams& params)
{
    // A POST only returns a thank-you page; the submitted fields are not read.
    if (method == "POST")
        return HttpReply::Html(200, "Contact us", "<h1>Thank you</h1><p>We received your message.</p>");
    // A GET pre-fills the form from the query, and each value is HTML-escaped before it goes into
    // an attribute.
    return HttpReply::Html(200, "Contact us",
                           "<h1>Contact us</h1><form method=\"post\" action=\"/form_contact.php\">"
                           "<p>E-mail <input name=\"email\" value=\"" +
                               HtmlEscape(Param(params, "email")) +
                               "\"></p>"
                               "<p>User <input name=\"username\" value=\"" +
                               HtmlEscape(Param(params, "username")) +
                               "\"></p>"
                               "<input type=\"hidden\" name=\"device\" value=\"" +
                               HtmlEscape(Param(params, "device")) +
                               "\">"
                               "<input type=\"hidden\" name=\"appver\" value=\"" +
                               HtmlEscape(Param(params, "appver")) +
                               "\">"
                               "<p><textarea name=\"message\" rows=\"6\" cols=\"40\"></textarea></p>"
                               "<p><button type=\"submit\">Send</button></p></form>");
}

HttpReply WebSite::MediaList(const QueryParams& params)
{
    const Account* a = state_.FindToken(Param(params, "token"));
    if (!a)
        return TokenRefused();
    const std::string id = Param(params, "book_id");
    const BookInfo* b = state_.Book(id);
    // Media is listed only for a book that exists and is on this account's shelf. Anything else is
    // a plain not-found.
    if (!b || !Contains(a->books, id))
        return HttpReply::NotFound();
    return HttpReply::Html(200, "Media",
                           "<h1>Media of " + HtmlEscape(b->name) + "</h1><p>Page " +
                               HtmlEscape(Param(params, "page_no")) +
                               "</p><ul><li>Audio: chapter reading</li><li>Video: author interview</li></ul>");
}

HttpReply WebSite::BookDetails(const std::string& bookId, const std::string& token)
{
    const BookInfo* b = state_.Book(bookId);
    if (!b)
        return HttpReply::NotFound();
    std::string html = "<h1>" + HtmlEscape(b->name) + "</h1><p>by " + HtmlEscape(b->author) + "</p><p>" +
        HtmlEscape(b->publisherName) + " · " + HtmlEscape(b->categoryName) + " · " + std::to_string(b->pageCount) +
        " pages</p><img src=\"/covers/large/" + bookId +
        ".jpg\" width=\"160\"><h2 id=\"review\">Reviews</h2><p>No reviews yet.</p>";
    // The review form appears only when a token is given and it matches an account.
    if (!token.empty() && state_.FindToken(token))
        html += "<form><p><textarea rows=\"4\" cols=\"40\"></textarea></p><p><button>Post review</button></p></form>";
    return HttpReply::Html(200, b->name, html);
}

HttpReply WebSite::OAuthDialog(const QueryParams& params, const std::string& cookie)
{
    const std::string redirect = Param(params, "redirect_uri");
    // Both client_id and redirect_uri are required. Without either one the dialog answers 400 and
    // never redirects.
    if (Param(params, "client_id").empty() || redirect.empty())
        return HttpReply::Html(400, "Error", "<h1>Invalid request</h1><p>Missing client_id or redirect_uri.</p>");
    // A browser still signed in to the provider is sent straight back with a code, as the real
    // provider does; a browser that kept no cookie sees the chooser again.
    const std::string signedIn = CookieValue(cookie, kProviderSessionCookie);
    // The cookie value is a provider user id. If it still names a known user, the request goes
    // straight to OAuthApprove with the same redirect_uri and state plus user set from the cookie,
    // so no chooser page is shown.
    if (!signedIn.empty() && state_.FindProviderUser(signedIn)) {
        QueryParams approve = params;
        approve["user"] = signedIn;
        return OAuthApprove(approve);
    }
    std::string rows;
    for (const auto& u : state_.ProviderUsers()) {
        // Each choice links to the approve step with the user id and redirect, plus the state when
        // the dialog received one. The whole URL is HTML-escaped because it sits inside an href
        // attribute.
        std::string approve = "/dialog/oauth/approve?user=" + u.id + "&redirect_uri=" + UrlEncode(redirect);
        if (params.count("state"))
            approve += "&state=" + UrlEncode(Param(params, "state"));
        rows += "<li><a class=\"button\" id=\"user-" + u.id + "\" href=\"" + HtmlEscape(approve) + "\">Continue as " +
            HtmlEscape(u.name) + "</a> <small>" + HtmlEscape(u.email) + "</small></li>";
    }
    // Cancelling sends the browser back to the redirect with error=access_denied.
    std::string cancel = WithParam(redirect, "error", "access_denied");
    return HttpReply::Html(200, "Log in",
                           "<h1>Log in to continue</h1><p>An application asks for your public profile, "
                           "e-mail address and birthday.</p><ul>" +
                               rows + "</ul><p><a href=\"" + HtmlEscape(cancel) + "\">Cancel</a></p>");
}

HttpReply WebSite::OAuthApprove(const QueryParams& params)
{
    const std::string redirect = Param(params, "redirect_uri");
    const ProviderUser* u = state_.FindProviderUser(Param(params, "user"));
    if (!u || redirect.empty())
        return HttpReply::Html(400, "Error", "<h1>Invalid request</h1>");
    // A fresh code is issued for the chosen user and saved before the redirect, so the
    // access_token request can redeem it afterwards.
    const std::string code = state_.NewProviderCode(u->id);
    state_.Save();
    std::string location = WithParam(redirect, "code", code);
    if (params.count("state"))
        location = WithParam(location, "state", Param(params, "state"));
    HttpReply reply = HttpReply::Redirect(location);
    // Browsers send back a Secure cookie only over HTTPS. This means the dialog's signed-in
    // shortcut works only when the dialog is reached through the HTTPS listener.
    reply.headers.emplace_back("Set-Cookie",
                               std::string(kProviderSessionCookie) + "=" + u->id + "; Path=/; Secure; HttpOnly");
    return reply;
}

HttpReply WebSite::AccessToken(const QueryParams& params)
{
    auto token = state_.RedeemProviderCode(Param(params, "code"));
    // Any failure, whether the code is not redeemed or client_id or client_secret is empty, gets
    // the same 400 JSON error body.
    if (!token || Param(params, "client_id").empty() || Param(params, "client_secret").empty()) {
        HttpReply r;
        r.status = 400;
        r.contentType = "application/json; charset=UTF-8";
        r.body = R"({"error":{"message":"Invalid verification code format.","type":"OAuthException","code":100}})";
        return r;
    }
    state_.Save();
    HttpReply r;
    r.contentType = "text/plain; charset=UTF-8";
    // A successful reply is form-encoded plain text, not JSON, with the token and an expires
    // field.
    r.body = "access_token=" + *token + "&expires=5183999";
    return r;
}

HttpReply WebSite::FeedDialog(const QueryParams& params)
{
    const std::string redirect = Param(params, "redirect_uri");
    if (redirect.empty())
        return HttpReply::Html(400, "Error", "<h1>Invalid request</h1>");
    // The post link is the redirect with post_id set to "1000_" followed by 8 random hex
    // characters, so each dialog offers a different id.
    const std::string post = WithParam(redirect, "post_id", "1000_" + RandomHex(4));
    return HttpReply::Html(200, "Share",
                           "<h1>Share on your timeline</h1><p>" + HtmlEscape(Param(params, "link")) +
                               "</p><p><a class=\"button\" id=\"post\" href=\"" + HtmlEscape(post) +
                               "\">Post</a> <a id=\"cancel\" href=\"" + HtmlEscape(redirect) + "\">Cancel</a></p>");
}

HttpReply WebSite::UpdateDescriptor()
{
    HttpReply r;
    r.contentType = "text/plain; charset=UTF-8";
    // The descriptor is one CRLF-terminated line: the HTTP base URL joined with the installer path
    // that Handle serves.
    r.body = urls_.http + InstallerPath() + "\r\n";
    return r;
}

HttpReply WebSite::Installer() const
{
    return Bytes(MakeInstallerBytes(offeredVersion_), "application/octet-stream");
}

}  // namespace quillby::teststore
