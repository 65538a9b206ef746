#pragma once

#include <string>

namespace quillby::account {

// What a store reply means to the dialog that sent the request: whether it worked, and the
// message to show. An empty or unreadable reply ("status"."success" or "status"."message"
// missing) gives the offline message.
struct ReplyOutcome {
    bool succeeded = false;
    std::string message;
    bool operator==(const ReplyOutcome&) const = default;
};

ReplyOutcome ReadSignUpReply(const std::string& reply);
ReplyOutcome ReadProfileSaveReply(const std::string& reply);
ReplyOutcome ReadPasswordChangeReply(const std::string& reply);

// The profile members of a getUserInfo reply.
struct ProfileInfo {
    std::string firstName;
    std::string lastName;
    std::string gender;
    std::string birthday;
    std::string email;
    std::string newsLetter;
    bool operator==(const ProfileInfo&) const = default;
};

struct UserInfoReply {
    enum class Kind {
        Offline,  // no reply at all
        Unusable,  // not JSON, no "data" object, or success other than "True"
        Profile,
    };
    Kind kind = Kind::Offline;
    ProfileInfo profile;  // only for Kind::Profile
};
UserInfoReply ReadUserInfoReply(const std::string& reply);

}  // namespace quillby::account
