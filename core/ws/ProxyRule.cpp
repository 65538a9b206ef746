/*
 * Decides per URL whether a request goes direct or through a proxy named in the environment.
 * UrlScheme and UrlHost pull the parts out of the address, and HostMatchesNoProxy checks the host
 * against the no_proxy list. ProxyForUrl then picks the scheme's own proxy or the shared one.
 * SystemProxySource wraps this in a function that asks ReadProxySettings and rereads the
 * environment on every call.
 */
#include "core/ws/ProxyRule.h"

#include "core/util/ProxySettings.h"
#include "core/util/TextUtil.h"

#include <sstream>

namespace quillby {
bool HostMatchesNoProxy(const std::string& host, const std::string& noProxyList)
{
    std::istringstream list(noProxyList);
    std::string entry;
    const std::string h = AsciiLower(host);
    while (std::getline(list, entry, ',')) {
        entry = AsciiLower(Trim(entry));
        if (entry.empty())
            continue;
        if (entry == "*")
            return true;
        // A bracketed entry such as [::1]:8080 keeps only the address inside the brackets. An
        // unbracketed one loses a port only when it has exactly one colon, so a bare IPv6 address
        // like ::1 stays whole.
        if (entry[0] == '[') {
            entry = entry.substr(1, entry.find(']') - 1);
        } else if (const auto colon = entry.find(':');
                   colon != std::string::npos && entry.find(':', colon + 1) == std::string::npos) {
            entry = entry.substr(0, colon);  // host:port
        }
        if (entry.empty())
            continue;
        if (entry[0] == '.')
            entry = entry.substr(1);
        if (h == entry)
            return true;
        // A suffix matches only on a label boundary: the entry example.com matches a.example.com
        // but not badexample.com.
        if (h.size() > entry.size() && h.compare(h.size() - entry.size(), entry.size(), entry) == 0 &&
            h[h.size() - entry.size() - 1] == '.')
            return true;
    }
    return false;
}

std::string UrlHost(const std::string& url)
{
    const auto colon = url.find("://");
    std::string rest = colon == std::string::npos ? url : url.substr(colon + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string::npos)
        rest = rest.substr(at + 1);
    const std::string host =
        !rest.empty() && rest[0] == '[' ? rest.substr(1, rest.find(']') - 1) : rest.substr(0, rest.find(':'));
    return AsciiLower(host);
}

std::string UrlScheme(const std::string& url)
{
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return {};
    for (size_t i = 1; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return AsciiLower(url.substr(0, colon));
}

std::string ProxyForUrl(const std::string& url, const ProxyEnvironment& env)
{
    const std::string scheme = UrlScheme(url);
    if (scheme != "https" && scheme != "http")
        return {};
    if (HostMatchesNoProxy(UrlHost(url), env.noProxy))
        return {};
    const std::string own = Trim(scheme == "https" ? env.https : env.http);
    return !own.empty() ? own : Trim(env.all);
}

ProxySource SystemProxySource(TGlobal& global)
{
    // global is captured by reference, so it must outlive the returned function.
    return [&global](const std::string& url) -> std::string {
        if (!ReadProxySettings(global))
            return {};
        return ProxyForUrl(url, ReadProxyEnvironment());
    };
}

}  // namespace quillby
