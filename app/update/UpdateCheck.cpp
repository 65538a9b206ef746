/*
 * Checks the partner site for an update. The descriptor is fetched into a temporary file and its
 * first line is read as the installer's address. The version that the address carries is compared
 * with the running one, and only a later version at an http or https address has its installer
 * probed. Every request is built by Request, which gives it the same time-outs and the optional
 * cancel token.
 */
#include "app/update/UpdateCheck.h"

#include "app/update/UpdateVersion.h"
#include "core/util/Files.h"

#include <filesystem>

namespace quillby {
namespace {

constexpr const char* kDescriptorPath = "/download/nuv/windows-elibrary/updateVer.php?action=New";

bool StartsWith(const std::string& text, const char* prefix)
{
    // rfind from position 0 can only match at the start, so this is a prefix test.
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

bool IsInstallerAddressAllowed(const std::string& url)
{
    return (StartsWith(url, "http://") && url.size() > 7) || (StartsWith(url, "https://") && url.size() > 8);
}

UpdateCheck::UpdateCheck(IHttpGetter& getter, std::string partnerHttpHost, std::string folder,
                         const CancelToken* cancel)
    : getter_(getter), partnerHttpHost_(std::move(partnerHttpHost)), folder_(std::move(folder)), cancel_(cancel)
{ }

GetRequest UpdateCheck::Request(const std::string& url) const
{
    GetRequest request;
    request.url = url;
    request.connectTimeoutMs = kConnectTimeoutMs;
    request.stallLimitMs = kReadTimeoutMs;
    request.cancel = cancel_;
    return request;
}

std::string UpdateCheck::DescriptorUrl(const std::string& suffix) const
{
    // The suffix is appended right after "action=New": with host "host:8080" and suffix "42", the
    // address ends in "action=New42".
    return "http://" + partnerHttpHost_ + kDescriptorPath + suffix;
}

std::optional<std::string> UpdateCheck::FetchInstallerUrl(const std::string& descriptorUrl) const
{
    const std::string temp = folder_ + "tmp.txt";
    const GetResult result = getter_.GetToFile(Request(descriptorUrl), temp);
    if (!result.Ok())
        return std::nullopt;
    const auto text = ReadWholeFile(temp);
    std::error_code ec;
    // The error_code overload keeps a failed remove from throwing.
    std::filesystem::remove(temp, ec);
    if (!text)
        return std::nullopt;
    // The text up to the first CR or LF; a text with neither is returned whole, and an empty file
    // gives "".
    return text->substr(0, text->find_first_of("\r\n"));
}

bool UpdateCheck::ProbeInstaller(const std::string& installerUrl) const
{
    GetRequest request = Request(installerUrl);
    request.followRedirects = false;
    request.maxMemoryBytes = 0;  // the first byte of the body ends the transfer: only the status counts
    const GetResult result = getter_.GetToMemory(request);
    // 302 counts as an answer because redirects are not followed.
    return result.status == 200 || result.status == 302;
}

UpdateCheckResult UpdateCheck::IsUpdateAvailable(const std::string& descriptorUrl,
                                                 const std::string& currentDigits) const
{
    UpdateCheckResult out;
    const auto installer = FetchInstallerUrl(descriptorUrl);
    if (!installer)
        return out;
    // connected is set once the descriptor has been read, even if no later version is offered.
    out.connected = true;
    out.installerUrl = *installer;
    const auto offered = OfferedVersionDigits(*installer);
    // The probe runs only for a later version at an allowed address.
    if (!offered || !IsLaterVersion(*offered, currentDigits) || !IsInstallerAddressAllowed(*installer))
        return out;
    out.available = ProbeInstaller(*installer);
    return out;
}

UpdateCheckResult UpdateCheck::Check(bool online, const std::string& descriptorUrl,
                                     const std::string& currentDigits) const
{
    // The connection test fetches the descriptor once; the availability test fetches it again with
    // the address the caller chose.
    const bool connected = FetchInstallerUrl(DescriptorUrl()).has_value() && online;
    // The fetch is the left operand of &&, so it runs even when online is false.
    if (!connected)
        return {};
    UpdateCheckResult out = IsUpdateAvailable(descriptorUrl, currentDigits);
    // connected stays true even when the second fetch failed; then available is false and
    // installerUrl is empty.
    out.connected = true;
    return out;
}

}  // namespace quillby
