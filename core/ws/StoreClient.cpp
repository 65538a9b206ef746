/*
 * Turns each store operation into one POST through an injected transport. Each method fills a Call
 * with its API and method names, timeouts and payload members. Send then checks the payload, picks
 * the https or plain-http endpoint and hands the request over. Text members are converted to CP874
 * and passwords mostly sent as lower-case MD5 digests of that encoding; a value that cannot be
 * converted invalidates the payload, so the request is dropped instead of going out with a wrong
 * value. Most methods return the raw reply text, empty when none came.
 */
#include "core/ws/StoreClient.h"

#include "core/crypto/Md5.h"
#include "core/crypto/StringCrypto.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/text/Cp874.h"
#include "core/util/DebugLog.h"
#include "core/util/TextUtil.h"
#include "core/ws/JsonPayload.h"
#include "core/ws/StoreReply.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace quillby {
namespace {

// The digest is of the CP874 bytes, not the UTF-8 ones, lowered; there is none when the text holds
// a character CP874 lacks.
std::optional<std::string> Md5x(const std::string& utf8)
{
    const auto bytes = Utf8ToCp874(utf8);
    if (!bytes)
        return std::nullopt;
    return AsciiLower(MD5String(*bytes));
}

// The payload of one request, with the member kinds of the store's frame.
class Payload {
public:
    // A member the store reads as 8-bit text: sent as CP874.
    Payload& Text(std::string_view name, const std::string& utf8)
    {
        // On a failed conversion the member is still written, empty, so the member order holds,
        // while the invalid mark keeps the request from being sent.
        const auto bytes = Utf8ToCp874(utf8);
        if (!bytes)
            json_.Invalidate();
        json_.String(name, bytes.value_or(std::string()));
        return *this;
    }
    // A name member or the device name: sent as UTF-8.
    Payload& Utf8(std::string_view name, const std::string& utf8)
    {
        json_.String(name, utf8);
        return *this;
    }
    Payload& Bare(std::string_view name, const std::string& digits)
    {
        json_.Bare(name, digits);
        return *this;
    }
    Payload& Md5(std::string_view name, const std::string& password)
    {
        const auto digest = Md5x(password);
        if (!digest)
            json_.Invalidate();
        json_.String(name, digest.value_or(std::string()));
        return *this;
    }
    Payload& Array(std::string_view name, const std::vector<std::string>& utf8Items)
    {
        // Each item converts on its own; one that fails empties only its own slot but invalidates
        // the whole payload.
        std::vector<std::string> items;
        for (const auto& item : utf8Items) {
            const auto bytes = Utf8ToCp874(item);
            if (!bytes)
                json_.Invalidate();
            items.push_back(bytes.value_or(std::string()));
        }
        json_.StringArray(name, items);
        return *this;
    }
    Payload& App(const std::string& appVersion)
    {
        json_.AppMembers(appVersion);
        return *this;
    }
    void Invalidate() { json_.Invalidate(); }
    const JsonPayload& Json() const { return json_; }

private:
    JsonPayload json_;
};

// The sign-up requests' personal members, in the store's order.
Payload& ProfileMembers(Payload& payload, const std::string& firstName, const std::string& lastName,
                        const std::string& gender, const std::string& birthday, const std::string& email,
                        const std::string& displayName, const std::string& newsLetter)
{
    // gender goes out as a bare number, so a value that is not decimal digits invalidates the
    // payload.
    return payload.Utf8("firstname", firstName)
        .Utf8("lastname", lastName)
        .Bare("gender", gender)
        .Text("birthday", birthday)
        .Text("email", email)
        .Utf8("display_name", displayName)
        .Text("news_letter", newsLetter);
}

std::vector<std::string> SplitIdList(const std::string& list)
{
    // The separator is quote, comma, quote: a list written 12","34 yields 12 and 34. A list
    // without it yields itself as one id, and an empty list yields one empty id.
    static const std::string separator = "\",\"";
    std::vector<std::string> ids;
    size_t start = 0;
    for (;;) {
        const auto at = list.find(separator, start);
        if (at == std::string::npos) {
            ids.push_back(list.substr(start));
            return ids;
        }
        ids.push_back(list.substr(start, at - start));
        start = at + separator.size();
    }
}

}  // namespace

