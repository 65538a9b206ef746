/*
 * Widget tests for the login dialog, which gets fake settings, user rows, device, codec, store,
 * language, messages and database maintenance, plus a two-thread TaskPool. A login runs as a
 * request that ends with the RequestFinished signal, so tests wait on a QSignalSpy. While a
 * request is busy, the login button is disabled and further clicks or Enter do nothing. Other
 * tests cover the placeholder words, language switching, the confirmation and order of the delete
 * commands, and drawing of the radio indicators.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "app/login/FormLogin.h"
#include "tests/widget/app_login/FakeStore.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

// The texts as the user reads them.
const std::string kFillInText = "Please fill in username and password.\rกรุณากรอกชื่อผู้ใช้และรหัสผ่านเพื่อเข้าสู่ระบบ";
const std::string kInvalidUserText = "Username or password is invalid.\rชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง";
const std::string kConfirmDeleteBooksText = "Do you want to delete all downloaded books and user data?";

using namespace test;

// Logs maintenance calls in order; UpgradeDatabase always reports success.
class FakeDatabase : public IDatabaseMaintenance {
public:
    std::vector<std::string> calls;
    bool UpgradeDatabase(std::string&) override
    {
        calls.push_back("upgrade");
        return true;
    }
    void DeleteDatabaseFile() override { calls.push_back("delete-db"); }
    void DeleteResourceFolder() override { calls.push_back("delete-books"); }
};

class FormLoginTest : public ::testing::Test {
protected:
    FakeSettings settings;
    FakeUserRow users;
    FakeDevice device;
    FakeCodec codec;
    FakeStore store;
    FakeLanguage language;
    FakeMessages messages;
    FakeDatabase database;
    TGlobal global;
    TaskPool pool {2};
    std::unique_ptr<TFormLogin> form;

    void SetUp() override
    {
        // CurrentUser must exist before a sign-in fills in its token and id.
        global.CurrentUser = std::make_unique<TUser>();
        global.DeviceId = device.id;
        form = std::make_unique<TFormLogin>(
            TFormLogin::Services {{settings, users, device, codec, store}, language, messages, database, pool}, global);
        // The form is shown so that visibility checks and key clicks behave as on screen.
        form->show();
    }
    template <typename T>
    T* Child(const char* name)
    {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    // As a user types: the box gets the focus, then the keys.
    void Type(const char* name, const QString& text)
    {
        QLineEdit* edit = Child<QLineEdit>(name);
        // FocusIn is sent before setText so focus-driven behaviour runs as it would for a user,
        // such as the password box switching to hidden echo.
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(edit, &in);
        edit->setText(text);
    }
};

TEST_F(FormLoginTest, PlaceholdersAndTheFillInRule)
{
    // Before either box gets focus, both show placeholder words, and the password box echoes
    // normally so its placeholder is readable.
    EXPECT_EQ(Child<QLineEdit>("Edit_User")->text(), "Username");
    EXPECT_EQ(Child<QLineEdit>("Edit_Password")->text(), "Password");
    EXPECT_EQ(Child<QLineEdit>("Edit_Password")->echoMode(), QLineEdit::Normal);

    Type("Edit_User", "demo");
    // Return while the password still holds its placeholder shows the fill-in text, sends nothing
    // and leaves the button usable.
    QTest::keyClick(Child<QLineEdit>("Edit_User"), Qt::Key_Return);  // password still the placeholder
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], kFillInText);
    EXPECT_EQ(store.CallCount(), 0u);
    EXPECT_TRUE(Child<QPushButton>("Button_Login")->isEnabled());

    Type("Edit_Password", "pw");
    EXPECT_EQ(Child<QLineEdit>("Edit_Password")->echoMode(), QLineEdit::Password);
}

TEST_F(FormLoginTest, SecondClickWhileARequestRunsDoesNothingAndRefusalKeepsTheBoxes)
{
    store.loginReply = Reply("False", "USERUserLoginIncorrectUsernameOrPassword");
    // Holding the store keeps the request running while the test clicks again.
    store.hold = true;
    Type("Edit_User", "demo");
    Type("Edit_Password", "wrong");
    // The spy is attached before the click so it cannot miss the signal.
    QSignalSpy finished(form.get(), &TFormLogin::RequestFinished);

    Child<QPushButton>("Button_Login")->click();
    EXPECT_TRUE(form->Busy());
    EXPECT_FALSE(Child<QPushButton>("Button_Login")->isEnabled());
    form->Button_LoginClick();  // a second click
    // A single store call afterwards proves both the second click and Enter were ignored.
    QTest::keyClick(Child<QLineEdit>("Edit_Password"), Qt::Key_Return);  // and Enter
    store.Release();
    // Waits up to five seconds for the request to end.
    ASSERT_TRUE(finished.wait(5000));

    EXPECT_EQ(store.CallCount(), 1u);
    EXPECT_EQ(messages.shown, std::vector<std::string> {kInvalidUserText});
    // A refusal keeps what the user typed in both boxes.
    EXPECT_EQ(Child<QLineEdit>("Edit_User")->text(), "demo");
    EXPECT_EQ(Child<QLineEdit>("Edit_Password")->text(), "wrong");
    EXPECT_TRUE(Child<QPushButton>("Button_Login")->isEnabled());
    // Nothing is written to the user rows on a refusal.
    EXPECT_TRUE(users.transactions.empty());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(FormLoginTest, SignInClosesTheDialogAndFillsTheUser)
{
    store.loginReply = kGoodLogin;
    store.userInfoReply = kGoodInfo;
    bool matched = false;
    // The callback receives the Facebook-match flag from the user info.
    form->onFacebookMatched = [&](bool m) { matched = m; };
    Type("Edit_User", "demo");
    Type("Edit_Password", "demo1234");
    QSignalSpy finished(form.get(), &TFormLogin::RequestFinished);
    Child<QPushButton>("Button_Login")->click();
    ASSERT_TRUE(finished.wait(5000));

    EXPECT_EQ(store.lastPassword, "demo1234");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(matched);
    EXPECT_EQ(global.CurrentUser->Token, "tok-9");
    EXPECT_EQ(global.CurrentUser->UserId, "42");
    // After a sign-in, the device id is saved under "nuv device id".
    EXPECT_EQ(settings.values["nuv device id"], device.id);
}

TEST_F(FormLoginTest, LanguageButtonsWriteTheSettingAndCaptions)
{
    // English is language index 1 and is saved as "1"; Thai is index 0, saved as "0".
    Child<QRadioButton>("RadioButtonLanguageEng")->click();
    EXPECT_EQ(settings.values["selectedLanguage"], "1");
    EXPECT_EQ(language.index, 1);
    EXPECT_EQ(Child<QPushButton>("Button_Login")->text(), "en:Login");
    Child<QRadioButton>("RadioButtonLanguageThai")->click();
    EXPECT_EQ(settings.values["selectedLanguage"], "0");
    EXPECT_EQ(Child<QPushButton>("Button_Login")->text(), "th:Login");
}

TEST_F(FormLoginTest, DeleteCommandsAskFirst)
{
    // A declined confirmation touches neither the database nor the books.
    messages.confirm = false;
    form->DeleteBooksandData1Click();
    EXPECT_TRUE(database.calls.empty());
    messages.confirm = true;
    form->DeleteData1Click();
    // Delete data removes the database file and then runs the upgrade; delete books and data does
    // the same, then removes the resource folder.
    EXPECT_EQ(database.calls, (std::vector<std::string> {"delete-db", "upgrade"}));
    database.calls.clear();
    form->DeleteBooksandData1Click();
    EXPECT_EQ(database.calls, (std::vector<std::string> {"delete-db", "upgrade", "delete-books"}));
    EXPECT_EQ(messages.shown.back(), kConfirmDeleteBooksText);
}

// Both language buttons show their indicator, the unchecked one its empty ring.
TEST_F(FormLoginTest, BothLanguageButtonsShowTheirIndicator)
{
    for (const char* name : {"RadioButtonLanguageThai", "RadioButtonLanguageEng"}) {
        SCOPED_TRACE(name);
        auto* radio = Child<QRadioButton>(name);
        QStyleOptionButton option;
        option.initFrom(radio);
        // The indicator's area is asked of the button's own style, so the check follows whatever
        // style is active.
        const QRect indicator = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
        const QImage image = radio->grab(indicator).toImage();
        bool ringDrawn = false;
        for (int y = 0; y < image.height() && !ringDrawn; ++y)
            for (int x = 0; x < image.width() && !ringDrawn; ++x)
                ringDrawn = qAlpha(image.pixel(x, y)) >= 128 && qGray(image.pixel(x, y)) < 200;
        EXPECT_TRUE(ringDrawn) << (radio->isChecked() ? "checked" : "unchecked");
    }
}

}  // namespace
}  // namespace quillby
