/*
 * Builds and runs the sign-up dialog. The constructor lays out seven text rows, a gender choice, a
 * birthday picker and a newsletter box, and connects every text field to RunChecks, so each red
 * warning label follows the field beside it. Register checks the required fields, the password
 * pair and the first warning still showing, then sends a SignUpRequest built by Collect to the
 * store through tasks_. ShowSignUp and ShowFacebookSignUp each prepare the form, run it modally,
 * hand over the result and reset it. registered_ decides whether Closed resets the form before
 * that handover.
 */
#include "app/account/FormCreateUser.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QJsonObject>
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

namespace quillby {

using account::S;

namespace {

// Layout grid: each row is kRowStep pixels below the one before, starting at kFirstRow, with
// labels, fields and warnings in three columns. Row 2, for example, sits at 90 + 2 * 38 = 166.
constexpr int kLabelX = 30;
constexpr int kFieldX = 190;
constexpr int kWarningX = 430;
constexpr int kFirstRow = 90;
constexpr int kRowStep = 38;

QRect LabelRect(int row)
{
    return QRect(kLabelX, kFirstRow + row * kRowStep, 150, 26);
}
QRect FieldRect(int row)
{
    return QRect(kFieldX, kFirstRow + row * kRowStep, 220, 26);
}
QRect WarningRect(int row)
{
    // The warning box starts 4 pixels above its row and is 34 tall, so it covers the 26-pixel
    // field with 4 pixels to spare on each side. For row 0 the box runs from 86 to 120, around a
    // field at 90 to 116.
    return QRect(kWarningX, kFirstRow + row * kRowStep - 4, 190, 34);
}

// A red star just left of the field column. It starts 12 pixels before kFieldX and is 10 wide,
// which leaves a 2-pixel gap before the field.
QLabel* MakeRequiredMark(QWidget* parent, const char* name, int row)
{
    auto* mark = MakeChild<QLabel>(parent, name, QRect(kFieldX - 12, kFirstRow + row * kRowStep, 10, 26));
    mark->setText(QStringLiteral("*"));
    mark->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
    return mark;
}

}  // namespace

TFormCreateUser::TFormCreateUser(Services services, QWidget* parent)
    : AccountDialog(parent), services_(services), tasks_(services.pool)
{
    setObjectName(QStringLiteral("FormCreateUser"));
    setWindowTitle(QStringLiteral("Create one account"));
    QWidget* panel = MakeBackdrop(QSize(628, 549), "sys-003.pak");

    labelTextNuv_ = MakeFormLabel(panel, "LabelTextNuv", QRect(30, 12, 568, 66), 13);
    labelTextNuv_->setWordWrap(true);

    // Each row records where its new line edit must go, so one loop both lays out the row and
    // fills the member; the array order is the row order.
    struct Row {
        const char* label;
        const char* edit;
        const char* mark;
        QLineEdit** target;
    };
    // The five starred rows are the same five fields that ButtonRegisterClick refuses to send
    // empty; first and last name are optional.
    const Row rows[] = {
        {"LabelUserName", "EditUserName", "LabelStarUserName", &editUserName_},
        {"LabelPassword", "EditPassword", "LabelStarPassword", &editPassword_},
        {"LabelRetype", "EditRetype", "LabelStarRetype", &editRetype_},
        {"LabelEmail", "EditEmail", "LabelStarEmail", &editEmail_},
        {"LabelDisplayname", "EditDisplayname", "LabelStarDisplayname", &editDisplayname_},
        {"LabelFirstName", "EditFirstName", nullptr, &editFirstName_},
        {"LabelLastName", "EditLastName", nullptr, &editLastName_},
    };
    int row = 0;
    for (const Row& r : rows) {
        MakeFormLabel(panel, r.label, LabelRect(row), 13);
        *r.target = MakeChild<QLineEdit>(panel, r.edit, FieldRect(row));
        if (r.mark)
            MakeRequiredMark(panel, r.mark, row);
        ++row;
    }
    editPassword_->setEchoMode(QLineEdit::Password);
    editRetype_->setEchoMode(QLineEdit::Password);

    // Rows 7 to 9 continue the grid below the seven text rows, and the radio buttons take the
    // label's y so they line up with it.
    MakeFormLabel(panel, "LabelGender", LabelRect(7), 13);
    radioUnspecified_ =
        MakeChild<QRadioButton>(panel, "RadioButtonUnspecified", QRect(kFieldX, LabelRect(7).y(), 90, 26));
    radioUnspecified_->setText(QStringLiteral("ไม่ระบุ"));
    radioMale_ = MakeChild<QRadioButton>(panel, "RadioButtonMale", QRect(kFieldX + 95, LabelRect(7).y(), 70, 26));
    radioMale_->setText(QStringLiteral("ชาย"));
    radioFemale_ = MakeChild<QRadioButton>(panel, "RadioButtonFemale", QRect(kFieldX + 170, LabelRect(7).y(), 70, 26));
    radioFemale_->setText(QStringLiteral("หญิง"));
    MakeFormLabel(panel, "LabelBirthDay", LabelRect(8), 13);
    picker_ = account::MakeBirthdayPicker(panel, FieldRect(8));
    newsLetter_ = MakeChild<QCheckBox>(panel, "NewsLetterCheckBox", FieldRect(9));
    newsLetter_->setText(QStringLiteral("รับข่าวสารจากเรา"));

    buttonRegister_ = MakeTextButton(panel, "ButtonRegister", QStringLiteral("สมัครเลย"), QRect(190, 490, 110, 34));
    SetConfirmButton(buttonRegister_);
    buttonReset_ = MakeTextButton(panel, "ButtonReset", QStringLiteral("ปิด"), QRect(310, 490, 110, 34));

    // Each warning sits in the row of its field: rows 0, 1 and 3 to 6. The retype row has none,
    // because a mismatch is shown beside the password row.
    labelUserWarning_ = account::MakeWarningLabel(panel, "LabelUserWarning", WarningRect(0),
                                                  QStringLiteral("4-32 chars [A-z, 0-9, _-@.]"));
    labelPasswordWarning_ = account::MakeWarningLabel(panel, "LabelPasswordWarning", WarningRect(1),
                                                      QStringLiteral("Password mismatch \ror invalid."));
    labelCheckEmail_ =
        account::MakeWarningLabel(panel, "LabelCheckEmail", WarningRect(3), QStringLiteral("E-mail not valid"));
    labelCheckDisplayname_ = account::MakeWarningLabel(panel, "LabelCheckDisplayname", WarningRect(4),
                                                       QStringLiteral("Display name not valid"));
    labelCheckFirstname_ =
        account::MakeWarningLabel(panel, "LabelCheckFirstname", WarningRect(5), QStringLiteral("First name not valid"));
    labelCheckLastname_ =
        account::MakeWarningLabel(panel, "LabelCheckLastname", WarningRect(6), QStringLiteral("Last name not valid"));

    // textChanged, not textEdited: a prefill or a reset leaves no stale warning behind.
    for (QLineEdit* edit :
         {editUserName_, editPassword_, editRetype_, editEmail_, editDisplayname_, editFirstName_, editLastName_})
        connect(edit, &QLineEdit::textChanged, this, &TFormCreateUser::RunChecks);
    connect(buttonRegister_, &QPushButton::clicked, this, &TFormCreateUser::ButtonRegisterClick);
    connect(buttonReset_, &QPushButton::clicked, this, &TFormCreateUser::ButtonResetClick);

    // The closing RunChecks sets each warning from the empty fields, so the labels start out
    // matching a fresh form.
    radioUnspecified_->setChecked(true);
    RunChecks();
    CentreOnScreen(this);
}

TFormCreateUser::~TFormCreateUser() = default;

// Shows or hides every warning from the current text. It runs on each change to any of the seven
// fields, so editing one field can hide the warning on another row, as with the password pair.
void TFormCreateUser::RunChecks()
{
    labelUserWarning_->setVisible(account::UserNameWarning(S(editUserName_->text())));
    // A mismatch only: the label's text speaks of invalid passwords too, the check never did.
    labelPasswordWarning_->setVisible(editPassword_->text() != editRetype_->text());
    labelCheckEmail_->setVisible(!account::IsValidEmail(S(editEmail_->text())));
    labelCheckDisplayname_->setVisible(account::DisplayNameWarning(S(editDisplayname_->text())));
    labelCheckFirstname_->setVisible(account::OptionalNameWarning(S(editFirstName_->text())));
    labelCheckLastname_->setVisible(account::OptionalNameWarning(S(editLastName_->text())));
}

// The array is in reading order, top to bottom, so only the message of the highest failing field
// is returned.
QString TFormCreateUser::FirstWarning() const
{
    const std::pair<const QLabel*, const std::string*> order[] = {
        {labelUserWarning_, &account::kSignUpBadUserName},
        {labelPasswordWarning_, &account::kSignUpBadPassword},
        {labelCheckEmail_, &account::kSignUpBadEmail},
        {labelCheckDisplayname_, &account::kSignUpBadDisplayName},
        {labelCheckFirstname_, &account::kSignUpBadFirstName},
        {labelCheckLastname_, &account::kSignUpBadLastName},
    };
    for (const auto& [label, message] : order) {
        // isHidden reads the hidden flag that RunChecks set on the label itself, whether or not
        // the dialog is on screen, unlike isVisible.
        if (!label->isHidden())
            return Q(*message);
    }
    return QString();
}

SignUpRequest TFormCreateUser::Collect() const
{
    SignUpRequest request;
    // In Facebook mode the password boxes hold the not-required text, so the password is left out;
    // the Facebook id is sent in either mode.
    request.facebook = facebookMode_;
    request.facebookId = S(facebookId_);
    request.userName = S(editUserName_->text());
    if (!facebookMode_)
        request.password = S(editPassword_->text());
    request.firstName = S(editFirstName_->text());
    request.lastName = S(editLastName_->text());
    request.gender = account::GenderCode(account::CheckedGender(radioMale_, radioFemale_));
    request.birthday = account::BirthdayToSend(account::DayOf(picker_->date()));
    request.email = S(editEmail_->text());
    request.newsLetter = account::NewsLetterCode(newsLetter_->isChecked());
    request.displayName = S(editDisplayname_->text());
    return request;
}

void TFormCreateUser::ButtonRegisterClick()
{
    // While a request is running a second click does nothing, so only one sign-up is in flight at
    // a time.
    if (Busy())
        return;
    // The starred fields must not be empty. In Facebook mode both password boxes hold the
    // not-required text, so they pass this test and the comparison below.
    for (const QLineEdit* edit : {editPassword_, editRetype_, editUserName_, editEmail_, editDisplayname_}) {
        if (edit->text().isEmpty()) {
            services_.messages.Warning(this, Q(account::kSignUpMissingField));
            return;
        }
    }
    if (editPassword_->text() != editRetype_->text()) {
        services_.messages.Warning(this, Q(account::kSignUpPasswordsDiffer));
        return;
    }
    // Last gate: any warning still showing, such as a user name the name check rejects, blocks the
    // request with that field's message.
    if (const QString warning = FirstWarning(); !warning.isEmpty()) {
        services_.messages.Warning(this, warning);
        return;
    }
    SetBusy(true);
    // Collect runs here, at the click, so the request is a snapshot of the widgets. The work
    // lambda holds only that copy and a pointer to the store.
    tasks_.Run(
        this,
        [store = &services_.store, request = Collect()](const CancelToken&) {
            return account::ReadSignUpReply(store->SignUp(request));
        },
        [this](const account::ReplyOutcome& outcome) {
            SetBusy(false);
            // registered_ is set before accept, so Closed leaves the form filled and HandOver can
            // pass the user name and password to the opener. A failure keeps the dialog open with
            // the user's input.
            if (outcome.succeeded) {
                registered_ = true;
                services_.messages.Warning(this, Q(outcome.message));
                emit RequestFinished();
                accept();
                return;
            }
            services_.messages.Warning(this, Q(outcome.message));
            emit RequestFinished();
        });
}

void TFormCreateUser::ButtonResetClick()
{
    // A reject leaves registered_ false, so Closed empties the form.
    reject();
}

// Undoes what PrepareFacebookSignUp changed: Facebook mode and id, the disabled e-mail and
// password boxes, and their plain echo. Clearing the fields fires RunChecks, so the warnings
// follow. registered_ is left to the caller, and showEvent ticks the newsletter box again.
void TFormCreateUser::Reset()
{
    facebookMode_ = false;
    facebookId_.clear();
    for (QLineEdit* edit : {editUserName_, editEmail_, editFirstName_, editLastName_, editPassword_, editRetype_})
        edit->clear();
    for (QLineEdit* edit : {editEmail_, editPassword_, editRetype_})
        edit->setEnabled(true);
    editPassword_->setEchoMode(QLineEdit::Password);
    editRetype_->setEchoMode(QLineEdit::Password);
    radioUnspecified_->setChecked(true);
    picker_->setDate(account::DateOf(account::kUntouchedBirthday));
}

// Reads the widgets, so it must run before the next Reset. The password stays empty in Facebook
// mode, where the box holds only the not-required text.
TFormCreateUser::Result TFormCreateUser::HandOver() const
{
    Result result;
    result.registered = registered_;
    result.facebookMode = facebookMode_;
    result.userName = editUserName_->text();
    if (!facebookMode_)
        result.password = editPassword_->text();
    return result;
}

TFormCreateUser::Result TFormCreateUser::ShowSignUp()
{
    // Reset comes first, so a form left over from a Facebook prefill opens as a normal sign-up,
    // and exec blocks until the dialog closes. After a cancel Closed has already reset the form;
    // the final Reset empties it after a success too.
    Reset();
    registered_ = false;
    exec();
    const Result result = HandOver();
    Reset();
    return result;
}

TFormCreateUser::Result TFormCreateUser::ShowFacebookSignUp(const QJsonObject& profile, const QString& userName)
{
    // The prefill takes the place of the opening Reset. registered_ is cleared here so that a
    // cancel still makes Closed reset the form.
    PrefillFromFacebook(profile, userName);
    registered_ = false;
    exec();
    const Result result = HandOver();
    Reset();
    return result;
}

void TFormCreateUser::PrefillFromFacebook(const QJsonObject& profile, const QString& userName)
{
    // QJsonValue::toString gives an empty string for a member that is missing or not a string, so
    // an absent profile field leaves its box empty.
    auto text = [&profile](const char* name) { return profile.value(QLatin1String(name)).toString(); };
    const QString displayName = profile.value(QLatin1String("username")).isString() ? text("username") : text("name");
    PrepareFacebookSignUp(text("id"), userName, text("email"), text("first_name"), text("last_name"), displayName,
                          text("gender"), text("birthday"));
}

void TFormCreateUser::PrepareFacebookSignUp(const QString& facebookId, const QString& /*ignoredUserName*/,
                                            const QString& email, const QString& firstName, const QString& lastName,
                                            const QString& displayName, const QString& gender, const QString& birthday)
{
    // Each setText fires RunChecks, so the warnings keep up as the prefill goes on. The e-mail
    // address fills both the user-name box and the e-mail box, and the e-mail box is disabled.
    facebookMode_ = true;
    facebookId_ = facebookId;
    editUserName_->setText(email);
    editEmail_->setText(email);
    editEmail_->setEnabled(false);
    editDisplayname_->setText(displayName);
    editFirstName_->setText(firstName);
    editLastName_->setText(lastName);
    // Both boxes get the same text, so the mismatch check hides its warning once the second is
    // set, and Collect and HandOver skip them in this mode.
    for (QLineEdit* edit : {editPassword_, editRetype_}) {
        edit->setEchoMode(QLineEdit::Normal);
        edit->setText(Q(account::kNotRequired));
        edit->setEnabled(false);
    }
    account::CheckGender(account::GenderFromProfile(S(gender)), radioUnspecified_, radioMale_, radioFemale_);
    // A profile that shares no birthday (or not as mm/dd/yyyy) leaves the untouched day, sent empty.
    picker_->setDate(account::DateOf(account::ParseProfileBirthday(S(birthday)).value_or(account::kUntouchedBirthday)));
    labelPasswordWarning_->hide();
}

void TFormCreateUser::SettingLanguage()
{
    ILanguage& language = services_.language;
    language.SetIndex(language.Index());
    auto caption = [&language](const char* key) { return Q(language.Caption(key)); };
    // Labels are found by the object names given in the constructor's rows. The user-name,
    // first-name and last-name warnings get no caption here and keep their constructor text.
    labelTextNuv_->setText(caption("CreateUserNuv"));
    SetLabelText("LabelUserName", caption("Username"));
    SetLabelText("LabelPassword", caption("Password"));
    SetLabelText("LabelRetype", caption("RetypePass"));
    SetLabelText("LabelEmail", caption("Email"));
    SetLabelText("LabelFirstName", caption("FirstName"));
    SetLabelText("LabelLastName", caption("LastName"));
    SetLabelText("LabelGender", caption("Gender"));
    SetLabelText("LabelBirthDay", caption("Birthday"));
    SetLabelText("LabelDisplayname", caption("Displayname"));
    radioUnspecified_->setText(caption("Unspecified"));
    radioMale_->setText(caption("Male"));
    radioFemale_->setText(caption("Female"));
    buttonRegister_->setText(caption("CreateUser"));
    buttonReset_->setText(caption("Cancel"));
    labelPasswordWarning_->setText(caption("PasswordMismatch"));
    labelCheckEmail_->setText(caption("CheckMail"));
    labelCheckDisplayname_->setText(caption("CheckDisplayName"));
}

void TFormCreateUser::showEvent(QShowEvent* event)
{
    // Once per opening: a message box handing the focus back must not tick the box again.
    if (!event->spontaneous()) {
        // Captions are read on every opening, so a language change made while the dialog was
        // hidden shows the next time it opens.
        SettingLanguage();
        newsLetter_->setChecked(true);
    }
    QDialog::showEvent(event);
}

// The close result is not used; only registered_ decides.
void TFormCreateUser::Closed(int)
{
    // Any close but a successful Register empties the form; after a success the opener takes the
    // name and password first.
    if (!registered_)
        Reset();
}

}  // namespace quillby