// One request's settings. Methods brace-initialise the first four and override the defaults only
// where their request differs.
struct StoreClient::Call {
    const char* api;
    const char* method;
    bool followRedirects;
    Payload payload;
    bool plainHttp = false;
    int connectTimeoutMs = 5000;
    int readTimeoutMs = 30000;
    int deadlineMs = 120000;  // the whole request, however slowly its reply trickles in
    // Handed to the transport as it is; null when the caller has no use for it.
    bool* overLimit = nullptr;  // set when the reply was past the size any store reply may have
};

StoreEndpoints StoreEndpoints::FromDeployment(const DeploymentSettings& deployment)
{
    // Both endpoints end in kApiPath; only the scheme and host differ.
    return {"https://" + deployment.storeApiHost + kApiPath, "http://" + deployment.storeApiHttpHost + kApiPath};
}

// The transport is held by reference, so it must outlive the client.
StoreClient::StoreClient(IStoreTransport& transport, StoreEndpoints endpoints, std::string verifyCodeWord,
                         std::string appVersion)
    : transport_(transport), endpoints_(std::move(endpoints)), verifyCodeWord_(std::move(verifyCodeWord)),
      appVersion_(std::move(appVersion))
{ }

std::optional<std::string> StoreClient::Send(const Call& call, const CancelToken* cancel)
{
    // An invalid payload is logged and dropped before any connection, and the caller gets the same
    // no-reply result as a failed send.
    if (!call.payload.Json().Valid()) {
        DebugLogFmt("store: %s/%s not sent: a member cannot be written", call.api, call.method);
        return std::nullopt;
    }
    StoreRequest request;
    request.url = call.plainHttp ? endpoints_.apiUrlHttp : endpoints_.apiUrlHttps;
    request.api = call.api;
    request.method = call.method;
    request.data = call.payload.Json().Text();
    request.connectTimeoutMs = call.connectTimeoutMs;
    request.readTimeoutMs = call.readTimeoutMs;
    request.deadlineMs = call.deadlineMs;
    request.followRedirects = call.followRedirects;
    request.cancel = cancel;
    request.overLimit = call.overLimit;
    // Any exception from the transport becomes the no-reply result, so a transport error does not
    // reach the caller.
    try {
        return transport_.Post(request);
    } catch (...) {
        return std::nullopt;
    }
}

std::string StoreClient::SendForText(const Call& call, const CancelToken* cancel)
{
    // A failed or unsent request and an empty reply both come back as empty text.
    return Send(call, cancel).value_or(std::string());
}

std::string StoreClient::VerifyCode(const std::string& username, const std::string& password) const
{
    const auto user = Utf8ToCp874(username);
    const auto digest = Md5x(password);
    if (!user || !digest)
        return {};
    // The username's CP874 bytes, the password digest and the verify word are joined and the whole
    // is lowered before hashing, so the username's letter case does not change the code. The
    // result is empty when either conversion fails.
    return AsciiLower(MD5String(AsciiLower(*user + *digest + verifyCodeWord_)));
}

std::string StoreClient::WsCreateUserWithVerify(const std::string& username, const std::string& password,
                                                const std::string& firstName, const std::string& lastName,
                                                const std::string& gender, const std::string& birthday,
                                                const std::string& email, const std::string& newsLetter,
                                                const std::string& displayName, const CancelToken* cancel)
{
    // Sign-up does not follow redirects. The verify code is computed first, and its failure
    // invalidates the payload after all members are written.
    Call call {"Users", "createUserWithVerify", false, {}};
    const std::string verifyCode = VerifyCode(username, password);
    call.payload.Text("facebook_id", "").Text("username", username).Md5("password", password);
    ProfileMembers(call.payload, firstName, lastName, gender, birthday, email, displayName, newsLetter)
        .Text("verify_code", verifyCode)
        .Text("is_hash_password", "1");
    // An empty verify code means the username or password could not be converted, so the request
    // is not sent.
    if (verifyCode.empty())
        call.payload.Invalidate();
    return SendForText(call, cancel);
}

