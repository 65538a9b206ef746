/*
 * Declares the user record and the process-wide state shared with the core library, or defines
 * them locally when the core library's own header cannot be included.
 */
#pragma once

// The application state shared with the core library.
#if __has_include("core/state/Global.h")
#include "core/state/Global.h"
#else
#include <atomic>
#include <memory>
#include <string>

namespace quillby {

struct TUser {
    std::string UserName, UserId, Token, FirstName, LastName, Gender, Birthday, Email, DisplayName;
    std::string MyBooksVersion = "0";
    int ColorMode = 0;
    bool FacebookMatched = false;
};

struct TGlobal {
    std::unique_ptr<TUser> CurrentUser;
    std::string DeviceId;
    std::atomic<bool> QuitRequested{false};
    std::atomic<bool> ReloginNeeded{false};
};

}  // namespace quillby
#endif
