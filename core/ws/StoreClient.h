#pragma once

#include "core/ws/StoreTransport.h"

#include <optional>
#include <string>

namespace quillby {

class CancelToken;
struct DeploymentSettings;

// The store's web-service endpoint over HTTPS, and over HTTP for the thumbnail links.
struct StoreEndpoints {
    std::string apiUrlHttps;
    std::string apiUrlHttp;

    static constexpr const char* kApiPath = "/private/nuv/api/released/index.php";
    static StoreEndpoints FromDeployment(const DeploymentSettings& deployment);
};

// One routine per store method. Every routine builds the method's "data" payload in the store's
// member order and sends it through the transport; the result is the reply body, or empty text
// on any failure, including a payload that cannot be written (a bare member that is not digits,
// a text with no CP874 form). Texts come in as UTF-8; the members the store reads as 8-bit text
// travel as CP874, the name members and the device name as UTF-8.
//
// The routines share no state and may run on any thread; `cancel` stops a running request.
class StoreClient {
public:
    StoreClient(IStoreTransport& transport, StoreEndpoints endpoints, std::string verifyCodeWord,
                std::string appVersion);

    std::string WsCreateUserWithVerify(const std::string& username, const std::string& password,
                                       const std::string& firstName, const std::string& lastName,
                                       const std::string& gender, const std::string& birthday, const std::string& email,
                                       const std::string& newsLetter, const std::string& displayName,
                                       const CancelToken* cancel = nullptr);
    std::string WsCreateUserFBWithVerify(const std::string& facebookId, const std::string& username,
                                         const std::string& firstName, const std::string& lastName,
                                         const std::string& gender, const std::string& birthday,
                                         const std::string& email, const std::string& newsLetter,
                                         const std::string& displayName, const CancelToken* cancel = nullptr);
    std::string WsUserLoginStartNuvAndKWP(const std::string& deviceId, const std::string& deviceName,
                                          const std::string& facebookId, const std::string& username,
                                          const std::string& password, const CancelToken* cancel = nullptr);
    std::string WsUserLoginStartFB(const std::string& deviceId, const std::string& deviceName,
                                   const std::string& facebookToken, const CancelToken* cancel = nullptr);
    std::string WsGetUserInfo(const std::string& token, const CancelToken* cancel = nullptr);
    std::string WsSetUserInfoNuv(const std::string& token, const std::string& email, const std::string& displayName,
                                 const std::string& firstName, const std::string& lastName, const std::string& gender,
                                 const std::string& birthday, const std::string& password,
                                 const std::string& newsLetter, const CancelToken* cancel = nullptr);
    std::string WsChangePassword(const std::string& token, const std::string& currentPassword,
                                 const std::string& newPassword, const CancelToken* cancel = nullptr);
    std::string WsRequestNewPassword(const std::string& username, const CancelToken* cancel = nullptr);
    // True when the request went through; the reply is not read.
    bool WsUserLogout(const std::string& token, const CancelToken* cancel = nullptr);
    std::string WsUserMatchUserToFB(const std::string& token, const std::string& appId,
                                    const std::string& facebookToken, const CancelToken* cancel = nullptr);
    // `version`: the user's stored library version. `overLimit`, when given, is set when the
    // reply was refused for its size.
    std::string WsSyncMyBooks(const std::string& token, const std::string& version, const CancelToken* cancel = nullptr,
                              bool* overLimit = nullptr);
    // Plain text: "nuvvalid" + version, or "nuvvalidnocachefound". `token`: the signed-in user's.
    std::string WsIsMyBooksValid(const std::string& token, const CancelToken* cancel = nullptr);
    // The reply's top-level "link", or empty text.
    std::string WsGetBookThumbnailLink(const std::string& size, const std::string& bookId,
                                       const CancelToken* cancel = nullptr);
    std::string WsBookDownloadStartNuv(const std::string& token, const std::string& bookId,
                                       const CancelToken* cancel = nullptr);
    std::string WsUserOpenBook(const std::string& token, const std::string& bookId,
                               const CancelToken* cancel = nullptr);
    std::string WsSetReadingPagePdf(const std::string& token, const std::string& page, const std::string& bookId,
                                    const CancelToken* cancel = nullptr);
    std::string WsSetReadingPageEpub(const std::string& token, const std::string& position, const std::string& chapter,
                                     const std::string& bookId, const CancelToken* cancel = nullptr);
    // `bookIdList`: the ids joined by the three characters  ","  (each id becomes one array string).
    std::string WsDeleteFromMyBook(const std::string& token, const std::string& bookIdList,
                                   const CancelToken* cancel = nullptr);

    // The verify_code of the sign-up request for these texts (UTF-8 in, nullopt-free: empty text
    // when a text has no CP874 form).
    std::string VerifyCode(const std::string& username, const std::string& password) const;

private:
    struct Call;
    std::optional<std::string> Send(const Call& call, const CancelToken* cancel);
    // The reply body, or empty text on any failure.
    std::string SendForText(const Call& call, const CancelToken* cancel);
    std::string SetReadingPage(const std::string& token, const std::string& pdfPage, const std::string& epubChapter,
                               const std::string& epubPosition, const std::string& bookId, const CancelToken* cancel);

    IStoreTransport& transport_;
    StoreEndpoints endpoints_;
    std::string verifyCodeWord_;
    std::string appVersion_;
};

}  // namespace quillby
