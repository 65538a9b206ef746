#pragma once

#include "core/state/Global.h"

#include <functional>
#include <string>

namespace quillby {

// The proxy for a URL ("host:port" or a proxy URL), or empty text for a direct connection.
using ProxySource = std::function<std::string(const std::string& url)>;

// The proxy rule of every store request: ReadProxySettings is asked first; when it answers true
// the request goes through global's ProxyServer unless its NoProxy list names the URL's host;
// when it answers false the connection is direct.
ProxySource SystemProxySource(TGlobal& global);

// Whether `host` matches a no_proxy list: "*", a host name, or a domain suffix (".example.com" or
// "example.com"); entries may carry a port, which is ignored. Case-insensitive.
bool HostMatchesNoProxy(const std::string& host, const std::string& noProxyList);

// The host of an absolute URL, lower case, without port or brackets.
std::string UrlHost(const std::string& url);

}  // namespace quillby
