// The profile and password dialogs against the local store: what they save is what the store
// answers afterwards, and each refusal it gives is shown without touching anything local.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "app/account/AccountStore.h"
#include "app/account/FormChangePassword.h"
#include "app/account/FormEditUser.h"
#include "core/state/Global.h"
#include "core/ws/CurlStoreTransport.h"
#include "core/ws/StoreClient.h"
#include "core/ws/StoreReply.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TeststoreHttp.h"
#include "tests/support/TeststoreProcess.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

using namespace test;

// Runs the local store process and connects the curl transport and the store client to it. Fake
// services for user rows, language and messages let the tests read what the dialogs wrote and
// showed.
class AccountTeststoreTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the store starts first, so its CA file and addresses
    // exist when the transport and client are made.
    TeststoreProcess store {MakeTempDir("teststore")};
    CurlStoreTransport transport {store.CaFile()};
    StoreClient client {transport, StoreEndpoints {store.ApiUrl(), store.Http() + StoreEndpoints::kApiPath},
                        "QuillbyDemo", "2.1.3.187"};
    StoreAccountStore accounts {client};
    FakeUserRow users;
    FakeLanguage language;
    FakeMessages messages;
    TGlobal global;
    TaskPool pool {2};

    // Signs the global user in as demo with a token from the store. The display name set here must
    // stay until a save succeeds.
    void SetUp() override
    {
        global.CurrentUser = std::make_unique<TUser>();
        global.CurrentUser->UserName = "demo";
        global.CurrentUser->Token = DemoToken(store);
        global.CurrentUser->DisplayName = "Dara D";
    }
    // Finds the line edit by object name. An ASSERT in this void helper ends only the helper, not
    // the calling test.
    static void Set(QWidget* form, const char* name, const QString& text)
    {
        auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
    }
    template <typename Dialog>
    static void ClickAndWait(Dialog& dialog, const char* button)
    {
        // The spy exists before the click, so a request that finishes quickly is still caught.
        QSignalSpy finished(&dialog, &Dialog::RequestFinished);
        dialog.template findChild<QPushButton*>(QString::fromLatin1(button))->click();
        ASSERT_TRUE(finished.wait(20000));
    }
    // Asks the store directly with fixed arguments, so the answer reflects the store's password,
    // not the dialog's. True only when the reply parses and Success is "True".
    bool SignsIn(const std::string& password)
    {
        const auto reply = StoreReply::Parse(
            client.WsUserLoginStartNuvAndKWP("0123456789abcdef0123456789abcdef", "host", "", "demo", password));
        return reply && reply->Success() == "True";
    }
};

TEST_F(AccountTeststoreTest, ASavedProfileIsWhatTheStoreAnswersAfterwards)
{
    TEditUser profile({accounts, users, language, messages, pool}, global);
    QSignalSpy loaded(&profile, &TEditUser::RequestFinished);
    profile.show();
    ASSERT_TRUE(loaded.wait(20000));
    ASSERT_EQ(users.transactions.size(), 1u);  // the opening keeps the store's profile
    // Cleared so later checks see only writes made by saving.
    users.transactions.clear();

    Set(&profile, "EditFirstName", "Darika");
    Set(&profile, "EditDisplayName", "Darika D");
    struct Refusal {
        QString password;
        QString email;
        std::string message;
    };
    // A wrong password and an email already in use must each show the store's refusal, keep the
    // dialog open and change nothing locally.
    for (const Refusal& r :
         std::vector<Refusal> {{"wrong-one", "demo@quillby.test",
                                "Edit profile not success.\rError type USERSetUserInfoNuvIncorrectPassword"},
                               {"demo1234", "bigshelf@quillby.test",
                                "Edit profile not success.\rError type USERSetUserInfoNuvAlreadyHaveEmail"}}) {
        SCOPED_TRACE(r.message);
        Set(&profile, "EditPassword", r.password);
        Set(&profile, "EditEmail", r.email);
        messages.shown.clear();
        ClickAndWait(profile, "ButtonConfirm");
        EXPECT_EQ(messages.shown, std::vector<std::string> {r.message});
        EXPECT_TRUE(profile.isVisible());
        EXPECT_TRUE(users.transactions.empty());
        EXPECT_EQ(global.CurrentUser->DisplayName, "Dara D");
    }

    // With the right password and the user's own email the save succeeds: the dialog closes, and
    // the new display name reaches both the global user and the user rows.
    Set(&profile, "EditPassword", "demo1234");
    Set(&profile, "EditEmail", "demo@quillby.test");
    messages.shown.clear();
    ClickAndWait(profile, "ButtonConfirm");
    EXPECT_EQ(messages.shown, std::vector<std::string> {"Successfully edit user info"});
    EXPECT_FALSE(profile.isVisible());
    EXPECT_EQ(global.CurrentUser->DisplayName, "Darika D");
    EXPECT_EQ(users.Get("display_name"), "Darika D");

    // Reading the profile back from the store confirms the save reached it, not just local state.
    const auto info = StoreReply::Parse(client.WsGetUserInfo(global.CurrentUser->Token));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Data("user_firstname"), "Darika");
    EXPECT_EQ(info->Data("display_name"), "Darika D");
    EXPECT_EQ(info->Data("email"), "demo@quillby.test");
}

TEST_F(AccountTeststoreTest, AfterAPasswordChangeOnlyTheNewPasswordSignsIn)
{
    TFormChngPass password({accounts, language, messages, pool}, global);
    password.show();
    // A wrong current password is refused, and the old password still signs in.
    Set(&password, "EditChangePassword", "not-it");
    Set(&password, "EditChangeNewPassword", "fresh5678");
    Set(&password, "EditChangeRetype", "fresh5678");
    ClickAndWait(password, "ButtonChangeConfirm");
    EXPECT_EQ(messages.shown, std::vector<std::string> {"Change password fail"});
    EXPECT_TRUE(password.isVisible());
    EXPECT_TRUE(SignsIn("demo1234"));

    // Only the current password changes; the new and retyped fields keep their values from the
    // first try.
    Set(&password, "EditChangePassword", "demo1234");
    messages.shown.clear();
    ClickAndWait(password, "ButtonChangeConfirm");
    EXPECT_EQ(messages.shown, std::vector<std::string> {"Successfully change password."});
    EXPECT_FALSE(password.isVisible());
    EXPECT_TRUE(SignsIn("fresh5678"));
    EXPECT_FALSE(SignsIn("demo1234"));
    // A password change writes nothing to the local user rows.
    EXPECT_TRUE(users.columns.empty());
}

}  // namespace
}  // namespace quillby
