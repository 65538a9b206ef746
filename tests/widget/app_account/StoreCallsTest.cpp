// What each account dialog hands to the store, one row per dialog and mode: a value in the wrong
// place would reach the store unnoticed, the request bytes themselves are checked in core.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <functional>

#include "app/account/FormChangePassword.h"
#include "app/account/FormCreateUser.h"
#include "app/account/FormEditUser.h"
#include "core/state/Global.h"
#include "tests/widget/app_account/RecordingAccountStore.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

using namespace test;

// Fills one named line edit; a missing name fails the test, but gtest's fatal assertion returns
// only from this helper, so the later Set calls of the same prepare step still run.
void Set(QWidget* form, const char* name, const QString& text)
{
    auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(text);
}
// Unlike Set, a missing child comes back as nullptr without failing; the prepare steps dereference
// it directly, and only the button lookup below checks it.
template <typename T>
T* Get(QWidget* form, const char* name)
{
    return form->findChild<T*>(QString::fromLatin1(name));
}

TEST(StoreCallsTest, EachDialogPassesItsFieldsToTheStore)
{
    // Every reply but the profile load is a "False" status, so no case depends on the store
    // accepting anything; only the call the store received is checked.
    RecordingAccountStore store;
    store.signUpReply = StatusReply("False", "x");
    store.userInfoReply = StatusReply("True", "",
                                      R"(,"data":{"user_firstname":"F","user_lastname":"L",)"
                                      R"("user_gender":"0","user_birthday":"","email":"e@x.th","news_letter":"0"})");
    store.saveReply = StatusReply("False", "x");
    store.passwordReply = StatusReply("False", "x");
    FakeUserRow users;
    FakeLanguage language;
    FakeMessages messages;
    TGlobal global;
    global.CurrentUser = std::make_unique<TUser>();
    global.CurrentUser->Token = "tok-5";
    global.CurrentUser->UserName = "demo";
    global.CurrentUser->DisplayName = "Dee";
    // The dialogs get this pool, and each case waits for RequestFinished after the click rather
    // than reading the store at once.
    TaskPool pool {2};
    TFormCreateUser signUp({store, language, messages, pool});
    TEditUser profile({store, users, language, messages, pool}, global);
    TFormChngPass password({store, language, messages, pool}, global);

    auto fillSignUp = [&] {
        Set(&signUp, "EditUserName", "newuser");
        Set(&signUp, "EditPassword", "secret1");
        Set(&signUp, "EditRetype", "secret1");
        Set(&signUp, "EditEmail", "new@example.org");
        Set(&signUp, "EditDisplayname", "Newbie");
        Set(&signUp, "EditFirstName", "Nina");
        Set(&signUp, "EditLastName", "Neu");
    };
    // Shows the dialog only when it is hidden.
    auto open = [](QDialog& dialog) {
        if (dialog.isVisible())
            return;
        dialog.show();
    };
    struct Case {
        std::string name;
        QDialog* dialog;
        std::function<void()> prepare;
        const char* button;
        std::string call;
    };
    const std::vector<Case> cases = {
        {"sign-up", &signUp,
         [&] {
             open(signUp);
             fillSignUp();
             Get<QRadioButton>(&signUp, "RadioButtonMale")->setChecked(true);
             // The expected call carries this date as 1987-05-17 00:00:00, 543 years earlier, so
             // the year is converted before it reaches the store; the male button gives gender=1
             // and the untouched newsletter box news=1.
             Get<QDateEdit>(&signUp, "DateTimePicker1")->setDate(QDate(2530, 5, 17));
         },
         "ButtonRegister",
         "signUp id= user=newuser password=secret1 first=Nina last=Neu gender=1 birthday=1987-05-17 00:00:00 "
         "email=new@example.org news=1 display=Newbie"},
        {"social sign-up", &signUp,
         [&] {
             // The dialog still holds the first case's typed fields, yet the expected call takes
             // user and email from the given address, leaves password and birthday empty, maps
             // "female" to gender=2 and sends the numeric id.
             signUp.PrepareFacebookSignUp("100000000000002", "ignored", "niran@example.org", "Niran", "Newcomer",
                                          "NiranN", "female", "");
             Get<QCheckBox>(&signUp, "NewsLetterCheckBox")->setChecked(false);
         },
         "ButtonRegister",
         "signUpFacebook id=100000000000002 user=niran@example.org password= first=Niran last=Newcomer gender=2 "
         "birthday= email=niran@example.org news=0 display=NiranN"},
        {"profile", &profile,
         [&] {
             // Editing starts only after RequestFinished, once the loaded profile fields are in
             // place.
             QSignalSpy loaded(&profile, &TEditUser::RequestFinished);
             profile.show();
             ASSERT_TRUE(loaded.wait(5000));
             Set(&profile, "EditPassword", "demo1234");
             Set(&profile, "EditFirstName", "First");
             Get<QRadioButton>(&profile, "RadioButtonFemale")->setChecked(true);
             Get<QCheckBox>(&profile, "NewsLetterCheckBox")->setChecked(true);
         },
         "ButtonConfirm",
         "saveProfile token=tok-5 email=e@x.th display=Dee first=First last=L gender=2 birthday= password=demo1234 "
         "news=1"},
        {"password", &password,
         [&] {
             password.show();
             Set(&password, "EditChangePassword", "old1");
             Set(&password, "EditChangeNewPassword", "new1");
             Set(&password, "EditChangeRetype", "new1");
         },
         "ButtonChangeConfirm", "changePassword tok-5 old1 new1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Cleared after prepare so the profile load's call is not counted; each case expects
        // exactly one call, the button's.
        store.Clear();
        QPushButton* button = Get<QPushButton>(c.dialog, c.button);
        ASSERT_NE(button, nullptr);
        // A Case holds only a QDialog*, so each dialog's own RequestFinished is found by signature
        // through its meta-object; a negative index means the dialog has no such signal.
        const int signal = c.dialog->metaObject()->indexOfSignal("RequestFinished()");
        ASSERT_GE(signal, 0);
        QSignalSpy finished(c.dialog, c.dialog->metaObject()->method(signal));
        button->click();
        ASSERT_TRUE(finished.wait(5000));
        // An exact vector match: an extra or missing call fails just as a misplaced field does.
        EXPECT_EQ(store.Calls(), std::vector<std::string> {c.call});
    }
}

}  // namespace
}  // namespace quillby
