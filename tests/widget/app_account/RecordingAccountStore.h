/*
 * Fake account store for widget tests: each call appends one readable line to a list and returns
 * the reply a test assigned to its field beforehand. Calls arrive on the task pool, so the list is
 * guarded by a mutex, and Calls() hands back a copy for the test thread to inspect. StatusReply
 * builds the status-wrapped JSON those replies are made of.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "app/account/AccountStore.h"

namespace quillby::test {

// Records each account call as one readable line and answers with the scripted reply. Called on
// the task pool.
class RecordingAccountStore : public IAccountStore {
public:
    // Replies returned as they stand at the moment of each call; tests assign them before starting
    // the action that makes the call.
    std::string signUpReply;
    std::string userInfoReply;
    std::string saveReply;
    std::string passwordReply;

    std::string SignUp(const SignUpRequest& r) override
    {
        // Every key after the call name is preceded by a space and followed by "=", so tests can
        // search for a field such as " news=0 " inside the line.
        return Record(std::string(r.facebook ? "signUpFacebook" : "signUp") + " id=" + r.facebookId +
                          " user=" + r.userName + " password=" + r.password + " first=" + r.firstName +
                          " last=" + r.lastName + " gender=" + r.gender + " birthday=" + r.birthday +
                          " email=" + r.email + " news=" + r.newsLetter + " display=" + r.displayName,
                      signUpReply);
    }
    std::string GetUserInfo(const std::string& token) override { return Record("getUserInfo " + token, userInfoReply); }
    std::string SaveProfile(const ProfileRequest& r) override
    {
        return Record("saveProfile token=" + r.token + " email=" + r.email + " display=" + r.displayName +
                          " first=" + r.firstName + " last=" + r.lastName + " gender=" + r.gender +
                          " birthday=" + r.birthday + " password=" + r.password + " news=" + r.newsLetter,
                      saveReply);
    }
    std::string ChangePassword(const std::string& token, const std::string& current, const std::string& fresh) override
    {
        return Record("changePassword " + token + " " + current + " " + fresh, passwordReply);
    }

    // Returns a copy taken under the lock, so the test can read it while pool tasks may still
    // record.
    std::vector<std::string> Calls()
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Empties the record under the same lock.
    void Clear()
    {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    // The one place calls are logged; the reply comes back unchanged, so an empty reply stays
    // empty for the dialog to treat as a lost connection.
    std::string Record(const std::string& call, const std::string& reply)
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
        return reply;
    }
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

// For example, StatusReply("True", "") gives {"status":{"success":"True","message":""}}; a rest
// such as ,"data":{...} lands between the status object and the final brace, becoming a sibling
// key of "status".
inline std::string StatusReply(const std::string& success, const std::string& message, const std::string& rest = "")
{
    return R"({"status":{"success":")" + success + R"(","message":")" + message + R"("})" + rest + "}";
}

}  // namespace quillby::test
