/*
 * Test double for ILoginStore that returns preset reply strings and records each call as
 * "kind:argument". The login call blocks while hold is true, so a test can observe the form while
 * a request is running; Release clears hold and wakes the waiter. Reply builds the store's JSON
 * envelope, and kGoodLogin and kGoodInfo are complete successful replies.
 */
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "app/seams/AppServices.h"

namespace quillby::test {

// Scripted store replies; optionally holds the login call until released.
class FakeStore : public ILoginStore {
public:
    std::string loginReply;
    std::string userInfoReply;
    std::string newPasswordReply;

    // The mutex guards calls, hold and lastPassword, which a worker thread and the test thread may
    // touch at the same time.
    std::mutex mutex;
    std::condition_variable released;
    bool hold = false;
    std::vector<std::string> calls;
    std::string lastPassword;

    // The first three arguments are ignored; only the user name is logged and the password is kept
    // for checks.
    std::string UserLoginStartNuvAndKWP(const std::string&, const std::string&, const std::string&,
                                        const std::string& userName, const std::string& password) override
    {
        std::unique_lock lock(mutex);
        calls.push_back("login:" + userName);
        lastPassword = password;
        // The wait releases the mutex while blocked, so CallCount and Release can run; it returns
        // at once when hold is false, and the predicate guards against spurious wakeups.
        released.wait(lock, [this] { return !hold; });
        return loginReply;
    }
    std::string GetUserInfo(const std::string& token) override
    {
        std::lock_guard lock(mutex);
        calls.push_back("info:" + token);
        return userInfoReply;
    }
    std::string RequestNewPassword(const std::string& userName) override
    {
        std::lock_guard lock(mutex);
        calls.push_back("forget:" + userName);
        return newPasswordReply;
    }
    // hold is cleared under the lock before notifying, so the waiting login sees the change when
    // it wakes.
    void Release()
    {
        {
            std::lock_guard lock(mutex);
            hold = false;
        }
        released.notify_all();
    }
    size_t CallCount()
    {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

// For example, Reply("False", "X") gives {"status":{"success":"False","message":"X"}}; rest is
// spliced in after the status object, so it must start with a comma.
inline std::string Reply(const std::string& success, const std::string& message, const std::string& rest = "")
{
    return R"({"status":{"success":")" + success + R"(","message":")" + message + R"("})" + rest + "}";
}

// The token tok-9 and user id 42 are what the tests check after a sign-in.
inline const std::string kGoodLogin =
    Reply("True", "", R"(,"data":{"token":"tok-9","user_id":"42","username":"demo"})");
// facebook_id "YES" is what makes the sign-in report a Facebook match.
inline const std::string kGoodInfo = Reply(
    "True", "",
    R"(,"data":{"user_id":"42","username":"demo","user_firstname":"Dara","user_lastname":"Demo","user_gender":"F",)"
    R"("user_birthday":"1990-01-02","display_name":"Dara D","email":"dara@example.org","facebook_id":"YES"})");

}  // namespace quillby::test
