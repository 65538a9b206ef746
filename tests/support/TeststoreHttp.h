#pragma once

#include "tests/support/TeststoreProcess.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace quillby::test {

// Requests to the local store with libcurl, as its tests and the reader's end-to-end tests send them.
struct HttpResult {
    long status = 0;
    int curlCode = 0;  // CURLE_OK or the transfer error
    std::string body;
    std::map<std::string, std::string> headers;  // lower-case names
};

// One request with libcurl; HTTPS trusts `caFile` and verifies peer and host.
HttpResult HttpGet(const std::string& url, const std::string& caFile = {}, long timeoutMs = 20000,
                   const std::string& range = {});
HttpResult HttpPost(const std::string& url, const std::string& body, const std::string& contentType,
                    const std::string& caFile = {});
HttpResult HttpDelete(const std::string& url);
// Any verb, with a form body when `body` is not empty; plain HTTP.
HttpResult HttpSend(const std::string& verb, const std::string& url, const std::string& body = {});
// A store request: multipart parts "api", "method", "data" in this order, like the reader sends.
std::string MultipartBody(const std::string& boundary, const std::string& api, const std::string& method,
                          const std::string& data);
HttpResult StoreCall(const TeststoreProcess& store, const std::string& api, const std::string& method,
                     const std::string& data);
nlohmann::json StoreJson(const TeststoreProcess& store, const std::string& api, const std::string& method,
                         const std::string& data);
std::string Base64(const std::string& bytes);
std::string Md5Hex(const std::string& bytes);
// Signs the demo account in and returns its token.
std::string DemoToken(const TeststoreProcess& store);

}  // namespace quillby::test
