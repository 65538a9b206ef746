/*
 * Forwards each account request to the matching StoreClient web-service call and returns its reply
 * text unchanged. A sign-up picks between two calls by the facebook flag; the social call sends
 * facebookId and no password.
 */
#include "app/account/AccountStore.h"

#include "core/ws/StoreClient.h"

namespace quillby {

std::string StoreAccountStore::SignUp(const SignUpRequest& r)
{
    if (r.facebook) {
        // Takes the same members as the password call, in the same order, with facebookId in the
        // password's place.
        return client_.WsCreateUserFBWithVerify(r.facebookId, r.userName, r.firstName, r.lastName, r.gender, r.birthday,
                                                r.email, r.newsLetter, r.displayName);
    }
    return client_.WsCreateUserWithVerify(r.userName, r.password, r.firstName, r.lastName, r.gender, r.birthday,
                                          r.email, r.newsLetter, r.displayName);
}

std::string StoreAccountStore::GetUserInfo(const std::string& token)
{
    return client_.WsGetUserInfo(token);
}

std::string StoreAccountStore::SaveProfile(const ProfileRequest& r)
{
    return client_.WsSetUserInfoNuv(r.token, r.email, r.displayName, r.firstName, r.lastName, r.gender, r.birthday,
                                    r.password, r.newsLetter);
}

std::string StoreAccountStore::ChangePassword(const std::string& token, const std::string& currentPassword,
                                              const std::string& newPassword)
{
    return client_.WsChangePassword(token, currentPassword, newPassword);
}

}  // namespace quillby
