/*
 * Builds the login dialog's widgets at fixed positions, wires their clicks and the edit boxes'
 * focus and key events, and passes the store work to LoginFlow on the task pool. Each store call
 * sets the busy state first. While it holds, clicks, Enter, close and Escape do nothing. The
 * callback that receives the result copies the user into the global current user, shows any
 * message, clears busy and emits RequestFinished. The edit boxes hold grey italic placeholder
 * words as real text, removed on focus and restored when left empty. A successful sign-in hides
 * the dialog, closes the sign-up dialog through its hook and accepts.
 */
#include "app/login/FormLogin.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "app/login/LoginMessages.h"
#include "app/seams/MessageBoxes.h"
#include "app/widgets/FormParts.h"
#include "app/widgets/SystemPictures.h"
#include "app/widgets/Text.h"

namespace quillby {

// flow_ is built from the same service references as services_.flow, and tasks_ runs its work on
// the shared pool.
TFormLogin::TFormLogin(Services services, TGlobal& global, QWidget* parent)
    : QDialog(parent), services_(services), global_(global), flow_(services.flow), tasks_(services.pool)
{
    setObjectName(QStringLiteral("FormLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setFixedSize(592, 401);
    // Its own task-bar entry: a top-level window, not a transient of the hidden splash.
    setWindowFlag(Qt::Window, true);

    // The background is created first and covers the whole fixed client area, so every later child
    // is stacked above it.
    auto* background = MakePicture(this, "ImageEn1", "sys-001.pak", QRect(0, 0, 592, 401));
    background->setCursor(Qt::ArrowCursor);

    label3_ = MakeFormLabel(this, "Label3", QRect(40, 28, 512, 40), 26);
    label3_->setText(QStringLiteral("Quillby E-Library"));
    label3_->setAlignment(Qt::AlignCenter);
    label2_ = MakeFormLabel(this, "Label2", QRect(60, 72, 472, 44), 13);
    label2_->setAlignment(Qt::AlignCenter);
    label2_->setWordWrap(true);

    labelUsername_ = MakeFormLabel(this, "LabelUsername", QRect(151, 124, 290, 20), 13);
    labelUsername_->setText(QStringLiteral("ชื่อผู้ใช้"));
    editUser_ = MakeChild<QLineEdit>(this, "Edit_User", QRect(151, 146, 290, 30));
    label5_ = MakeFormLabel(this, "Label5", QRect(151, 182, 290, 20), 13);
    label5_->setText(QStringLiteral("รหัสผ่าน"));
    editPassword_ = MakeChild<QLineEdit>(this, "Edit_Password", QRect(151, 204, 290, 30));

    buttonLogin_ = MakeTextButton(this, "Button_Login", QStringLiteral("เข้าสู่ระบบ"), QRect(151, 246, 290, 34));
    buttonForget_ = MakeTextButton(this, "Button_Forget", QStringLiteral("ลืมรหัสผ่าน"), QRect(151, 286, 140, 26));
    fbConnectButton_ = MakeTextButton(this, "FBConnectButton", QStringLiteral("Facebook"), QRect(301, 286, 140, 26));
    label6_ = MakeFormLabel(this, "Label6", QRect(151, 320, 128, 30), 12);
    label6_->setWordWrap(true);
    buttonCreateUser_ =
        MakeTextButton(this, "ButtonCreateUser", QStringLiteral("สร้างบัญชีผู้ใช้"), QRect(281, 320, 160, 30));
    // Copies the button's own font and changes only its pixel size, keeping family and weight.
    QFont smaller = buttonCreateUser_->font();
    smaller.setPixelSize(12);
    buttonCreateUser_->setFont(smaller);

    radioThai_ = MakeChild<QRadioButton>(this, "RadioButtonLanguageThai", QRect(16, 368, 96, 22));
    radioThai_->setText(QStringLiteral("ภาษาไทย"));
    radioEng_ = MakeChild<QRadioButton>(this, "RadioButtonLanguageEng", QRect(112, 368, 96, 22));
    radioEng_->setText(QStringLiteral("English"));
    // Black text through the palette: a style sheet would hide the indicator of the unchecked one.
    for (QRadioButton* radio : {radioThai_, radioEng_}) {
        QPalette palette = radio->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        radio->setPalette(palette);
    }

    auto* buttonDeleteDB = MakeTextButton(this, "ButtonDeleteDB", QString(), QRect(557, 366, 25, 25));
    buttonDeleteDB->setFlat(true);
    buttonDeleteDB->setIcon(QIcon(LoadSystemPicture(QStringLiteral("ui-48.dat"))));
    buttonDeleteDB->setIconSize(QSize(25, 25));
    popupMenuDeleteDB_ = new QMenu(this);
    popupMenuDeleteDB_->setObjectName(QStringLiteral("PopupMenuDeleteDB"));
    QAction* deleteData = popupMenuDeleteDB_->addAction(QStringLiteral("Delete User Data"));
    deleteData->setObjectName(QStringLiteral("DeleteData1"));
    QAction* deleteBooks = popupMenuDeleteDB_->addAction(QStringLiteral("Delete Downloaded Books and User Data"));
    deleteBooks->setObjectName(QStringLiteral("DeleteBooksandData1"));

    connect(buttonLogin_, &QPushButton::clicked, this, &TFormLogin::Button_LoginClick);
    connect(buttonForget_, &QPushButton::clicked, this, &TFormLogin::Button_ForgetClick);
    connect(buttonCreateUser_, &QPushButton::clicked, this, &TFormLogin::ButtonCreateUserClick);
    // The Facebook hook is optional: with none set, or while a store call runs, the click does
    // nothing.
    connect(fbConnectButton_, &QPushButton::clicked, this, [this] {
        if (facebookLogin && !busyCursor_.On())
            facebookLogin();
    });
    connect(radioThai_, &QRadioButton::clicked, this, &TFormLogin::RadioButtonLanguageThaiClick);
    connect(radioEng_, &QRadioButton::clicked, this, &TFormLogin::RadioButtonLanguageEngClick);
    // The icon button only opens the delete menu, placed just below the button's bottom-left
    // corner.
    connect(buttonDeleteDB, &QPushButton::clicked, this, [this, buttonDeleteDB] {
        popupMenuDeleteDB_->popup(buttonDeleteDB->mapToGlobal(QPoint(0, buttonDeleteDB->height())));
    });
    connect(deleteData, &QAction::triggered, this, &TFormLogin::DeleteData1Click);
    connect(deleteBooks, &QAction::triggered, this, &TFormLogin::DeleteBooksandData1Click);

    // Routes the boxes' focus and key events through eventFilter before the boxes handle them.
    editUser_->installEventFilter(this);
    editPassword_->installEventFilter(this);
    ResetPlaceholders();
}

TFormLogin::~TFormLogin() = default;

void TFormLogin::ShowModal()
{
    exec();
}

void TFormLogin::showEvent(QShowEvent* event)
{
    // Index 0 checks Thai and any other index checks English. setChecked does not emit clicked, so
    // the handlers that write the setting do not run here.
    const int index = services_.language.Index();
    (index != 0 ? radioEng_ : radioThai_)->setChecked(true);
    SettingLanguage();
    CentreOnScreen(this);
    ResetPlaceholders();
    // SetBusy disabled the button, so it is re-enabled only when no call is still running.
    if (!busyCursor_.On())
        buttonLogin_->setEnabled(true);
    // Focus goes to a button, not an edit box, because focusing a box would clear its placeholder
    // at once.
    buttonCreateUser_->setFocus();
    QDialog::showEvent(event);
}

void TFormLogin::closeEvent(QCloseEvent* event)
{
    // A store call in flight finishes first; its result must not land after the dialog closed.
    if (busyCursor_.On()) {
        // Ignoring the event keeps the window open until the running call's result has been
        // handled.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormLogin::reject()
{
    // Escape also arrives here, so it cannot close the dialog during a call either.
    if (busyCursor_.On())
        return;
    QDialog::reject();
}

void TFormLogin::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the edit boxes only; the dialog has no default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

bool TFormLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editUser_ || watched == editPassword_) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Focus in clears a placeholder and focus out restores it when the box was left empty.
            watched == editUser_ ? Edit_UserEnter() : Edit_PasswordEnter();
            break;
        case QEvent::FocusOut:
            watched == editUser_ ? Edit_UserExit() : Edit_PasswordExit();
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter in either box starts the login, and returning true keeps the box from also
                // handling the key.
                Button_LoginClick();
                return true;
            }
            // Tab from the user box always goes to the password box, whatever the widget tab order
            // is.
            if (watched == editUser_ && key->key() == Qt::Key_Tab) {
                editPassword_->setFocus(Qt::TabFocusReason);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormLogin::SetPlaceholderLook(QLineEdit* edit, bool placeholder)
{
    // An empty style sheet returns the box to its default look.
    edit->setStyleSheet(placeholder ? QStringLiteral("color: silver; font-style: italic;") : QString());
}

void TFormLogin::ResetPlaceholders()
{
    // The placeholders are real text, so other code recognises them by comparing with these same
    // constants, as Button_ForgetClick does.
    editUser_->setText(Q(login::kUserPlaceholder));
    SetPlaceholderLook(editUser_, true);
    // Normal echo keeps the placeholder word readable instead of masked.
    editPassword_->setEchoMode(QLineEdit::Normal);
    editPassword_->setText(Q(login::kPasswordPlaceholder));
    SetPlaceholderLook(editPassword_, true);
}

void TFormLogin::Edit_UserEnter()
{
    // The box is cleared only when it holds exactly the placeholder, so typed text survives
    // refocusing.
    if (editUser_->text() == Q(login::kUserPlaceholder)) {
        editUser_->clear();
        SetPlaceholderLook(editUser_, false);
    }
}

void TFormLogin::Edit_UserExit()
{
    if (editUser_->text().isEmpty()) {
        editUser_->setText(Q(login::kUserPlaceholder));
        SetPlaceholderLook(editUser_, true);
    }
}

void TFormLogin::Edit_PasswordEnter()
{
    if (editPassword_->text() == Q(login::kPasswordPlaceholder)) {
        editPassword_->clear();
        // Password echo is switched on only here. Button_LoginClick uses that echo mode to tell a
        // typed password from the placeholder.
        editPassword_->setEchoMode(QLineEdit::Password);
        SetPlaceholderLook(editPassword_, false);
    }
}

void TFormLogin::Edit_PasswordExit()
{
    if (editPassword_->text().isEmpty()) {
        // Normal echo is set before the text so the restored placeholder is shown unmasked.
        editPassword_->setEchoMode(QLineEdit::Normal);
        editPassword_->setText(Q(login::kPasswordPlaceholder));
        SetPlaceholderLook(editPassword_, true);
    }
}

void TFormLogin::SettingLanguage()
{
    ILanguage& language = services_.language;
    language.SetIndex(language.Index());
    labelUsername_->setText(Q(language.Caption("Username")));
    label5_->setText(Q(language.Caption("Password")));
    buttonLogin_->setText(Q(language.Caption("Login")));
    buttonForget_->setText(Q(language.Caption("Forgot_Password")));
    label6_->setText(Q(language.Caption("New_To_nuv")));
    label2_->setText(Q(language.Caption("Txt_Login")));
    buttonCreateUser_->setText(Q(language.Caption("Create_nuv_account")));
}

void TFormLogin::RadioButtonLanguageThaiClick()
{
    // Writes the choice as text "0" to selectedLanguage before switching, then relabels the
    // widgets.
    services_.flow.settings.Set("selectedLanguage", "0");
    services_.language.SetIndex(0);
    SettingLanguage();
}

void TFormLogin::RadioButtonLanguageEngClick()
{
    services_.flow.settings.Set("selectedLanguage", "1");
    services_.language.SetIndex(1);
    SettingLanguage();
}

void TFormLogin::SetBusy(bool busy)
{
    // Setting the same state twice returns early and does not touch the cursor a second time.
    if (busy == busyCursor_.On())
        return;
    busyCursor_.Set(busy);
    buttonLogin_->setEnabled(!busy);
}

void TFormLogin::Button_LoginClick()
{
    if (busyCursor_.On())
        return;
    // A password box still showing "Password" has Normal echo, so it counts as unfilled.
    const bool masked = editPassword_->echoMode() == QLineEdit::Password;
    if (LoginFlow::InputsFilled(editUser_->text().toStdString(), editPassword_->text().toStdString(), masked)) {
        LoginWithPassword();
        return;
    }
    // Busy is held around the warning, so the dialog's own handlers ignore clicks and close while
    // the message box is open.
    SetBusy(true);
    services_.messages.Warning(this, Q(login::kFillIn));
    SetBusy(false);
}

void TFormLogin::LoginWithPassword()
{
    SetBusy(true);
    struct Result {
        TUser user;
        LoginOutcome outcome;
    };
    // The device id and both texts are copied into the work lambda, so the pooled work reads no
    // widget.
    tasks_.Run(
        this,
        [this, deviceId = global_.DeviceId, userName = editUser_->text().toStdString(),
         password = editPassword_->text().toStdString()](const CancelToken&) {
            // The flow fills result.user step by step, even when the outcome is a message.
            Result result;
            result.outcome = flow_.LoginWithPassword(deviceId, userName, password, result.user);
            return result;
        },
        [this](Result result) {
            const TUser& user = result.user;
            const LoginOutcome& outcome = result.outcome;
            // Without a current user, nothing from the result is kept.
            if (global_.CurrentUser) {
                TUser& current = *global_.CurrentUser;
                // A token is kept even on a failed outcome, because the store accepted the login
                // before a later step failed.
                if (!user.Token.empty()) {
                    current.Token = user.Token;
                    current.UserName = user.UserName;
                }
                // On success the whole user is replaced, except MyBooksVersion and ColorMode,
                // which stay from the previous current user.
                if (outcome.signedIn) {
                    const std::string version = current.MyBooksVersion;
                    const int colorMode = current.ColorMode;
                    current = user;
                    current.MyBooksVersion = version;
                    current.ColorMode = colorMode;
                }
            }
            if (outcome.signedIn) {
                if (onFacebookMatched)
                    onFacebookMatched(outcome.facebookMatched);
                // Busy is cleared before FinishLogin. Otherwise the next showing would leave the
                // Login button disabled and would ignore close.
                SetBusy(false);
                FinishLogin();
            } else {
                // The message is shown while still busy, and busy is cleared only after the box
                // returns.
                services_.messages.Warning(this, Q(outcome.message));
                SetBusy(false);
            }
            // Emitted after every outcome, success or message.
            emit RequestFinished();
        });
}

void TFormLogin::FinishLogin()
{
    hide();
    if (closeCreateUser)
        closeCreateUser();
    // The user box is left empty after a sign-in. The next showEvent puts the placeholders back.
    editUser_->clear();
    accept();
}

void TFormLogin::Button_ForgetClick()
{
    if (busyCursor_.On())
        return;
    const QString userName = editUser_->text();
    // A box that is empty or still shows the placeholder sends no request.
    if (userName.isEmpty() || userName == Q(login::kUserPlaceholder)) {
        services_.messages.Warning(this, Q(login::kForgetNeedsUser));
        return;
    }
    SetBusy(true);
    tasks_.Run(
        this, [this, name = userName.toStdString()](const CancelToken&) { return flow_.RequestNewPassword(name); },
        [this](const std::string& message) {
            SetBusy(false);
            services_.messages.Warning(this, Q(message));
            emit RequestFinished();
        });
}

void TFormLogin::ButtonCreateUserClick()
{
    // The sign-up hook is optional; when it returns false the form is left unchanged.
    if (busyCursor_.On() || !createUser)
        return;
    QString userName;
    QString password;
    if (!createUser(userName, password))
        return;
    // The returned name and password go in as typed text, with masked echo and normal look, and
    // the sign-in starts without the InputsFilled check.
    editPassword_->setEchoMode(QLineEdit::Password);
    SetPlaceholderLook(editUser_, false);
    SetPlaceholderLook(editPassword_, false);
    editUser_->setText(userName);
    editPassword_->setText(password);
    LoginWithPassword();
}

// A fresh, empty library database in place of the old one; a failure is shown.
void TFormLogin::RecreateDatabase()
{
    services_.database.DeleteDatabaseFile();
    std::string error;
    // error is read only when UpgradeDatabase reports failure, and is then shown as a warning.
    if (!services_.database.UpgradeDatabase(error))
        services_.messages.Warning(this, Q(error));
}

void TFormLogin::DeleteData1Click()
{
    // Nothing is deleted while a call runs or when the user cancels the confirmation.
    if (busyCursor_.On() || !services_.messages.ConfirmYesCancel(this, Q(login::kConfirmDeleteData)))
        return;
    RecreateDatabase();
}

void TFormLogin::DeleteBooksandData1Click()
{
    if (busyCursor_.On() || !services_.messages.ConfirmYesCancel(this, Q(login::kConfirmDeleteBooks)))
        return;
    RecreateDatabase();
    // The resource folder is deleted after the database is recreated, even when recreating it
    // showed an error.
    services_.database.DeleteResourceFolder();
}

}  // namespace quillby
