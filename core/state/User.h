#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace quillby {

// The signed-in user. Read and written on the user-interface thread, except ColorMode, which the
// page render thread reads while the user-interface thread may change it. A background task copies
// the fields it needs (token, user name) when it starts.
struct TUser {
    std::string UserName;
    std::string UserId;  // decimal digits; on disk only in users.enc_user_id
    std::string Token;  // on disk only in users.enc_token
    std::string FirstName;
    std::string LastName;
    std::string Gender;
    std::string Birthday;  // "yyyy-mm-dd"
    std::string Email;
    std::string DisplayName;
    std::string MyBooksVersion = "0";  // "0" makes the first synchronisation ask for the whole list
    std::atomic<int32_t> ColorMode {0};  // 0 day, 1 night, 2 sepia
    bool FacebookMatched = false;

    TUser() = default;
    TUser(const TUser& other);
    TUser& operator=(const TUser& other);
};

}  // namespace quillby
