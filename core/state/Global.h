#pragma once

#include "core/state/User.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace quillby {

// The process-wide state of the reader: one instance, owned by the program and passed to whoever
// needs it. Fields that more than one thread touches are atomic or behind a mutex; the others
// belong to the user-interface thread. (The "Loading pages..." panel that the render thread
// captions lives with the main window, not here.)
class TGlobal {
public:
    TGlobal();
    TGlobal(const TGlobal&) = delete;
    TGlobal& operator=(const TGlobal&) = delete;

    // The signed-in user, replaced by a fresh TUser at every start-up run (user-interface thread).
    std::unique_ptr<TUser> CurrentUser;
    // The device identifier, set once per start-up run (user-interface thread).
    std::string DeviceId;
    // The program is to end when the splash close timer next fires.
    std::atomic<bool> QuitRequested {false};
    // A logout took place: closing the main window returns to the login dialog.
    std::atomic<bool> ReloginNeeded {false};
    // The render thread has opened the current page-image book.
    std::atomic<bool> BookOpened {false};
    // The lite-mode hint may be shown when a page-image book opens.
    std::atomic<bool> LiteModeHintEnabled {false};

    // The proxy found by ReadProxySettings ("" when none was ever found) and the hosts that bypass
    // it; safe from any thread.
    std::string ProxyServer() const;
    std::string NoProxy() const;
    void SetProxy(const std::string& server, const std::string& noProxyHosts);  // both at once

private:
    mutable std::mutex proxyMutex_;
    std::string proxyServer_;
    std::string noProxy_;
};

}  // namespace quillby
