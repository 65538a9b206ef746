#pragma once

#include "core/state/Global.h"

#include <string>

namespace quillby {

// The proxy variables of the environment, each read lower case first, then upper case; empty
// when not set.
struct ProxyEnvironment {
    std::string http;  // http_proxy: for http addresses
    std::string https;  // https_proxy: for https addresses
    std::string all;  // all_proxy: for either, when its own is not set
    std::string noProxy;  // no_proxy: hosts reached directly
};
ProxyEnvironment ReadProxyEnvironment();

// The system proxy, from the environment: https_proxy, then http_proxy, then all_proxy. True when
// one is set; then global's ProxyServer holds it unchanged (for example "http://proxy:3128") and
// NoProxy holds no_proxy. False leaves both as they were. Which proxy an address goes through is
// the proxy rule's choice (core/ws/ProxyRule.h). Safe from any thread.
bool ReadProxySettings(TGlobal& global);

}  // namespace quillby
