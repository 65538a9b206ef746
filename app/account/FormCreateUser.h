#pragma once

#include <QString>

#include "app/account/AccountDialog.h"
#include "app/tasks/UiTasks.h"

class QCheckBox;
class QDateEdit;
class QJsonObject;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quillby {

class IAccountStore;
class ILanguage;
class IMessageBoxes;
struct SignUpRequest;

// The sign-up dialog: every field is checked as it changes (typed or filled in by code), a red
// label beside a field that does not pass, and Register sends the account to the store on the
// task pool. It is created once and reused: every opening starts from a reset form, and what the
// caller needs is handed over before the form is reset again.
class TFormCreateUser : public AccountDialog {
    Q_OBJECT
public:
    struct Services {
        IAccountStore& store;
        ILanguage& language;
        IMessageBoxes& messages;
        TaskPool& pool;
    };

    // What the opener receives when the dialog has closed.
    struct Result {
        bool registered = false;
        bool facebookMode = false;
        QString userName;
        QString password;  // empty in Facebook mode
    };

    explicit TFormCreateUser(Services services, QWidget* parent = nullptr);
    ~TFormCreateUser() override;

    // The login's create-account button: a normal sign-up, shown modally.
    Result ShowSignUp();
    // The social sign-in: fills the form from the profile and shows it modally in Facebook mode.
    // The profile's members: "id", "email", "first_name", "last_name", "gender", "birthday"
    // (mm/dd/yyyy), the display name from "username" or else "name". `userName` is not used: the
    // e-mail address is the new account's user name.
    Result ShowFacebookSignUp(const QJsonObject& profile, const QString& userName);
    void PrefillFromFacebook(const QJsonObject& profile, const QString& userName);
    void PrepareFacebookSignUp(const QString& facebookId, const QString& ignoredUserName, const QString& email,
                               const QString& firstName, const QString& lastName, const QString& displayName,
                               const QString& gender, const QString& birthday);

    bool FacebookMode() const { return facebookMode_; }
    bool Registered() const { return registered_; }

    void ButtonRegisterClick();
    void ButtonResetClick();
    void SettingLanguage();

protected:
    void showEvent(QShowEvent* event) override;
    void Closed(int result) override;

private:
    void Reset();
    Result HandOver() const;
    void RunChecks();
    // The first message of a showing warning, in the order the user reads them; empty when none shows.
    QString FirstWarning() const;
    SignUpRequest Collect() const;

    Services services_;
    bool facebookMode_ = false;
    QString facebookId_;
    bool registered_ = false;

    QLabel* labelTextNuv_;
    QLineEdit* editUserName_;
    QLineEdit* editPassword_;
    QLineEdit* editRetype_;
    QLineEdit* editEmail_;
    QLineEdit* editDisplayname_;
    QLineEdit* editFirstName_;
    QLineEdit* editLastName_;
    QRadioButton* radioUnspecified_;
    QRadioButton* radioMale_;
    QRadioButton* radioFemale_;
    QDateEdit* picker_;
    QCheckBox* newsLetter_;
    QPushButton* buttonRegister_;
    QPushButton* buttonReset_;
    QLabel* labelUserWarning_;
    QLabel* labelPasswordWarning_;
    QLabel* labelCheckEmail_;
    QLabel* labelCheckDisplayname_;
    QLabel* labelCheckFirstname_;
    QLabel* labelCheckLastname_;
    // Last member: destroyed first, it waits for a running request.
    UiTasks tasks_;
};

}  // namespace quillby
