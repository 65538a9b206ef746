#pragma once

#include "core/state/Global.h"
#include "core/util/ProxySettings.h"

#include <functional>
#include <string>

namespace quillby {

// The proxy for a URL ("host:port" or a proxy URL), or empty text for a direct connection.
using ProxySource = std::function<std::string(const std::string& url)>;

// The proxy rule of every request: ReadProxySettings is asked first (it keeps global's record of
// the system proxy); when it answers true the request goes through the proxy ProxyForUrl picks
// from the environment; when it answers false the connection is direct.
ProxySource SystemProxySource(TGlobal& global);

// The proxy of `url` by its scheme: https_proxy for https addresses, http_proxy for http ones,
// all_proxy for either when its own is not set. Empty (direct) for a host that no_proxy names and
// for any other scheme. Surrounding blanks are dropped.
std::string ProxyForUrl(const std::string& url, const ProxyEnvironment& env);

// Whether `host` matches a no_proxy list: "*", a host name, or a domain suffix (".example.com" or
// "example.com"); entries may carry a port, which is ignored. Case-insensitive.
bool HostMatchesNoProxy(const std::string& host, const std::string& noProxyList);

// The host of an absolute URL, lower case, without port or brackets.
std::string UrlHost(const std::string& url);

// The scheme of a URL, lower case ("https"); empty text for a relative one.
std::string UrlScheme(const std::string& url);

}  // namespace quillby
