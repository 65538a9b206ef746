#pragma once

#include "app/account/AccountDialog.h"
#include "app/tasks/UiTasks.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillby {

class IAccountStore;
class ILanguage;
class IMessageBoxes;
class TGlobal;

// The password dialog: the current password, the new one twice, sent to the store on the task
// pool. Nothing is stored locally, and the three boxes are emptied whenever the dialog opens or
// closes.
class TFormChngPass : public AccountDialog {
    Q_OBJECT
public:
    struct Services {
        IAccountStore& store;
        ILanguage& language;
        IMessageBoxes& messages;
        TaskPool& pool;
    };

    TFormChngPass(Services services, TGlobal& global, QWidget* parent = nullptr);
    ~TFormChngPass() override;

    void ButtonChangeConfirmClick();
    void SettingLanguage();

protected:
    void showEvent(QShowEvent* event) override;
    void Closed(int result) override;

private:
    void RunChecks();
    void ClearPasswords();

    Services services_;
    TGlobal& global_;
    QLineEdit* editCurrent_;
    QLineEdit* editNew_;
    QLineEdit* editRetype_;
    QLabel* labelEnterPassword_;
    QLabel* labelPasswordWarning_;
    QPushButton* buttonConfirm_;
    QPushButton* buttonReset_;
    // Last member: destroyed first, it waits for a running request.
    UiTasks tasks_;
};

}  // namespace quillby
