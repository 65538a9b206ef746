/*
 * Drives the profile-editing and password-changing dialogs against a recording account store, fake
 * row, language and message services, and a shared TGlobal whose CurrentUser is the signed-in
 * user. Each dialog hands its store call to the task pool and emits RequestFinished once the
 * answer has been applied, so the tests click or show and then wait on a QSignalSpy for that
 * signal. Assertions cover the widgets, the messages shown with their icons, the store calls
 * recorded, the row transactions written and the CurrentUser fields. The last tests check the
 * forgotten-password form's bare shape and the account menu that opens both dialogs.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

#include "app/account/AccountDialogLinks.h"
#include "app/account/FormChangePassword.h"
#include "app/account/FormEditUser.h"
#include "app/account/FormForgetPassword.h"
#include "app/seams/ForegroundWatch.h"
#include "core/state/Global.h"
#include "tests/widget/app_account/RecordingAccountStore.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

// The texts as the user reads them.
const std::string kOfflineText = "Internet connection appear to be offline.\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้";
const std::string kRequiredFieldEmptyText = "Required field is empty";
const std::string kProfileBadEmailText = "E-Mail is invalid.";
const std::string kProfileSavedText = "Successfully edit user info";
const std::string kNewPasswordsDifferText = "Confirm password does not matched with the new password.";
const std::string kPasswordChangeFailedText = "Change password fail";
const std::string kPasswordChangedText = "Successfully change password.";

using namespace test;

// Body of a user-info reply, starting with a comma so StatusReply can splice it in after the
// status object; its values differ from the user built in SetUp, which lets each test tell whether
// a field came from the reply or from the signed-in user.
const std::string kInfoData =
    R"(,"data":{"user_id":"42","username":"demo","user_firstname":"Dara","user_lastname":"Demo","user_gender":"2",)"
    R"("user_birthday":"1990-01-02","display_name":"not read","email":"dara@example.org","news_letter":"1"})";

// Shared fixture: one recording store, fake row, language and message services, a global state and
// a task pool of size 2, all rebuilt for every test.
class AccountDialogsTest : public ::testing::Test {
protected:
    RecordingAccountStore store;
    FakeUserRow users;
    FakeLanguage language;
    FakeMessages messages;
    TGlobal global;
    TaskPool pool {2};

    // The signed-in user differs from kInfoData in first name, email, gender and birthday, so a
    // test can see whether a loaded profile reached the user and the form.
    void SetUp() override
    {
        global.CurrentUser = std::make_unique<TUser>();
        TUser& user = *global.CurrentUser;
        user.UserName = "demo";
        user.Token = "tok-9";
        user.DisplayName = "Dara D";
        user.FirstName = "Old";
        user.Email = "old@example.org";
        user.Gender = "1";
        user.Birthday = "1980-03-04";
        // By default every store call succeeds; a test overrides only the reply it is about.
        store.userInfoReply = StatusReply("True", "", kInfoData);
        store.saveReply = StatusReply("True", "");
        store.passwordReply = StatusReply("True", "");
    }
    // Looks a child widget up by object name and type; EXPECT_NE is used because gtest's ASSERT
    // macros need a void function, so a missing name is reported with that name and nullptr is
    // returned.
    template <typename T = QLineEdit>
    static T* Child(QWidget* form, const char* name)
    {
        T* child = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
};

// Fixture for the profile dialog, built fresh in each SetUp so no field or flag carries over
// between tests.
class ProfileDialogTest : public AccountDialogsTest {
protected:
    std::unique_ptr<TEditUser> form;
    void SetUp() override
    {
        AccountDialogsTest::SetUp();
        form = std::make_unique<TEditUser>(TEditUser::Services {store, users, language, messages, pool}, global);
    }
    template <typename T = QLineEdit>
    T* Child(const char* name)
    {
        return AccountDialogsTest::Child<T>(form.get(), name);
    }
    // Shows the dialog, checks it is busy while the profile loads, then waits for the load to
    // finish and the fields to become editable.
    void OpenAndWait()
    {
        // The spy is made before show() so a RequestFinished emitted during or right after showing
        // is still counted.
        QSignalSpy finished(form.get(), &TEditUser::RequestFinished);
        form->show();
        // Until the store's profile is in, the dialog shows busy: nothing to type into, nothing
        // to warn about.
        EXPECT_FALSE(Child<QPushButton>("ButtonConfirm")->isEnabled());
        for (const char* field : {"EditPassword", "EditEmail", "EditDisplayName", "EditFirstName", "EditLastName"})
            EXPECT_FALSE(Child(field)->isEnabled()) << field;
        EXPECT_FALSE(Child<QRadioButton>("RadioButtonMale")->isEnabled());
        for (const char* warning : {"LabelEnterPassword", "LabelCheckEmail", "LabelEnterDisplayName"})
            EXPECT_FALSE(Child<QLabel>(warning)->isVisible()) << warning;
        // Fails the test if the store's answer has not been applied within five seconds.
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_TRUE(Child("EditEmail")->isEnabled());
    }
    // Presses Confirm and waits for the save request's RequestFinished; used only where the local
    // checks pass and a store call is made.
    void ConfirmAndWait()
    {
        QSignalSpy finished(form.get(), &TEditUser::RequestFinished);
        Child<QPushButton>("ButtonConfirm")->click();
        ASSERT_TRUE(finished.wait(5000));
    }
};

// A good reply fills the form, updates CurrentUser and writes one row transaction; the display
// name alone comes from the signed-in user.
TEST_F(ProfileDialogTest, OpeningLoadsTheProfileIntoTheFormTheUserAndTheRow)
{
    // Text typed before opening must be cleared when the dialog is shown.
    Child("EditPassword")->setText("left over");
    OpenAndWait();
    // Exactly one call, carrying the token set in SetUp.
    EXPECT_EQ(store.Calls(), std::vector<std::string> {"getUserInfo tok-9"});
    EXPECT_EQ(Child("EditUserName")->text(), "demo");
    EXPECT_TRUE(Child("EditUserName")->isReadOnly());
    EXPECT_EQ(Child("EditEmail")->text(), "dara@example.org");
    EXPECT_EQ(Child("EditFirstName")->text(), "Dara");
    EXPECT_EQ(Child("EditLastName")->text(), "Demo");
    EXPECT_EQ(Child("EditDisplayName")->text(), "Dara D");  // from the signed-in user, not the reply
    EXPECT_TRUE(Child("EditPassword")->text().isEmpty());
    EXPECT_TRUE(Child<QRadioButton>("RadioButtonFemale")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>("NewsLetterCheckBox")->isChecked());
    EXPECT_EQ(Child<QDateEdit>("DateTimePicker1")->date(), QDate(1990, 1, 2));
    EXPECT_TRUE(Child<QPushButton>("ButtonConfirm")->isEnabled());
    // With the password emptied on opening, its warning label stays on screen.
    EXPECT_FALSE(Child<QLabel>("LabelEnterPassword")->isHidden());

    const TUser& user = *global.CurrentUser;
    EXPECT_EQ(user.FirstName, "Dara");
    EXPECT_EQ(user.Email, "dara@example.org");
    EXPECT_EQ(user.Gender, "2");
    EXPECT_EQ(user.Birthday, "1990-01-02");
    // One transaction with five columns in this order; display_name is not written on loading.
    ASSERT_EQ(users.transactions.size(), 1u);
    EXPECT_EQ(users.transactions[0],
              (std::vector<std::pair<std::string, std::string>> {{"firstname", "Dara"},
                                                                 {"lastname", "Demo"},
                                                                 {"gender", "2"},
                                                                 {"birthday", "1990-01-02"},
                                                                 {"email", "dara@example.org"}}));

    // A message box handing the focus back does not reload over the user's edits.
    Child("EditFirstName")->setText("Edited");
    // A WindowActivate sent by hand stands for focus coming back from a message box; it must not
    // start a second getUserInfo.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form.get(), &activate);
    EXPECT_EQ(store.Calls().size(), 1u);
    EXPECT_EQ(Child("EditFirstName")->text(), "Edited");
}

// Each unusable reply leaves the row and the user untouched and shows the signed-in user's values,
// with the dialog still open.
TEST_F(ProfileDialogTest, AnUnusableProfileWritesNothingAndShowsTheSignedInUser)
{
    // Not JSON, success with no data, and a failure status that still carries data: in none of
    // them is the data applied.
    for (const std::string& reply : {std::string("not json"), StatusReply("True", ""),
                                     StatusReply("False", "USERGetUserInfoInvalidToken", kInfoData)}) {
        SCOPED_TRACE(reply);
        store.userInfoReply = reply;
        OpenAndWait();
        EXPECT_TRUE(users.transactions.empty());
        EXPECT_EQ(global.CurrentUser->FirstName, "Old");
        EXPECT_EQ(Child("EditFirstName")->text(), "Old");
        EXPECT_EQ(Child("EditEmail")->text(), "old@example.org");
        // SetUp's gender "1" is shown as the male radio button.
        EXPECT_TRUE(Child<QRadioButton>("RadioButtonMale")->isChecked());
        EXPECT_EQ(Child<QDateEdit>("DateTimePicker1")->date(), QDate(1980, 3, 4));
        EXPECT_TRUE(form->isVisible());
        // Closes the dialog so the next round's OpenAndWait shows it and loads again.
        form->reject();
    }
}

// A birthday that is not a real day shows 1983-01-01, while an empty one leaves whatever the
// picker held.
TEST_F(ProfileDialogTest, BirthdaysThatAreNoDayShowTheUntouchedDayAndAnEmptyOneKeepsThePicker)
{
    struct Case {
        std::string birthday;
        QDate shown;
    };
    for (const Case& c : std::vector<Case> {
             {"0000-00-00", QDate(1983, 1, 1)}, {"1990-02-30", QDate(1983, 1, 1)}, {"", QDate(2001, 6, 7)}}) {
        SCOPED_TRACE(c.birthday);
        // Presets the picker so the empty-birthday case can show that nothing was written to it.
        Child<QDateEdit>("DateTimePicker1")->setDate(QDate(2001, 6, 7));
        // A reply whose data holds only the birthday.
        store.userInfoReply = StatusReply("True", "", R"(,"data":{"user_birthday":")" + c.birthday + R"("})");
        OpenAndWait();
        EXPECT_EQ(Child<QDateEdit>("DateTimePicker1")->date(), c.shown);
        form->reject();
    }
}

TEST_F(ProfileDialogTest, OpeningOfflineShowsTheMessageAndCloses)
{
    // An empty reply is treated as no connection: the offline text is shown and the dialog hides
    // itself.
    store.userInfoReply = "";
    OpenAndWait();
    EXPECT_EQ(messages.shown, std::vector<std::string> {kOfflineText});
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(users.transactions.empty());
}

// Each case breaks one rule with the rest valid; the message must be the local one and no save
// call is made.
TEST_F(ProfileDialogTest, SaveRefusesMissingFieldsAndABadAddressLocally)
{
    OpenAndWait();
    struct Case {
        QString password;
        QString email;
        QString display;
        std::string message;
    };
    // Empty password, empty email and empty display name give the required-field text; "dara@"
    // gives the bad-address text.
    for (const Case& c : std::vector<Case> {{"", "dara@example.org", "Dara D", kRequiredFieldEmptyText},
                                            {"pw", "", "Dara D", kRequiredFieldEmptyText},
                                            {"pw", "dara@example.org", "", kRequiredFieldEmptyText},
                                            {"pw", "dara@", "Dara D", kProfileBadEmailText}}) {
        SCOPED_TRACE(c.message);
        Child("EditPassword")->setText(c.password);
        Child("EditEmail")->setText(c.email);
        Child("EditDisplayName")->setText(c.display);
        messages.shown.clear();
        Child<QPushButton>("ButtonConfirm")->click();
        EXPECT_EQ(messages.shown, std::vector<std::string> {c.message});
    }
    EXPECT_EQ(store.Calls().size(), 1u);  // the opening's getUserInfo only
}

TEST_F(ProfileDialogTest, ASavedProfileIsKeptAsSentAndARefusedOneWritesNothing)
{
    OpenAndWait();
    // Drops the transaction written by the opening, so only a save's write is counted below.
    users.transactions.clear();
    Child("EditPassword")->setText("demo1234");
    Child("EditDisplayName")->setText("New Name");
    // The picker's year 2530 is expected back as 1987 in the written birthday and in CurrentUser,
    // 543 years lower.
    Child<QDateEdit>("DateTimePicker1")->setDate(QDate(2530, 5, 17));

    // A refusal status, an empty reply and non-JSON text each leave the row, the user and the
    // typed fields as they were.
    for (const std::string& reply :
         {StatusReply("False", "USERSetUserInfoNuvIncorrectPassword"), std::string(), std::string("oops")}) {
        SCOPED_TRACE(reply);
        store.saveReply = reply;
        messages.shown.clear();
        ConfirmAndWait();
        // The refusal's message code is appended to the failure text; the empty and "oops" replies
        // give the offline text instead.
        EXPECT_EQ(messages.shown,
                  std::vector<std::string> {reply == "oops" || reply.empty() ? kOfflineText
                                                                             : "Edit profile not success.\rError type "
                                                                               "USERSetUserInfoNuvIncorrectPassword"});
        EXPECT_TRUE(users.transactions.empty());
        EXPECT_EQ(global.CurrentUser->DisplayName, "Dara D");
        EXPECT_TRUE(form->isVisible());
        // The Confirm button is enabled again after each failure, so the user can retry.
        EXPECT_TRUE(Child<QPushButton>("ButtonConfirm")->isEnabled());
        EXPECT_EQ(Child("EditDisplayName")->text(), "New Name");
    }

    // Now a successful save: one message, the dialog closes, and the row and CurrentUser take the
    // sent values.
    store.saveReply = StatusReply("True", "");
    messages.shown.clear();
    messages.icons.clear();
    ConfirmAndWait();
    EXPECT_EQ(messages.shown, std::vector<std::string> {kProfileSavedText});
    // The success message carries the warning icon too.
    EXPECT_EQ(messages.icons, std::vector<MessageIcon> {MessageIcon::Warning});
    EXPECT_FALSE(form->isVisible());
    // The written columns follow the loading order with display_name added at the end, and the
    // birthday includes a midnight time.
    const std::vector<std::pair<std::string, std::string>> written = {{"firstname", "Dara"},
                                                                      {"lastname", "Demo"},
                                                                      {"gender", "2"},
                                                                      {"birthday", "1987-05-17 00:00:00"},
                                                                      {"email", "dara@example.org"},
                                                                      {"display_name", "New Name"}};
    ASSERT_EQ(users.transactions.size(), 1u);
    EXPECT_EQ(users.transactions[0], written);
    EXPECT_EQ(global.CurrentUser->DisplayName, "New Name");
    EXPECT_EQ(global.CurrentUser->Birthday, "1987-05-17 00:00:00");
    // The password is gone with the dialog.
    EXPECT_TRUE(Child("EditPassword")->text().isEmpty());
}

// Fixture for the change-password dialog, whose services omit the user row.
class PasswordDialogTest : public AccountDialogsTest {
protected:
    std::unique_ptr<TFormChngPass> form;
    void SetUp() override
    {
        AccountDialogsTest::SetUp();
        form = std::make_unique<TFormChngPass>(TFormChngPass::Services {store, language, messages, pool}, global);
    }
    template <typename T = QLineEdit>
    T* Child(const char* name)
    {
        return AccountDialogsTest::Child<T>(form.get(), name);
    }
    // Types the current, new and retyped passwords into the three boxes.
    void Fill(const QString& current, const QString& fresh, const QString& retype)
    {
        Child("EditChangePassword")->setText(current);
        Child("EditChangeNewPassword")->setText(fresh);
        Child("EditChangeRetype")->setText(retype);
    }
};

TEST_F(PasswordDialogTest, ChecksAndLocalRefusals)
{
    // Text left in the boxes before show() must be cleared by showing.
    Fill("left", "over", "over");
    form->show();
    for (const char* name : {"EditChangePassword", "EditChangeNewPassword", "EditChangeRetype"})
        EXPECT_TRUE(Child(name)->text().isEmpty()) << name;
    EXPECT_FALSE(Child<QLabel>("LabelEnterPassword")->isHidden());
    EXPECT_TRUE(Child<QLabel>("LabelPasswordWarning")->isHidden());

    struct Case {
        QString current, fresh, retype;
        bool mismatchShown;
        std::string message;
    };
    // mismatchShown is false when new and retype agree, including while the current password is
    // empty; the comparison is case-sensitive, so "Secret" and "secret" are refused.
    for (const Case& c : std::vector<Case> {{"", "new1", "new1", false, kRequiredFieldEmptyText},
                                            {"old1", "", "new1", true, kRequiredFieldEmptyText},
                                            {"old1", "new1", "", true, kRequiredFieldEmptyText},
                                            {"old1", "Secret", "secret", true, kNewPasswordsDifferText}}) {
        SCOPED_TRACE(c.message);
        Fill(c.current, c.fresh, c.retype);
        // The mismatch label follows each change as typed, before any click.
        EXPECT_EQ(!Child<QLabel>("LabelPasswordWarning")->isHidden(), c.mismatchShown);
        messages.shown.clear();
        Child<QPushButton>("ButtonChangeConfirm")->click();
        EXPECT_EQ(messages.shown, std::vector<std::string> {c.message});
    }
    // No case reached the store.
    EXPECT_TRUE(store.Calls().empty());
}

TEST_F(PasswordDialogTest, StoreAnswers)
{
    form->show();
    struct Case {
        std::string reply;
        std::string message;
        bool stillOpen;
    };
    // A refusal status, an empty reply and a status with no success field each keep the dialog
    // open; only success closes it.
    for (const Case& c : std::vector<Case> {
             {StatusReply("False", "USERChangePasswordIncorrectCurrentPassword"), kPasswordChangeFailedText, true},
             {"", kOfflineText, true},
             {R"({"status":{}})", kOfflineText, true},
             {StatusReply("True", ""), kPasswordChangedText, false}}) {
        SCOPED_TRACE(c.message);
        store.passwordReply = c.reply;
        Fill("old1", "new1", "new1");
        messages.shown.clear();
        messages.icons.clear();
        QSignalSpy finished(form.get(), &TFormChngPass::RequestFinished);
        Child<QPushButton>("ButtonChangeConfirm")->click();
        // Right after the click the button is disabled, so a second click cannot send again while
        // the store answers.
        EXPECT_FALSE(Child<QPushButton>("ButtonChangeConfirm")->isEnabled());
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_EQ(messages.shown, std::vector<std::string> {c.message});
        // The account dialogs' boxes carry the warning icon, successes included.
        EXPECT_EQ(messages.icons, std::vector<MessageIcon> {MessageIcon::Warning});
        EXPECT_EQ(form->isVisible(), c.stillOpen);
        EXPECT_TRUE(Child<QPushButton>("ButtonChangeConfirm")->isEnabled());
    }
    // The last call sent the token and the two passwords in order; the retype is not sent.
    EXPECT_EQ(store.Calls().back(), "changePassword tok-9 old1 new1");
    // Closed: nothing of the passwords stays in the boxes.
    for (const char* name : {"EditChangePassword", "EditChangeNewPassword", "EditChangeRetype"})
        EXPECT_TRUE(Child(name)->text().isEmpty()) << name;
    // The password dialog never touches the user row.
    EXPECT_TRUE(users.columns.empty());
}

// The forgotten-password form has a title, a fixed size, no context menu and no child widgets.
TEST_F(AccountDialogsTest, TheForgottenPasswordFormIsPlain)
{
    TFormForget forget;
    EXPECT_EQ(forget.objectName(), "FormForget");
    EXPECT_EQ(forget.windowTitle(), "Forget Password");
    EXPECT_EQ(forget.size(), QSize(384, 146));
    EXPECT_EQ(forget.contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(forget.children().isEmpty() || forget.findChildren<QWidget*>().isEmpty());
}

// Wires an Account menu to both dialogs, checks that opening each resets the away-tick count, and
// checks that a saved display name reaches the window title.
TEST_F(AccountDialogsTest, TheAccountMenuOpensTheDialogsAndResetsTheAwayTime)
{
    QMainWindow window;
    auto* menu = window.menuBar()->addMenu(QStringLiteral("Account"));
    QAction* editProfile = menu->addAction(QStringLiteral("Edit Profile"));
    editProfile->setObjectName(QStringLiteral("EditProfile1"));
    QAction* changePassword = menu->addAction(QStringLiteral("Change Password"));
    changePassword->setObjectName(QStringLiteral("ChangePassword1"));
    TEditUser profile({store, users, language, messages, pool}, global, &window);
    TFormChngPass password({store, language, messages, pool}, global, &window);
    ForegroundWatch foreground;
    // Connects the two actions to their dialogs, with the foreground watch and the global state.
    AttachAccountMenu(window, {*editProfile, *changePassword}, profile, password, foreground, global);

    // The profile is saved with a new display name, and the dialog closes itself.
    QObject::connect(&profile, &TEditUser::RequestFinished, &profile, [&] {
        // Only the first RequestFinished, after loading, fills and confirms; once saved, the
        // display name is "Shown Name", so the save's own RequestFinished does nothing.
        if (global.CurrentUser->DisplayName == "Dara D") {
            Child(&profile, "EditDisplayName")->setText("Shown Name");
            Child(&profile, "EditPassword")->setText("demo1234");
            Child<QPushButton>(&profile, "ButtonConfirm")->click();
        }
    });
    // Three ticks with another application in front build up away time for the menu to reset.
    for (int i = 0; i < 3; ++i)
        foreground.Tick(ForegroundWatch::Front::Other);
    // The profile dialog loads, saves and closes before trigger() returns, so the title can be
    // checked right after.
    editProfile->trigger();
    EXPECT_EQ(window.windowTitle(), "Quillby E-Library - Shown Name's shelf");
    EXPECT_EQ(foreground.AwayTicks(), 0);

    for (int i = 0; i < 3; ++i)
        foreground.Tick(ForegroundWatch::Front::Other);
    // A zero-delay timer fires only once an event loop runs, so the reject reaches the password
    // dialog after the trigger has opened it.
    QTimer::singleShot(0, &password, [&] { password.reject(); });
    changePassword->trigger();
    EXPECT_EQ(foreground.AwayTicks(), 0);
    // Closing the password dialog without a change leaves the title as the profile save set it.
    EXPECT_EQ(window.windowTitle(), "Quillby E-Library - Shown Name's shelf");
}

}  // namespace
}  // namespace quillby
