#pragma once

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillby::test {

// A teststore process on free ports with a data folder of its own; stopped with SIGTERM.
class TeststoreProcess {
public:
    explicit TeststoreProcess(std::filesystem::path dataFolder = {}, std::vector<std::string> extraArgs = {});
    ~TeststoreProcess();
    TeststoreProcess(const TeststoreProcess&) = delete;
    TeststoreProcess& operator=(const TeststoreProcess&) = delete;

    // Sends SIGTERM and waits; returns the exit status (0 for a clean stop).
    int Stop();

    const std::string& Http() const { return ready_.at("http"); }
    const std::string& Https() const { return ready_.at("https"); }
    const std::string& Provider() const { return ready_.at("provider"); }
    const std::string& CaFile() const { return ready_.at("ca"); }
    const std::filesystem::path& DataFolder() const { return data_; }
    std::string ApiUrl() const { return Https() + "/private/nuv/api/released/index.php"; }
    std::string Control() const { return Http() + "/__control"; }

private:
    std::filesystem::path data_;
    pid_t pid_ = -1;
    std::map<std::string, std::string> ready_;
};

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
