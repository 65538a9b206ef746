#pragma once

#include <string>

namespace quillby {

// The system proxy for `url` as the desktop's environment gives it: https_proxy / HTTPS_PROXY for
// https, http_proxy for http (upper case is not trusted there), then all_proxy / ALL_PROXY; none
// when no_proxy / NO_PROXY lists the host ("*", a host name, or a domain suffix). Empty text means
// a direct connection.
std::string ProxyForUrl(const std::string& url);

// Whether `host` matches a no_proxy list.
bool HostMatchesNoProxy(const std::string& host, const std::string& noProxyList);

}  // namespace quillby
