#pragma once

#include "app/account/AccountDialog.h"
#include "app/tasks/UiTasks.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quillby {

class IAccountStore;
class IUserRow;
class ILanguage;
class IMessageBoxes;
class TGlobal;

// The profile dialog: each opening loads the signed-in user's details from the store (and keeps
// them in TUser and the users row), and Confirm saves the changes with the user's password.
// Nothing of the password is kept once the dialog closes.
class TEditUser : public AccountDialog {
    Q_OBJECT
public:
    struct Services {
        IAccountStore& store;
        IUserRow& users;
        ILanguage& language;
        IMessageBoxes& messages;
        TaskPool& pool;
    };

    TEditUser(Services services, TGlobal& global, QWidget* parent = nullptr);
    ~TEditUser() override;

    void ButtonConfirmClick();
    void SettingLanguage();

protected:
    void showEvent(QShowEvent* event) override;
    void Closed(int result) override;

private:
    void LoadProfile();
    void FillFromUser(const std::string& newsLetter);
    void RunChecks();
    // While the store's profile is on its way: fields disabled, no warnings.
    void SetLoading(bool loading);

    Services services_;
    TGlobal& global_;
    QLineEdit* editUserName_;
    QLineEdit* editPassword_;
    QLineEdit* editEmail_;
    QLineEdit* editDisplayName_;
    QLineEdit* editFirstName_;
    QLineEdit* editLastName_;
    QRadioButton* radioUnspecified_;
    QRadioButton* radioMale_;
    QRadioButton* radioFemale_;
    QDateEdit* picker_;
    QCheckBox* newsLetter_;
    QPushButton* buttonConfirm_;
    QPushButton* buttonReset_;
    QLabel* labelEnterPassword_;
    QLabel* labelCheckEmail_;
    QLabel* labelEnterDisplayName_;
    bool loading_ = false;
    // Last member: destroyed first, it waits for a running request.
    UiTasks tasks_;
};

}  // namespace quillby