std::string StoreClient::WsCreateUserFBWithVerify(const std::string& facebookId, const std::string& username,
                                                  const std::string& firstName, const std::string& lastName,
                                                  const std::string& gender, const std::string& birthday,
                                                  const std::string& email, const std::string& newsLetter,
                                                  const std::string& displayName, const CancelToken* cancel)
{
    Call call {"Users", "createUserFBWithVerify", false, {}};
    // Unlike the password sign-up, no password, verify_code or is_hash_password member is sent.
    call.payload.Text("facebook_id", facebookId).Text("username", username);
    ProfileMembers(call.payload, firstName, lastName, gender, birthday, email, displayName, newsLetter);
    return SendForText(call, cancel);
}

std::string StoreClient::WsUserLoginStartNuvAndKWP(const std::string& deviceId, const std::string& deviceName,
                                                   const std::string& facebookId, const std::string& username,
                                                   const std::string& password, const CancelToken* cancel)
{
    Call call {"KWP", "userLoginStartNuvAndKWP", true, {}};
    // This login sends the password as Base64 of its CP874 bytes, not as a digest. A password that
    // cannot be converted fills the member from empty bytes and then invalidates the payload.
    const auto passwordBytes = Utf8ToCp874(password);
    call.payload.Text("device_id", deviceId)
        .Utf8("device_name", deviceName)
        .Text("facebook_id", facebookId)
        .Text("username", username)
        .Text("password", Base64Encode(passwordBytes.value_or(std::string())))
        .App(appVersion_);
    if (!passwordBytes)
        call.payload.Invalidate();
    return SendForText(call, cancel);
}

std::string StoreClient::WsUserLoginStartFB(const std::string& deviceId, const std::string& deviceName,
                                            const std::string& facebookToken, const CancelToken* cancel)
{
    Call call {"Users", "userLoginStartFB", true, {}};
    call.payload.Text("device_id", deviceId)
        .Utf8("device_name", deviceName)
        .Text("facebook_token", facebookToken)
        .App(appVersion_);
    return SendForText(call, cancel);
}

std::string StoreClient::WsGetUserInfo(const std::string& token, const CancelToken* cancel)
{
    Call call {"Users", "getUserInfo", true, {}};
    call.payload.Text("token", token);
    return SendForText(call, cancel);
}

std::string StoreClient::WsSetUserInfoNuv(const std::string& token, const std::string& email,
                                          const std::string& displayName, const std::string& firstName,
                                          const std::string& lastName, const std::string& gender,
                                          const std::string& birthday, const std::string& password,
                                          const std::string& newsLetter, const CancelToken* cancel)
{
    Call call {"Users", "setUserInfoNuv", false, {}};
    call.payload.Text("token", token)
        .Text("email", email)
        .Utf8("firstname", firstName)
        .Utf8("lastname", lastName)
        .Utf8("display_name", displayName)
        .Text("gender", gender)
        .Text("birthday", birthday)
        .Md5("password", password)
        .Text("news_letter", newsLetter)
        .Text("is_hash_password", "1");
    return SendForText(call, cancel);
}

std::string StoreClient::WsChangePassword(const std::string& token, const std::string& currentPassword,
                                          const std::string& newPassword, const CancelToken* cancel)
{
    Call call {"Users", "changePassword", false, {}};
    // confirm_password repeats the digest of the new password, so the two always agree.
    call.payload.Text("token", token)
        .Text("is_hash_password", "1")
        .Md5("current_password", currentPassword)
        .Md5("new_password", newPassword)
        .Md5("confirm_password", newPassword);
    return SendForText(call, cancel);
}

std::string StoreClient::WsRequestNewPassword(const std::string& username, const CancelToken* cancel)
{
    Call call {"Users", "requestNewPassword", true, {}};
    call.payload.Text("username", username);
    return SendForText(call, cancel);
}

bool StoreClient::WsUserLogout(const std::string& token, const CancelToken* cancel)
{
    Call call {"Users", "userLogout", true, {}};
    call.payload.Text("token", token);
    // True whenever reply text came back, whatever it says; false only when the request failed or
    // was not sent.
    return Send(call, cancel).has_value();
}

