#pragma once

#include <QDialog>

#include "app/account/AccountWidgets.h"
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
class TEditUser : public QDialog {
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

    bool Busy() const { return waitCursor_.On(); }

    void ButtonConfirmClick();
    void SettingLanguage();
    // Closing is refused while a store request runs: its answer belongs to this opening.
    void reject() override;
    void done(int result) override;

signals:
    // A store request finished: the profile was loaded, or a save was answered.
    void RequestFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadProfile();
    void FillFromUser(const std::string& newsLetter);
    void RunChecks();
    void SetBusy(bool busy);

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
    account::WaitCursor waitCursor_;
    // Last member: destroyed first, it waits for a running request.
    UiTasks tasks_;
};

}  // namespace quillby
