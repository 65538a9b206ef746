/*
 * Writes a signed-in user's row, with the id and token encoded against the device id, and then
 * records that device id.
 */
#include "app/login/StoredSignIn.h"

namespace quillby {

bool StoreSignedInUser(IUserRow& users, ICredentialCodec& credentials, ISettingsStore& settings,
                       const std::string& deviceId, const TUser& user)
{
    const bool stored = users.SetAll({
        {"is_facebook_matched", user.FacebookMatched ? "1" : "0"},
        {"user_name", user.UserName},
        {"enc_user_id", credentials.Encode(deviceId, user.UserName, user.UserId)},
        {"enc_token", credentials.Encode(deviceId, user.UserName, user.Token)},
        {"firstname", user.FirstName},
        {"lastname", user.LastName},
        {"gender", user.Gender},
        {"birthday", user.Birthday},
        {"email", user.Email},
        {"display_name", user.DisplayName},
    });
    // The device id is saved only after the row is written, so a failed write leaves no device id
    // behind.
    if (stored)
        settings.Set("nuv device id", deviceId);
    return stored;
}

}  // namespace quillby
