/*
 * Runs the profile dialog for the signed-in user. Each opening sets the captions and loads the
 * profile from the store through tasks_, with the fields disabled and the warnings hidden until it
 * arrives. A loaded profile is copied into global_.CurrentUser and the users row, then shown in
 * the form. Confirm checks the password, e-mail and display name, sends a ProfileRequest, and on
 * success writes the values it sent back to the same two places. The password box is cleared on
 * every load and on every close.
 */
#include "app/account/FormEditUser.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include "app/account/AccountMessages.h"
#include "app/account/AccountReplies.h"
#include "app/account/AccountStore.h"
#include "app/seams/AppServices.h"
#include "app/seams/MessageBoxes.h"
#include "app/widgets/FormParts.h"
#include "core/state/Global.h"

namespace quillby {

using account::S;

namespace {

// Rows are 40 pixels apart starting at y 24. Row 7, the birthday, sits at 24 + 7 * 40 = 304, and
// row 8, the newsletter, at 344, above the buttons at 440.
constexpr int kFirstRow = 24;
constexpr int kRowStep = 40;

QRect LabelRect(int row)
{
    return QRect(20, kFirstRow + row * kRowStep, 120, 26);
}
QRect FieldRect(int row)
{
    return QRect(160, kFirstRow + row * kRowStep, 170, 26);
}
QRect WarningRect(int row)
{
    return QRect(336, kFirstRow + row * kRowStep, 110, 26);
}

}  // namespace

TEditUser::TEditUser(Services services, TGlobal& global, QWidget* parent)
    : AccountDialog(parent), services_(services), global_(global), tasks_(services.pool)
{
    setObjectName(QStringLiteral("EditUser"));
    setWindowTitle(QStringLiteral("Edit profile"));
    QWidget* panel = MakeBackdrop(QSize(452, 507), "sys-005.pak");

    struct Row {
        const char* label;
        const char* edit;
        QLineEdit** target;
    };
    // The array order is the grid order. The display name's label is named "Label1", and
    // SettingLanguage looks it up by that name.
    const Row rows[] = {
        {"LabelUserName", "EditUserName", &editUserName_},
        {"LabelPassword", "EditPassword", &editPassword_},
        {"LabelEmail", "EditEmail", &editEmail_},
        {"Label1", "EditDisplayName", &editDisplayName_},
        {"LabelFirstName", "EditFirstName", &editFirstName_},
        {"LabelLastName", "EditLastName", &editLastName_},
    };
    int row = 0;
    for (const Row& r : rows) {
        MakeFormLabel(panel, r.label, LabelRect(row), 13);
        *r.target = MakeChild<QLineEdit>(panel, r.edit, FieldRect(row));
        ++row;
    }
    // The user name is for display only: it is read-only, is not in SetLoading's list and is not
    // part of the request.
    editUserName_->setReadOnly(true);
    editUserName_->setStyleSheet(QStringLiteral("color: grey;"));
    editPassword_->setEchoMode(QLineEdit::Password);

    MakeFormLabel(panel, "LabelGender", LabelRect(6), 13);
    const int genderY = LabelRect(6).y();
    radioUnspecified_ = MakeChild<QRadioButton>(panel, "RadioButtonUnspecified", QRect(160, genderY, 100, 26));
    radioUnspecified_->setText(QStringLiteral("Unspecified"));
    radioMale_ = MakeChild<QRadioButton>(panel, "RadioButtonMale", QRect(262, genderY, 80, 26));
    radioMale_->setText(QStringLiteral("Male"));
    radioFemale_ = MakeChild<QRadioButton>(panel, "RadioButtonFemale", QRect(344, genderY, 90, 26));
    radioFemale_->setText(QStringLiteral("Female"));
    MakeFormLabel(panel, "LabelBirthDay", LabelRect(7), 13);
    picker_ = account::MakeBirthdayPicker(panel, FieldRect(7));
    newsLetter_ = MakeChild<QCheckBox>(panel, "NewsLetterCheckBox", FieldRect(8));
    newsLetter_->setText(QStringLiteral("Receive Newsletter"));

    buttonConfirm_ = MakeTextButton(panel, "ButtonConfirm", QStringLiteral("Confirm"), QRect(120, 440, 100, 34));
    SetConfirmButton(buttonConfirm_);
    buttonReset_ = MakeTextButton(panel, "ButtonReset", QStringLiteral("Close"), QRect(232, 440, 100, 34));

    // Only the password, e-mail and display name have warnings, in rows 1 to 3, and only those
    // three fields re-run the checks.
    labelEnterPassword_ =
        account::MakeWarningLabel(panel, "LabelEnterPassword", WarningRect(1), QStringLiteral("Enter password"));
    labelCheckEmail_ =
        account::MakeWarningLabel(panel, "LabelCheckEmail", WarningRect(2), QStringLiteral("E-mail not valid"));
    labelEnterDisplayName_ =
        account::MakeWarningLabel(panel, "LabelEnterDisplayName", WarningRect(3), QStringLiteral("Enter display name"));

    for (QLineEdit* edit : {editPassword_, editEmail_, editDisplayName_})
        connect(edit, &QLineEdit::textChanged, this, &TEditUser::RunChecks);
    connect(buttonConfirm_, &QPushButton::clicked, this, &TEditUser::ButtonConfirmClick);
    // Close rejects directly, and Closed then clears the password.
    connect(buttonReset_, &QPushButton::clicked, this, &TEditUser::reject);

    radioUnspecified_->setChecked(true);
    RunChecks();
    CentreOnScreen(this);
}

TEditUser::~TEditUser() = default;

// An empty password or display name shows its prompt, and an e-mail that IsValidEmail rejects
// shows its warning; ButtonConfirmClick later reads that e-mail label.
void TEditUser::RunChecks()
{
    // While the profile loads the fields are not the user's yet: nothing to warn about.
    if (loading_) {
        for (QLabel* warning : {labelEnterPassword_, labelCheckEmail_, labelEnterDisplayName_})
            warning->hide();
        return;
    }
    labelEnterPassword_->setVisible(editPassword_->text().isEmpty());
    labelEnterDisplayName_->setVisible(editDisplayName_->text().isEmpty());
    labelCheckEmail_->setVisible(!account::IsValidEmail(S(editEmail_->text())));
}

void TEditUser::LoadProfile()
{
    // Only the signed-in user has a profile.
    if (!global_.CurrentUser) {
        QDialog::reject();
        return;
    }
    SetBusy(true);
    SetLoading(true);
    tasks_.Run(
        this,
        [store = &services_.store, token = global_.CurrentUser->Token](const CancelToken&) {
            return account::ReadUserInfoReply(store->GetUserInfo(token));
        },
        [this](const account::UserInfoReply& info) {
            SetBusy(false);
            // Offline: the load is given up, loading ends so the fields are usable again, and the
            // dialog closes.
            if (info.kind == account::UserInfoReply::Kind::Offline) {
                SetLoading(false);
                services_.messages.Warning(this, Q(account::kOffline));
                reject();
                emit RequestFinished();
                return;
            }
            // Stays empty unless a profile arrives. Any reply kind other than Offline or Profile
            // fills the form from TUser as it already stands, with the newsletter unticked.
            std::string newsLetter;
            if (info.kind == account::UserInfoReply::Kind::Profile) {
                const account::ProfileInfo& p = info.profile;
                TUser& user = *global_.CurrentUser;
                user.FirstName = p.firstName;
                user.LastName = p.lastName;
                user.Gender = p.gender;
                user.Birthday = p.birthday;
                user.Email = p.email;
                newsLetter = p.newsLetter;
                // The users row gets the same five values as TUser. The display name is not copied
                // from the profile, so the form shows the one TUser already holds.
                services_.users.SetAll({{"firstname", p.firstName},
                                        {"lastname", p.lastName},
                                        {"gender", p.gender},
                                        {"birthday", p.birthday},
                                        {"email", p.email}});
            }
            account::CentreOnParent(this);
            // Filled before the fields are given back, so their checks see the profile.
            FillFromUser(newsLetter);
            SetLoading(false);
            emit RequestFinished();
        });
}

void TEditUser::SetLoading(bool loading)
{
    loading_ = loading;
    // The list leaves out the read-only user name and the two buttons; Busy guards the confirm
    // button while the load runs.
    for (QWidget* field :
         std::initializer_list<QWidget*> {editPassword_, editEmail_, editDisplayName_, editFirstName_, editLastName_,
                                          radioUnspecified_, radioMale_, radioFemale_, picker_, newsLetter_})
        field->setEnabled(!loading);
    // RunChecks then either hides every warning while loading or checks the freshly filled fields
    // once loading ends.
    RunChecks();
}

void TEditUser::FillFromUser(const std::string& newsLetter)
{
    const TUser& user = *global_.CurrentUser;
    account::CheckGender(account::GenderFromCode(user.Gender), radioUnspecified_, radioMale_, radioFemale_);
    // Only "1" ticks the box. Anything else, including the empty string when no profile came,
    // leaves it unticked.
    newsLetter_->setChecked(newsLetter == "1");
    editUserName_->setText(Q(user.UserName));
    editEmail_->setText(Q(user.Email));
    // The password is never loaded; the user types it again each time to confirm a save.
    editPassword_->clear();
    editFirstName_->setText(Q(user.FirstName));
    editLastName_->setText(Q(user.LastName));
    editDisplayName_->setText(Q(user.DisplayName));
    // An empty birthday keeps the picker's day; one that is not a real day shows the untouched one.
    if (!user.Birthday.empty()) {
        picker_->setDate(
            account::DateOf(account::ParseStoreBirthday(user.Birthday).value_or(account::kUntouchedBirthday)));
    }
}

void TEditUser::ButtonConfirmClick()
{
    if (Busy())
        return;
    // The password is required on every save and is sent in the request along with the changes.
    if (editPassword_->text().isEmpty() || editEmail_->text().isEmpty() || editDisplayName_->text().isEmpty()) {
        services_.messages.Warning(this, Q(account::kRequiredFieldEmpty));
        return;
    }
    // The e-mail test reuses the state that RunChecks left on the warning label instead of
    // checking again.
    if (!labelCheckEmail_->isHidden()) {
        services_.messages.Warning(this, Q(account::kProfileBadEmail));
        return;
    }
    ProfileRequest request;
    // This needs a signed-in user, and LoadProfile only keeps the dialog open when there is one.
    request.token = global_.CurrentUser->Token;
    request.email = S(editEmail_->text());
    request.displayName = S(editDisplayName_->text());
    request.firstName = S(editFirstName_->text());
    request.lastName = S(editLastName_->text());
    request.gender = account::GenderCode(account::CheckedGender(radioMale_, radioFemale_));
    request.birthday = account::BirthdayToSend(account::DayOf(picker_->date()));
    request.password = S(editPassword_->text());
    request.newsLetter = account::NewsLetterCode(newsLetter_->isChecked());

    SetBusy(true);
    // The request is copied into both lambdas: the work lambda sends it, and the result handler
    // writes the same values back on success.
    tasks_.Run(
        this,
        [store = &services_.store, request](const CancelToken&) {
            return account::ReadProfileSaveReply(store->SaveProfile(request));
        },
        [this, request](const account::ReplyOutcome& outcome) {
            SetBusy(false);
            // A failed save keeps the dialog open with the user's edits and shows the store's
            // message.
            if (!outcome.succeeded) {
                services_.messages.Warning(this, Q(outcome.message));
                emit RequestFinished();
                return;
            }
            // What was sent is what the store now holds (the birthday too, empty or with its time).
            TUser& user = *global_.CurrentUser;
            user.FirstName = request.firstName;
            user.LastName = request.lastName;
            user.Gender = request.gender;
            user.Birthday = request.birthday;
            user.Email = request.email;
            user.DisplayName = request.displayName;
            // Unlike the load, the save also writes display_name, because the display name is part
            // of what was sent.
            services_.users.SetAll({{"firstname", request.firstName},
                                    {"lastname", request.lastName},
                                    {"gender", request.gender},
                                    {"birthday", request.birthday},
                                    {"email", request.email},
                                    {"display_name", request.displayName}});
            services_.messages.Warning(this, Q(outcome.message));
            accept();
            emit RequestFinished();
        });
}

void TEditUser::SettingLanguage()
{
    ILanguage& language = services_.language;
    language.SetIndex(language.Index());
    auto caption = [&language](const char* key) { return Q(language.Caption(key)); };
    // The window title, the buttons, every label and the three warnings get their captions on each
    // opening; labels are found by the object names given in the constructor.
    setWindowTitle(caption("EditProfile"));
    buttonReset_->setText(caption("Cancel"));
    buttonConfirm_->setText(caption("OK"));
    SetLabelText("LabelBirthDay", caption("Birthday"));
    radioFemale_->setText(caption("Female"));
    radioMale_->setText(caption("Male"));
    radioUnspecified_->setText(caption("Unspecified"));
    SetLabelText("LabelGender", caption("Gender"));
    SetLabelText("LabelLastName", caption("LastName"));
    SetLabelText("LabelFirstName", caption("FirstName"));
    SetLabelText("LabelEmail", caption("Email"));
    SetLabelText("LabelPassword", caption("Password"));
    SetLabelText("LabelUserName", caption("Username"));
    newsLetter_->setText(caption("Newsletter"));
    SetLabelText("Label1", caption("Displayname"));
    labelEnterPassword_->setText(caption("EnterPass"));
    labelCheckEmail_->setText(caption("CheckMail"));
    labelEnterDisplayName_->setText(caption("EnterDisplayName"));
}

void TEditUser::showEvent(QShowEvent* event)
{
    // Once per opening, not on every activation: a message box handing the focus back must not
    // reload the profile over the user's edits.
    if (!event->spontaneous()) {
        // Captions come first, then the load, which disables the fields until the profile arrives.
        SettingLanguage();
        LoadProfile();
    }
    QDialog::showEvent(event);
}

void TEditUser::Closed(int)
{
    // Runs on accept and reject alike, so no password stays in the box between openings.
    editPassword_->clear();
}

}  // namespace quillby
