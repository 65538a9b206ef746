#pragma once

#include "app/seams/AppServices.h"
#include "app/sync/SyncSeams.h"
#include "core/state/Global.h"
#include "core/state/StoredCredential.h"

namespace quillby {

// Clears the stored credential whatever the store would answer a logout, so the next start-up
// shows the login instead of the same rejected token, and asks for the login again.
class CredentialSignOut final : public ISignOut {
public:
    CredentialSignOut(IUserRow& users, TGlobal& global) : users_(users), global_(global) { }
    void SignOut() override
    {
        users_.Set("enc_token", kNoToken);
        global_.ReloginNeeded = true;
    }

private:
    IUserRow& users_;
    TGlobal& global_;
};

}  // namespace quillby
