#pragma once

#include <string>

namespace quillby {

class StoreClient;

// The values of a sign-up, as the store takes them (gender "0"/"1"/"2", news letter "1"/"0",
// birthday "yyyy-mm-dd 00:00:00" or empty). `facebook`: the social sign-up, which sends the
// profile's id in place of a password.
struct SignUpRequest {
    bool facebook = false;
    std::string facebookId;
    std::string userName;
    std::string password;
    std::string firstName;
    std::string lastName;
    std::string gender;
    std::string birthday;
    std::string email;
    std::string newsLetter;
    std::string displayName;
    bool operator==(const SignUpRequest&) const = default;
};

// The values of a profile save; `password` is the user's current one, which the store checks.
struct ProfileRequest {
    std::string token;
    std::string email;
    std::string displayName;
    std::string firstName;
    std::string lastName;
    std::string gender;
    std::string birthday;
    std::string password;
    std::string newsLetter;
    bool operator==(const ProfileRequest&) const = default;
};

// The store methods of the account dialogs; each returns the raw reply, "" on any failure.
// Called on the task pool.
class IAccountStore {
public:
    virtual ~IAccountStore() = default;
    virtual std::string SignUp(const SignUpRequest& request) = 0;
    virtual std::string GetUserInfo(const std::string& token) = 0;
    virtual std::string SaveProfile(const ProfileRequest& request) = 0;
    virtual std::string ChangePassword(const std::string& token, const std::string& currentPassword,
                                       const std::string& newPassword) = 0;
};

// The account methods on the process's one store client.
class StoreAccountStore final : public IAccountStore {
public:
    explicit StoreAccountStore(StoreClient& client) : client_(client) { }
    std::string SignUp(const SignUpRequest& request) override;
    std::string GetUserInfo(const std::string& token) override;
    std::string SaveProfile(const ProfileRequest& request) override;
    std::string ChangePassword(const std::string& token, const std::string& currentPassword,
                               const std::string& newPassword) override;

private:
    StoreClient& client_;
};

}  // namespace quillby
