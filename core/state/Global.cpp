#include "core/state/Global.h"

namespace quillby {

// Starts with an empty, non-null signed-in user, so CurrentUser can be dereferenced before any
// sign-in.
TGlobal::TGlobal() : CurrentUser(std::make_unique<TUser>())
{ }

std::string TGlobal::ProxyServer() const
{
    std::lock_guard lock(proxyMutex_);
    return proxyServer_;
}

std::string TGlobal::NoProxy() const
{
    std::lock_guard lock(proxyMutex_);
    return noProxy_;
}

void TGlobal::SetProxy(const std::string& server, const std::string& noProxyHosts)
{
    std::lock_guard lock(proxyMutex_);
    // Both values change under one lock, so a reader never sees one call's server with another
    // call's bypass list.
    proxyServer_ = server;
    noProxy_ = noProxyHosts;
}

}  // namespace quillby
