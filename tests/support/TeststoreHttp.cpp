/*
 * Wraps libcurl's easy interface for tests that talk to a store process over HTTP. Perform sets
 * the shared options, collects body and headers, and lets each caller's setup function add
 * method-specific options before the request runs. HttpGet, HttpPost and HttpSend build on it.
 * StoreCall and StoreJson post a multipart form with the fields api, method and data to the
 * store's API URL, trusting its CA file. Base64 and Md5Hex are OpenSSL helpers for building
 * request data.
 */
#include "tests/support/TeststoreHttp.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace quillby::test {
namespace {

size_t Collect(char* data, size_t size, size_t n, void* out)
{
    static_cast<std::string*>(out)->append(data, size * n);
    // Returning the full size tells curl every byte was taken; any other value aborts the
    // transfer.
    return size * n;
}

size_t CollectHeader(char* data, size_t size, size_t n, void* out)
{
    std::string line(data, size * n);
    // Lines without a colon, such as the status line and the blank line that ends the headers, are
    // skipped.
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string key = line.substr(0, colon);
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' '))
            value.erase(0, 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
            value.pop_back();
        (*static_cast<std::map<std::string, std::string>*>(out))[key] = value;
    }
    return size * n;
}

HttpResult Perform(const std::string& url, const std::string& caFile, long timeoutMs,
                   const std::function<void(CURL*)>& setup)
{
    HttpResult result;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Keeps curl from using signals for its timeouts, which matters when requests run off the main
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    setup(curl);
    result.curlCode = curl_easy_perform(curl);
    // Read even when curl_easy_perform failed, so callers check curlCode before status.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_cleanup(curl);
    return result;
}

}  // namespace

HttpResult HttpGet(const std::string& url, const std::string& caFile, long timeoutMs, const std::string& range)
{
    return Perform(url, caFile, timeoutMs, [&](CURL* curl) {
        if (!range.empty())
            curl_easy_setopt(curl, CURLOPT_RANGE, range.substr(6).c_str());
    });
}

HttpResult HttpPost(const std::string& url, const std::string& body, const std::string& contentType,
                    const std::string& caFile)
{
    curl_slist* headers = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
    HttpResult r = Perform(url, caFile, 30000, [&](CURL* curl) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        // An explicit size sends the whole body even if it holds zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    });
    // The header list is freed only after the request has run, since curl reads it during the
    // transfer.
    curl_slist_free_all(headers);
    return r;
}

HttpResult HttpDelete(const std::string& url)
{
    return HttpSend("DELETE", url);
}

HttpResult HttpSend(const std::string& verb, const std::string& url, const std::string& body)
{
    // Uses no CA file and a 10 s limit; without an explicit size, curl sends the body up to its
    // first zero byte.
    return Perform(url, {}, 10000, [&](CURL* curl) {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
        if (!body.empty())
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    });
}

std::string MultipartBody(const std::string& boundary, const std::string& api, const std::string& method,
                          const std::string& data)
{
    std::string body;
    for (const auto& [name, value] : {std::pair {"api", api}, {"method", method}, {"data", data}})
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    // Each field is one part after a "--" boundary line; the closing boundary ends with a second
    // "--".
    return body + "--" + boundary + "--\r\n";
}

HttpResult StoreCall(const TeststoreProcess& store, const std::string& api, const std::string& method,
                     const std::string& data)
{
    const std::string boundary = "--------121326191500123";
    return HttpPost(store.ApiUrl(), MultipartBody(boundary, api, method, data),
                    "multipart/form-data; boundary=" + boundary, store.CaFile());
}

nlohmann::json StoreJson(const TeststoreProcess& store, const std::string& api, const std::string& method,
                         const std::string& data)
{
    const HttpResult r = StoreCall(store, api, method, data);
    // Any transport failure or non-200 status throws, naming both codes; a body that is not JSON
    // makes parse throw.
    if (r.curlCode != CURLE_OK || r.status != 200)
        throw std::runtime_error("store call failed: " + std::to_string(r.curlCode) + " " + std::to_string(r.status));
    return nlohmann::json::parse(r.body);
}

std::string Base64(const std::string& bytes)
{
    // Leaves room for four characters per started group of three bytes, plus the terminating zero
    // EVP_EncodeBlock writes. The 8-byte password gives 4 * 3 + 1 = 13, trimmed to the 12
    // returned.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string Md5Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    std::string out;
    char hex[3];
    // Two lower-case hex digits per digest byte, so a 16-byte MD5 digest gives 32 characters.
    for (unsigned i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        out += hex;
    }
    return out;
}

std::string DemoToken(const TeststoreProcess& store)
{
    const auto reply = StoreJson(
        store, "KWP", "userLoginStartNuvAndKWP",
        R"({"device_id":"d1","device_name":"pc","facebook_id":"","username":"demo","password":")" + Base64("demo1234") +
            R"(","app_id":"ZVR","app_platform":"WIN", "app_ver":"2.1.3.187","app_type_id":"2"})");
    // Throws when the reply lacks data.token or when it is not a string.
    return reply.at("data").at("token").get<std::string>();
}

}  // namespace quillby::test
