/*
 * Picks a proxy for a URL from the conventional proxy environment variables, honouring no_proxy.
 * ProxyForUrl splits the URL into scheme and host. It returns an empty string, meaning direct,
 * when the host matches the no_proxy list. Otherwise it takes the scheme's own variable and falls
 * back to all_proxy, then ALL_PROXY.
 */
#include "core/ws/EnvironmentProxy.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace quillby {
namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    // An unset variable and an empty one look the same to every caller.
    return v == nullptr ? std::string() : std::string(v);
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Scheme and host of an absolute URL ("https://host:port/path").
void SplitUrl(const std::string& url, std::string& scheme, std::string& host)
{
    // Without "://" both outputs stay empty, so no_proxy is skipped and only the all_proxy
    // variables can apply.
    const auto colon = url.find("://");
    if (colon == std::string::npos)
        return;
    scheme = Lower(url.substr(0, colon));
    std::string rest = url.substr(colon + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // rfind takes the last '@', so user information containing '@' is still removed whole.
    if (const auto at = rest.rfind('@'); at != std::string::npos)
        rest = rest.substr(at + 1);
    // A bracketed IPv6 host is returned without its brackets, to compare with no_proxy entries.
    if (!rest.empty() && rest[0] == '[') {
        host = rest.substr(1, rest.find(']') - 1);
    } else {
        host = rest.substr(0, rest.find(':'));
    }
    host = Lower(host);
}

}  // namespace

bool HostMatchesNoProxy(const std::string& host, const std::string& noProxyList)
{
    std::istringstream list(noProxyList);
    std::string entry;
    const std::string h = Lower(host);
    while (std::getline(list, entry, ',')) {
        entry = Lower(Trim(entry));
        if (entry.empty())
            continue;
        if (entry == "*")
            return true;
        if (entry[0] != '[') {
            // Drops a ":port" only when the entry has exactly one colon, so a bare IPv6 address
            // like "::1" keeps its colons.
            if (const auto colon = entry.find(':'); colon != std::string::npos && entry.find(':', colon + 1) == std::string::npos)
                entry = entry.substr(0, colon);
        }
        if (entry[0] == '.')
            entry = entry.substr(1);
        if (h == entry)
            return true;
        // The dot check makes "example.org" match "a.example.org" but not "badexample.org"; a
        // leading dot on the entry was already removed, so ".example.org" behaves the same.
        if (h.size() > entry.size() && h.compare(h.size() - entry.size(), entry.size(), entry) == 0
            && h[h.size() - entry.size() - 1] == '.')
            return true;
    }
    return false;
}

std::string ProxyForUrl(const std::string& url)
{
    std::string scheme, host;
    SplitUrl(url, scheme, host);
    std::string noProxy = Env("no_proxy");
    if (noProxy.empty())
        noProxy = Env("NO_PROXY");
    // An empty no_proxy list matches no host, so every host then goes to the proxy lookup.
    if (!host.empty() && HostMatchesNoProxy(host, noProxy))
        return {};
    std::string proxy;
    if (scheme == "https") {
        proxy = Env("https_proxy");
        if (proxy.empty())
            proxy = Env("HTTPS_PROXY");
    } else if (scheme == "http") {
        proxy = Env("http_proxy");
    }
    if (proxy.empty())
        proxy = Env("all_proxy");
    if (proxy.empty())
        proxy = Env("ALL_PROXY");
    // Surrounding spaces and tabs are dropped; a value of only blanks yields the empty string,
    // meaning direct.
    return Trim(proxy);
}

}  // namespace quillby
