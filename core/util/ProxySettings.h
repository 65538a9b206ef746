#pragma once

#include "core/state/Global.h"

namespace quillby {

// The system proxy, from the environment: https_proxy, then http_proxy, then all_proxy (each in
// lower case first, then upper case). True when one is set; then global's ProxyServer holds it
// unchanged (for example "http://proxy:3128") and NoProxy holds no_proxy. False leaves both as
// they were. Safe from any thread.
bool ReadProxySettings(TGlobal& global);

}  // namespace quillby
