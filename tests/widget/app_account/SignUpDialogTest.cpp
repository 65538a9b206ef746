/*
 * Drives the sign-up dialog against the recording store with fake language and message services.
 * The dialog rechecks each field as it changes and shows or hides a warning label, refuses
 * Register locally when the form is incomplete or warned, and otherwise sends one sign-up call on
 * the task pool, emitting RequestFinished once the answer is applied. ShowSignUp and
 * ShowFacebookSignUp return only after the dialog closes, so those tests queue their clicks on a
 * zero-delay timer. A success hands the account back in the Result and resets the form; a Facebook
 * prefill disables the password and email fields until the next reset.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

#include "app/account/FormCreateUser.h"
#include "tests/widget/app_account/RecordingAccountStore.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

// The texts as the user reads them.
const std::string kSignUpMissingFieldText = "ข้อมูลที่กรอกไม่ครบถ้วน";
const std::string kSignUpPasswordsDifferText = "Password ที่กรอกซ้ำ ไม่ตรงกับ Password อันแรก";
const std::string kSignUpBadUserNameText =
    "ชื่อผู้ใช้ไม่ถูกต้อง ต้องเริ่มต้นด้วยตัวเลขหรือตัวอักษร ห้ามใส่อักษรพิเศษ นอกจาก A-z, 0-9 และ ._-@ . @";
const std::string kSignUpBadEmailText = "อีเมล์ไม่ถูกต้อง  กรุณากรอกใหม่อีกครั้ง";
const std::string kSignUpBadDisplayNameText = "ชื่อที่ใช้แสดงผลไม่ถูกต้อง  กรุณากรอกใหม่อีกครั้ง";
const std::string kSignUpBadFirstNameText =
    "First name is invalid. Please re-check that your First name contains only A-z, 0-9 and ._-@";
const std::string kSignUpBadLastNameText =
    "Last name is invalid. Please re-check that your Last name contains only A-z, 0-9 and ._-@";
const std::string kSignUpUserTakenText = "ชื่อยูเซอร์นี้มีผู้ใช้แล้ว  กรุณาเปลี่ยนชื่อยูเซอร์";
const std::string kSignUpEmailTakenText = "อีเมล์นี้มีผู้ใช้อยู่แล้ว กรุณาเปลี่ยนอีเมล์หรือล็อกอินด้วยยูเซอร์ของคุณ";
const std::string kOfflineText = "Internet connection appear to be offline.\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้";
const std::string kSignUpDoneText = "สร้างยูเซอร์ใหม่สำเร็จแล้ว";

using namespace test;

// Fixture with a dialog rebuilt per test and a default sign-up reply that succeeds.
class SignUpDialogTest : public ::testing::Test {
protected:
    RecordingAccountStore store;
    FakeLanguage language;
    FakeMessages messages;
    TaskPool pool {2};
    std::unique_ptr<TFormCreateUser> form;

    void SetUp() override
    {
        store.signUpReply = StatusReply("True", "", R"(,"data":{"user_id":"77"})");
        form = std::make_unique<TFormCreateUser>(TFormCreateUser::Services {store, language, messages, pool});
    }
    template <typename T = QLineEdit>
    T* Child(const char* name)
    {
        T* child = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Uses isHidden rather than isVisible so a label's state can be read before the dialog is
    // shown.
    bool Showing(const char* label) { return !Child<QLabel>(label)->isHidden(); }
    // Applies the texts in the order given; each setText triggers that field's recheck, so later
    // entries see earlier ones.
    void Fill(const std::vector<std::pair<const char*, QString>>& fields)
    {
        for (const auto& [name, text] : fields)
            Child(name)->setText(text);
    }
    // A form that passes every check; first and last names may be left empty.
    void FillValid()
    {
        Fill({{"EditUserName", "newuser"},
              {"EditPassword", "secret1"},
              {"EditRetype", "secret1"},
              {"EditEmail", "new@example.org"},
              {"EditDisplayname", "Newbie"},
              {"EditFirstName", ""},
              {"EditLastName", ""}});
    }
    // Clicks Register and waits for the store's answer to be shown.
    void RegisterAndWait()
    {
        QSignalSpy finished(form.get(), &TFormCreateUser::RequestFinished);
        Child<QPushButton>("ButtonRegister")->click();
        ASSERT_TRUE(finished.wait(5000));
    }
};

TEST_F(SignUpDialogTest, TheFormAsCreated)
{
    EXPECT_EQ(form->objectName(), "FormCreateUser");
    EXPECT_EQ(form->windowTitle(), "Create one account");
    EXPECT_EQ(form->size(), QSize(628, 549));
    // The untouched birthday day, 1983-01-01, is the default that other tests expect when nothing
    // usable is given.
    EXPECT_EQ(Child<QDateEdit>("DateTimePicker1")->date(), QDate(1983, 1, 1));
    EXPECT_TRUE(Child<QRadioButton>("RadioButtonUnspecified")->isChecked());
    EXPECT_EQ(Child("EditPassword")->echoMode(), QLineEdit::Password);
    // At the start the empty user name, email and display name are warned; empty passwords agree
    // and the names are optional, so those labels stay hidden.
    const std::vector<std::pair<const char*, bool>> shownAtStart = {
        {"LabelUserWarning", true},      {"LabelPasswordWarning", false}, {"LabelCheckEmail", true},
        {"LabelCheckDisplayname", true}, {"LabelCheckFirstname", false},  {"LabelCheckLastname", false},
    };
    for (const auto& [label, shown] : shownAtStart)
        EXPECT_EQ(Showing(label), shown) << label;
}

TEST_F(SignUpDialogTest, EveryChangeRechecksItsField)
{
    struct Case {
        const char* edit;
        QString text;
        const char* label;
        bool shown;
    };
    // The cases run in order on one form, so each depends on the values left by the ones before;
    // "abc" is refused and "abcd" accepted, a space is refused in names, a 33-character last name
    // is refused and a non-ASCII one accepted.
    const std::vector<Case> cases = {
        {"EditUserName", "abc", "LabelUserWarning", true},
        {"EditUserName", "abcd", "LabelUserWarning", false},
        {"EditUserName", "ab cd", "LabelUserWarning", true},
        {"EditPassword", "Secret", "LabelPasswordWarning", true},
        {"EditRetype", "secret", "LabelPasswordWarning", true},  // differs in case only
        {"EditRetype", "Secret", "LabelPasswordWarning", false},
        {"EditPassword", "a b", "LabelPasswordWarning", true},
        {"EditRetype", "a b", "LabelPasswordWarning", false},  // a mismatch only, whatever the characters
        {"EditEmail", "a@b.cd", "LabelCheckEmail", false},
        {"EditEmail", "a@bcd", "LabelCheckEmail", true},
        {"EditDisplayname", "Dara", "LabelCheckDisplayname", false},
        {"EditDisplayname", "", "LabelCheckDisplayname", true},
        {"EditFirstName", "Da ra", "LabelCheckFirstname", true},
        {"EditFirstName", "", "LabelCheckFirstname", false},
        {"EditLastName", QString(33, QLatin1Char('x')), "LabelCheckLastname", true},
        {"EditLastName", QString::fromUtf8("เดโม"), "LabelCheckLastname", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " = " + c.text.toStdString());
        Child(c.edit)->setText(c.text);
        EXPECT_EQ(Showing(c.label), c.shown);
    }
}

TEST_F(SignUpDialogTest, RegisterRefusesIncompleteOrWarnedFormsInOrder)
{
    form->show();
    struct Case {
        std::vector<std::pair<const char*, QString>> changes;
        std::string message;
    };
    // Each case adds a later-checked fault next to the one that must win, showing the order:
    // missing fields, password mismatch, user name, email, display name, first name, then last
    // name.
    const std::vector<Case> cases = {
        {{{"EditPassword", ""}}, kSignUpMissingFieldText},
        {{{"EditRetype", ""}}, kSignUpMissingFieldText},
        {{{"EditUserName", ""}, {"EditRetype", "other"}}, kSignUpMissingFieldText},
        {{{"EditEmail", ""}}, kSignUpMissingFieldText},
        {{{"EditDisplayname", ""}}, kSignUpMissingFieldText},
        {{{"EditRetype", "other"}, {"EditUserName", "ab"}}, kSignUpPasswordsDifferText},
        {{{"EditUserName", "ab"}, {"EditEmail", "bad"}}, kSignUpBadUserNameText},
        {{{"EditEmail", "bad"}, {"EditDisplayname", "a b"}}, kSignUpBadEmailText},
        {{{"EditDisplayname", "a b"}, {"EditFirstName", "c d"}}, kSignUpBadDisplayNameText},
        {{{"EditFirstName", "c d"}, {"EditLastName", "e f"}}, kSignUpBadFirstNameText},
        {{{"EditLastName", "e f"}}, kSignUpBadLastNameText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Every case starts from the valid form, so only its own changes break it.
        FillValid();
        Fill(c.changes);
        messages.shown.clear();
        Child<QPushButton>("ButtonRegister")->click();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], c.message);
        EXPECT_TRUE(Child<QPushButton>("ButtonRegister")->isEnabled());
        // A local refusal never sets the busy cursor.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_TRUE(store.Calls().empty());
}

TEST_F(SignUpDialogTest, AnUntickedNewsLetterStaysUntickedThroughAWarning)
{
    form->show();
    auto* newsLetter = Child<QCheckBox>("NewsLetterCheckBox");
    // The newsletter box is ticked when the dialog opens.
    EXPECT_TRUE(newsLetter->isChecked());  // ticked on opening
    newsLetter->setChecked(false);
    FillValid();
    Child("EditEmail")->setText("bad");
    Child<QPushButton>("ButtonRegister")->click();
    ASSERT_EQ(messages.shown, std::vector<std::string> {kSignUpBadEmailText});
    // The message box hands the focus back: the window is activated again.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form.get(), &activate);
    Child("EditEmail")->setText("new@example.org");

    QSignalSpy finished(form.get(), &TFormCreateUser::RequestFinished);
    Child<QPushButton>("ButtonRegister")->click();
    // While the store answers: no second click, the hourglass shows, the dialog cannot be closed.
    EXPECT_FALSE(Child<QPushButton>("ButtonRegister")->isEnabled());
    // While the store answers, a busy cursor is set and Register is disabled.
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    // A close attempt during the request is ignored.
    form->reject();
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(finished.wait(5000));
    ASSERT_EQ(store.Calls().size(), 1u);
    // The recorded line shows the unticked newsletter sent as 0.
    EXPECT_NE(store.Calls()[0].find(" news=0 "), std::string::npos) << store.Calls()[0];
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SignUpDialogTest, StoreRefusalsKeepTheDialogOpenWithItsValues)
{
    form->show();
    struct Case {
        std::string reply;
        std::string message;
    };
    // The two "already have" codes map to their own texts, any other code is appended to a generic
    // failure text, and an empty or non-JSON reply gives the offline text.
    const std::vector<Case> cases = {
        {StatusReply("False", "USERCreUserAlreadyHaveUser"), kSignUpUserTakenText},
        {StatusReply("False", "USERCreUserAlreadyHaveEmail"), kSignUpEmailTakenText},
        {StatusReply("False", "USERCreUserDataError"), "สร้าง Account ไม่สำเร็จ\rError type : USERCreUserDataError"},
        {"", kOfflineText},
        {"<html>busy</html>", kOfflineText},
    };
    // Filled once; the values must survive every refusal, as the checks below show.
    FillValid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        store.signUpReply = c.reply;
        messages.shown.clear();
        RegisterAndWait();
        EXPECT_EQ(messages.shown, std::vector<std::string> {c.message});
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->Registered());
        EXPECT_EQ(Child("EditUserName")->text(), "newuser");
        EXPECT_EQ(Child("EditPassword")->text(), "secret1");
        EXPECT_TRUE(Child<QPushButton>("ButtonRegister")->isEnabled());
    }
}

TEST_F(SignUpDialogTest, ASuccessHandsTheAccountToTheOpenerThenResets)
{
    // A value typed before opening; FillValid replaces it before the click.
    Child("EditDisplayname")->setText("Kept");
    // Queued so the fill and click run inside the loop that ShowSignUp starts.
    QTimer::singleShot(0, form.get(), [this] {
        FillValid();
        Child<QPushButton>("ButtonRegister")->click();
    });
    // Returns once the successful sign-up has closed the dialog.
    const TFormCreateUser::Result result = form->ShowSignUp();
    EXPECT_TRUE(result.registered);
    EXPECT_FALSE(result.facebookMode);
    EXPECT_EQ(result.userName, "newuser");
    EXPECT_EQ(result.password, "secret1");
    EXPECT_EQ(messages.shown, std::vector<std::string> {kSignUpDoneText});
    EXPECT_EQ(messages.icons, std::vector<MessageIcon> {MessageIcon::Warning});
    EXPECT_FALSE(form->isVisible());
    // After success the form is reset, so the typed user name and password are gone.
    EXPECT_TRUE(Child("EditUserName")->text().isEmpty());
    EXPECT_TRUE(Child("EditPassword")->text().isEmpty());

    // The next opening starts unregistered; closing it any way hands nothing over.
    QTimer::singleShot(0, form.get(), [this] { form->reject(); });
    // A reopened dialog that is closed by reject reports registered as false.
    EXPECT_FALSE(form->ShowSignUp().registered);
}

TEST_F(SignUpDialogTest, FacebookPrefillFillsAndDisables)
{
    // Arguments are an id, a name the form does not use, email, first name, last name, display
    // name, gender and a birthday in month/day/year form, so "05/17/1987" becomes 1987-05-17.
    form->PrepareFacebookSignUp("100000000000002", "ignored.name", "niran@example.org", "Niran", "Newcomer", "Niran N",
                                "female", "05/17/1987");
    EXPECT_TRUE(form->FacebookMode());
    // The email also becomes the user name.
    EXPECT_EQ(Child("EditUserName")->text(), "niran@example.org");
    EXPECT_EQ(Child("EditEmail")->text(), "niran@example.org");
    EXPECT_FALSE(Child("EditEmail")->isEnabled());
    EXPECT_EQ(Child("EditDisplayname")->text(), "Niran N");
    EXPECT_EQ(Child("EditFirstName")->text(), "Niran");
    EXPECT_EQ(Child("EditLastName")->text(), "Newcomer");
    // Both password boxes show a visible placeholder and cannot be edited.
    for (const char* name : {"EditPassword", "EditRetype"}) {
        EXPECT_EQ(Child(name)->text(), "<not required>") << name;
        EXPECT_EQ(Child(name)->echoMode(), QLineEdit::Normal) << name;
        EXPECT_FALSE(Child(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(Child<QRadioButton>("RadioButtonFemale")->isChecked());
    EXPECT_EQ(Child<QDateEdit>("DateTimePicker1")->date(), QDate(1987, 5, 17));
    // The prefilled values pass, so these warnings are hidden.
    EXPECT_FALSE(Showing("LabelPasswordWarning"));
    EXPECT_FALSE(Showing("LabelUserWarning"));
    EXPECT_FALSE(Showing("LabelCheckEmail"));

    // A profile with no birthday, or none in its format, shows the untouched day.
    struct Case {
        QString gender;
        QString birthday;
        const char* radio;
    };
    // Only "male" and "female" pick a gender radio; anything else picks Unspecified, and a
    // birthday that is empty or not month/day/year resets the picker to 1983-01-01 even after an
    // earlier prefill set a day.
    for (const Case& c : std::vector<Case> {{"male", "", "RadioButtonMale"},
                                            {"other", "1987-05-17", "RadioButtonUnspecified"},
                                            {"", "not a date", "RadioButtonUnspecified"}}) {
        SCOPED_TRACE(c.birthday.toStdString());
        form->PrepareFacebookSignUp("1", "", "a@b.cd", "", "", "A", c.gender, c.birthday);
        EXPECT_TRUE(Child<QRadioButton>(c.radio)->isChecked());
        EXPECT_EQ(Child<QDateEdit>("DateTimePicker1")->date(), QDate(1983, 1, 1));
    }
}

TEST_F(SignUpDialogTest, FacebookModeNeverSurvivesIntoANormalOpening)
{
    // The profile's "name" becomes the display name and its gender and birthday are read as in the
    // prefill.
    QJsonObject profile {{"id", "100000000000002"}, {"email", "niran@example.org"},
                         {"first_name", "Niran"},   {"last_name", "Newcomer"},
                         {"name", "Niran N"},       {"gender", "male"},
                         {"birthday", "12/31/1990"}};
    Child("EditDisplayname")->setText("Before");
    QTimer::singleShot(0, form.get(), [this] {
        EXPECT_TRUE(form->FacebookMode());
        EXPECT_EQ(Child("EditDisplayname")->text(), "Niran N");
        form->reject();  // the title bar's close does the same
    });
    // Queued checks run while the dialog is open; rejecting it returns a Result with registered
    // false.
    const TFormCreateUser::Result social = form->ShowFacebookSignUp(profile, "niran.newcomer");
    EXPECT_FALSE(social.registered);

    // Reset: normal mode, the typed fields empty and editable, the display name kept.
    EXPECT_FALSE(form->FacebookMode());
    // The reset clears and re-enables every typed field, including those the prefill disabled.
    for (const char* name :
         {"EditUserName", "EditEmail", "EditFirstName", "EditLastName", "EditPassword", "EditRetype"}) {
        EXPECT_TRUE(Child(name)->text().isEmpty()) << name;
        EXPECT_TRUE(Child(name)->isEnabled()) << name;
    }
    EXPECT_EQ(Child("EditPassword")->echoMode(), QLineEdit::Password);
    // The display name is kept across the reset: it still holds the profile's name, not "Before".
    EXPECT_EQ(Child("EditDisplayname")->text(), "Niran N");
    EXPECT_TRUE(Child<QRadioButton>("RadioButtonUnspecified")->isChecked());
    EXPECT_EQ(Child<QDateEdit>("DateTimePicker1")->date(), QDate(1983, 1, 1));
}

TEST_F(SignUpDialogTest, CaptionsComeFromTheLanguageOnShow)
{
    // With language index 1 the fake language is expected to answer "en:" followed by the caption
    // key, and the captions are read when the dialog is shown.
    language.index = 1;
    form->show();
    EXPECT_EQ(Child<QLabel>("LabelTextNuv")->text(), "en:CreateUserNuv");
    EXPECT_EQ(Child<QPushButton>("ButtonRegister")->text(), "en:CreateUser");
    EXPECT_EQ(Child<QPushButton>("ButtonReset")->text(), "en:Cancel");
    EXPECT_EQ(Child<QLabel>("LabelCheckEmail")->text(), "en:CheckMail");
    EXPECT_EQ(Child<QRadioButton>("RadioButtonFemale")->text(), "en:Female");
}

}  // namespace
}  // namespace quillby
