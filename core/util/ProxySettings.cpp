#include "core/util/ProxySettings.h"

#include <cstdlib>
#include <string>

namespace quillby {
namespace {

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

bool ReadProxySettings(TGlobal& global)
{
    const std::string server =
        FirstSet({"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"});
    if (server.empty())
        return false;
    global.SetProxy(server, FirstSet({"no_proxy", "NO_PROXY"}));
    return true;
}

}  // namespace quillby
