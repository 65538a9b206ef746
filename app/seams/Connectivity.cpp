/*
 * Asks getifaddrs for the network interfaces and stops at the first one that is up and running
 * with an address and counts as connected.
 */
#include "app/seams/Connectivity.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace quillby {

bool SystemConnectivity::IsConnected()
{
    ifaddrs* list = nullptr;
    // A failed interface query is read as offline.
    if (::getifaddrs(&list) != 0)
        return false;
    bool connected = false;
    for (ifaddrs* entry = list; entry && !connected; entry = entry->ifa_next) {
        if (!entry->ifa_addr)
            continue;
        const unsigned flags = entry->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING))
            continue;
        // Loopback counts only when the store is local. Otherwise connected stays false and the
        // loop goes on to the next interface.
        if (flags & IFF_LOOPBACK)
            connected = storeIsLocal_;
        else
            connected = true;
    }
    ::freeifaddrs(list);
    return connected;
}

}  // namespace quillby
