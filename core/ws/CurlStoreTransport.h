#pragma once

#include "core/ws/CurlTransfer.h"
#include "core/ws/MultipartBody.h"
#include "core/ws/ProxyRule.h"
#include "core/ws/StoreTransport.h"

#include <string>

namespace quillby {

// The store transport on libcurl: one CurlTransfer per request, nothing shared between calls.
//   body         multipart/form-data with the parts api, method, data (MultipartBody)
//   user agent   "Mozilla/3.0 (compatible; Indy Library)", the store's long-standing client
//   TLS          1.2 or newer, peer and host verified against caBundle (system store if empty)
//   redirects    only when the request asks, to http or https only, never from https to http
//                (a 307 would post the password again in clear)
//   proxy        asked of the proxy source before every request (none: always direct)
//   time-outs    connect: the request's; read: the longest wait with no data moving
class CurlStoreTransport : public IStoreTransport {
public:
    explicit CurlStoreTransport(std::string caBundle, LocalClock clock = SystemLocalTime, ProxySource proxy = {});
    std::optional<std::string> Post(const StoreRequest& request) override;

    static constexpr const char* kUserAgent = CurlTransfer::kUserAgent;

private:
    std::string caBundle_;
    LocalClock clock_;
    ProxySource proxy_;
};

}  // namespace quillby
