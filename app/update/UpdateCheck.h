#pragma once

#include "core/ws/HttpGet.h"

#include <optional>
#include <string>

namespace quillby {

// What one look at the partner site found.
struct UpdateCheckResult {
    bool connected = false;  // the machine is online and the descriptor came
    bool available = false;  // a later installer is offered and its address answers
    std::string installerUrl;  // the descriptor's first line ("" when none came)
};

// The update check over plain C++: the descriptor from the partner site's web host over plain
// HTTP, the version its installer's name carries, and a probe of the installer's address. Every
// request blocks the calling thread (run it off the user-interface thread) and keeps the store's
// time-outs: 5 s to connect, 30 s without data.
class UpdateCheck {
public:
    // partnerHttpHost: "host" or "host:port"; folder: where "tmp.txt" is written while the
    // descriptor is read (ends in '/'); cancel: ends the requests early (may be null).
    UpdateCheck(IHttpGetter& getter, std::string partnerHttpHost, std::string folder,
                const CancelToken* cancel = nullptr);

    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kReadTimeoutMs = 30000;

    // The descriptor's address; the dialog's check appends a random number (0 to 999) so that no
    // cache answers for the site.
    std::string DescriptorUrl(const std::string& suffix = {}) const;

    // The descriptor's first line, or nothing when it could not be fetched or read.
    std::optional<std::string> FetchInstallerUrl(const std::string& descriptorUrl) const;

    // Whether the installer's address answers 200 or 302 (redirects are not followed, and the
    // body is dropped after the headers).
    bool ProbeInstaller(const std::string& installerUrl) const;

    // The descriptor at `descriptorUrl` offers an installer later than `currentDigits` (as
    // VersionDigits writes them) at an http or https address that answers.
    UpdateCheckResult IsUpdateAvailable(const std::string& descriptorUrl, const std::string& currentDigits) const;

    // The dialog's check: `online` is what the machine's connectivity says; the descriptor is
    // fetched either way, and `connected` needs both.
    UpdateCheckResult Check(bool online, const std::string& descriptorUrl, const std::string& currentDigits) const;

private:
    GetRequest Request(const std::string& url) const;

    IHttpGetter& getter_;
    std::string partnerHttpHost_;
    std::string folder_;
    const CancelToken* cancel_;
};

// Only installers at http and https addresses are fetched.
bool IsInstallerAddressAllowed(const std::string& url);

}  // namespace quillby
