#pragma once

#include <string>

#include "app/seams/AppServices.h"
#include "core/state/Global.h"

namespace quillby {

// Keeps a signed-in user on disk the one way every sign-in does: the users row (whether the
// account is matched with Facebook, the name, the stored credential and the profile) in one
// transaction, then "nuv device id". False when the row could not be written; then nothing is
// stored and the start-up finds nobody signed in.
bool StoreSignedInUser(IUserRow& users, ICredentialCodec& credentials, ISettingsStore& settings,
                       const std::string& deviceId, const TUser& user);

}  // namespace quillby
