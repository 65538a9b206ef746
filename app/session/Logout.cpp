#include "app/session/Logout.h"

#include "app/seams/MessageBoxes.h"
#include "app/session/SignOutAreas.h"
#include "core/state/StoredCredential.h"

namespace quillby {

namespace {

const char* const kLogoutFailed = "Logout fail.";

std::string Token(const TGlobal& global)
{
    return global.CurrentUser ? global.CurrentUser->Token : std::string();
}

}  // namespace

void Logout::ButtonLogoutClick()
{
    services_.areas.LeavePdfScreen();
    Run();
}

void Logout::Run()
{
    if (loggingOut_)
        return;
    loggingOut_ = true;
    services_.areas.SetBusyCursor(true);
    services_.store.UserLogout(Token(services_.global), [this](LogoutAnswer answer) {
        loggingOut_ = false;
        if (answer == LogoutAnswer::Failed) {
            services_.areas.SetBusyCursor(false);
            services_.messages.Message(services_.messageOwner, QString(), QString::fromLatin1(kLogoutFailed),
                                       MessageIcon::None);
            return;
        }
        SignOutLocally();
    });
}

void Logout::SignOut()
{
    // The store is told, but its answer changes nothing: the token is no good either way.
    services_.store.UserLogout(Token(services_.global), [](LogoutAnswer) {});
    ClearCredential();
    services_.global.ReloginNeeded = true;
    services_.areas.Later([this] { SignOutLocally(); });
}

void Logout::ClearCredential()
{
    const std::vector<std::pair<std::string, std::string>> signedOut = {
        {"enc_token", kNoToken},
        {"mybooks_version", "0"},
        {"user_name", ""},
        {"enc_user_id", ""},
    };
    if (!services_.users.SetAll(signedOut)) {
        // Whatever else fails to be written, the stored sign-in must not survive.
        services_.users.Set("enc_token", kNoToken);
    }
}

void Logout::SignOutLocally()
{
    ISignOutAreas& areas = services_.areas;
    areas.StopSyncTimer();
    areas.EmptyCollectionMenus();
    areas.EmptyBookList();
    areas.HideCoverViews();
    services_.global.QuitRequested = false;
    services_.global.ReloginNeeded = true;
    ClearCredential();
    areas.ForgetArchiveMigrationAsked();
    services_.facebookToken.clear();
    areas.StopTaskTimers();
    areas.EmptyDownloadQueue();
    areas.EmptySearchBox();
    areas.BreakOffTransfers();
    areas.WaitForBackgroundWork(waitLimit_);
    // A synchronisation writing on the pool when the sign-out began stores its library version
    // with its rows: the signed-out row must not keep it for the next user.
    ClearCredential();
    areas.CloseMainWindow();
}

}  // namespace quillby