std::string StoreClient::WsUserMatchUserToFB(const std::string& token, const std::string& appId,
                                             const std::string& facebookToken, const CancelToken* cancel)
{
    Call call {"Users", "userMatchUserToFB", true, {}};
    call.payload.Text("token", token).Text("app_id", appId).Text("facebook_token", facebookToken);
    return SendForText(call, cancel);
}

std::string StoreClient::WsSyncMyBooks(const std::string& token, const std::string& version, const CancelToken* cancel,
                                       bool* overLimit)
{
    Call call {"MyBook", "syncMyBooks", true, {}};
    call.overLimit = overLimit;
    call.payload.Text("token", token).Text("version", version).App(appVersion_);
    return SendForText(call, cancel);
}

std::string StoreClient::WsIsMyBooksValid(const std::string& token, const CancelToken* cancel)
{
    Call call {"MyBook", "isMyBooksValid", true, {}};
    call.payload.Text("token", token);
    return SendForText(call, cancel);
}

std::string StoreClient::WsGetBookThumbnailLink(const std::string& size, const std::string& bookId,
                                                const CancelToken* cancel)
{
    Call call {"MyBook", "getBookThumbnailLink", true, {}};
    // Only this request goes to the plain-http endpoint.
    call.plainHttp = true;
    call.payload.Text("size", size).Bare("book_id", bookId);
    const auto reply = Send(call, cancel);
    if (!reply)
        return {};
    // Only the top-level link member is returned. A failed send, an unparseable reply or a reply
    // without link all give empty text.
    const auto parsed = StoreReply::Parse(*reply);
    if (!parsed)
        return {};
    return parsed->Top("link").value_or(std::string());
}

std::string StoreClient::WsBookDownloadStartNuv(const std::string& token, const std::string& bookId,
                                                const CancelToken* cancel)
{
    Call call {"MyBook", "bookDownloadStartNuv", false, {}};
    call.payload.Text("token", token).Bare("book_id", bookId).App(appVersion_);
    return SendForText(call, cancel);
}

std::string StoreClient::WsUserOpenBook(const std::string& token, const std::string& bookId, const CancelToken* cancel)
{
    Call call {"MyBook", "userOpenBook", false, {}};
    // These limits are shorter than the defaults: 2 s to connect, 5 s without data and 15 s in
    // all, against 5, 30 and 120.
    call.connectTimeoutMs = 2000;
    call.readTimeoutMs = 5000;
    call.deadlineMs = 15000;
    call.payload.Text("token", token).Bare("book_id", bookId).App(appVersion_);
    return SendForText(call, cancel);
}

std::string StoreClient::WsSetReadingPagePdf(const std::string& token, const std::string& page,
                                             const std::string& bookId, const CancelToken* cancel)
{
    // A PDF position is a page alone, so both EPUB members go empty.
    return SetReadingPage(token, page, "", "", bookId, cancel);
}

std::string StoreClient::WsSetReadingPageEpub(const std::string& token, const std::string& position,
                                              const std::string& chapter, const std::string& bookId,
                                              const CancelToken* cancel)
{
    return SetReadingPage(token, "", chapter, position, bookId, cancel);
}

// One method for both kinds of book: the members of the other kind go empty.
std::string StoreClient::SetReadingPage(const std::string& token, const std::string& pdfPage,
                                        const std::string& epubChapter, const std::string& epubPosition,
                                        const std::string& bookId, const CancelToken* cancel)
{
    Call call {"MyBook", "userSetCurrentReadingPage", false, {}};
    // All five position members are always sent in this order; those for the kind of book this is
    // not carry empty text.
    call.payload.Text("token", token)
        .Text("current_page_pdf", pdfPage)
        .Text("current_chapter_epub", epubChapter)
        .Text("current_position_epub", epubPosition)
        .Bare("book_id", bookId)
        .App(appVersion_);
    return SendForText(call, cancel);
}

std::string StoreClient::WsDeleteFromMyBook(const std::string& token, const std::string& bookIdList,
                                            const CancelToken* cancel)
{
    Call call {"MyBook", "deleteFromMyBook", true, {}};
    // The caller's joined list keeps its meaning (one array string per id) while every id is
    // still escaped on its own.
    call.payload.Text("token", token).Array("book_id_list", SplitIdList(bookIdList));
    return SendForText(call, cancel);
}

}  // namespace quillby
