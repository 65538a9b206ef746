/*
 * Reads the proxy variables from the environment and picks one server from them for the global
 * settings.
 */
#include "core/util/ProxySettings.h"

#include <cstdlib>
#include <string>

namespace quillby {
namespace {

// The lower-case name comes first in each list, so it wins over the upper-case one. A variable set
// to an empty value counts as unset.
std::string FirstSet(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

}  // namespace

ProxyEnvironment ReadProxyEnvironment()
{
    return {FirstSet({"http_proxy", "HTTP_PROXY"}), FirstSet({"https_proxy", "HTTPS_PROXY"}),
            FirstSet({"all_proxy", "ALL_PROXY"}), FirstSet({"no_proxy", "NO_PROXY"})};
}

bool ReadProxySettings(TGlobal& global)
{
    const ProxyEnvironment env = ReadProxyEnvironment();
    // https_proxy wins over http_proxy, which wins over all_proxy. no_proxy is passed along even
    // when empty.
    const std::string& server = !env.https.empty() ? env.https : !env.http.empty() ? env.http : env.all;
    if (server.empty())
        return false;
    global.SetProxy(server, env.noProxy);
    return true;
}

}  // namespace quillby
