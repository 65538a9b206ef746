#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "app/login/LoginFlow.h"
#include "app/tasks/UiTasks.h"
#include "app/widgets/BusyCursor.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QMenu;

namespace quillby {

class IMessageBoxes;
class ILanguage;
class IDatabaseMaintenance;

// The login dialog. The store calls run on the task pool so the window stays responsive; while
// one runs, a second click or Enter does nothing.
class TFormLogin : public QDialog {
    Q_OBJECT
public:
    struct Services {
        LoginFlow::Services flow;
        ILanguage& language;
        IMessageBoxes& messages;
        IDatabaseMaintenance& database;
        TaskPool& pool;
    };

    TFormLogin(Services services, TGlobal& global, QWidget* parent = nullptr);
    ~TFormLogin() override;

    // Shown modally by the start-up sequence; returns when the dialog closes.
    void ShowModal();

    // What signs in through the sign-up dialog and Facebook when those exist.
    std::function<bool(QString& userName, QString& password)> createUser;
    std::function<void()> facebookLogin;
    std::function<void()> closeCreateUser;
    // The main window's "Connect with Facebook" item follows the account.
    std::function<void(bool matched)> onFacebookMatched;

    void SettingLanguage();
    bool Busy() const { return busyCursor_.On(); }
    // While a store call runs: no click, key or close takes effect, and the cursor waits.
    void SetBusy(bool busy);

    void Button_LoginClick();
    void Button_ForgetClick();
    void ButtonCreateUserClick();
    void RadioButtonLanguageThaiClick();
    void RadioButtonLanguageEngClick();
    void DeleteData1Click();
    void DeleteBooksandData1Click();
    void FinishLogin();

signals:
    // A store call finished (for tests and the test hook).
    void RequestFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void ResetPlaceholders();
    void SetPlaceholderLook(QLineEdit* edit, bool placeholder);
    void Edit_UserEnter();
    void Edit_UserExit();
    void Edit_PasswordEnter();
    void Edit_PasswordExit();
    void LoginWithPassword();
    void RecreateDatabase();

    Services services_;
    TGlobal& global_;
    LoginFlow flow_;
    QLabel* label2_;
    QLabel* label3_;
    QLabel* label5_;
    QLabel* label6_;
    QLabel* labelUsername_;
    QLineEdit* editUser_;
    QLineEdit* editPassword_;
    QPushButton* buttonLogin_;
    QPushButton* buttonForget_;
    QPushButton* buttonCreateUser_;
    QPushButton* fbConnectButton_;
    QRadioButton* radioThai_;
    QRadioButton* radioEng_;
    QMenu* popupMenuDeleteDB_;
    BusyCursor busyCursor_;
    // Last member: destroyed first, it waits for a running store call that uses flow_.
    UiTasks tasks_;
};

}  // namespace quillby
