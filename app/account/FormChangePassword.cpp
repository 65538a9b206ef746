/*
 * The change-password dialog: three password boxes with live warnings, and a Confirm button that
 * sends the change to the store on the task pool. Typing runs RunChecks, which shows or hides the
 * warnings. Confirm reads those warnings, goes busy and runs the request, and the finish callback
 * ends the busy state, shows the outcome and closes on success. Each programmatic showing clears
 * the boxes and re-applies the captions, and closing clears them again.
 */
#include "app/account/FormChangePassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

TFormChngPass::TFormChngPass(Services services, TGlobal& global, QWidget* parent)
    : AccountDialog(parent), services_(services), global_(global), tasks_(services.pool)
{
    setObjectName(QStringLiteral("FormChngPass"));
    setWindowTitle(QStringLiteral("Change password"));
    QWidget* panel = MakeBackdrop(QSize(416, 293), "sys-004.pak");

    struct Row {
        const char* label;
        const char* text;
        const char* edit;
        QLineEdit** target;
    };
    const Row rows[] = {
        {"LabelChangePassword", "Current Password", "EditChangePassword", &editCurrent_},
        {"LabelChangeNewPassword", "New password", "EditChangeNewPassword", &editNew_},
        {"LabelChangeRetype", "Retype password", "EditChangeRetype", &editRetype_},
    };
    // Rows are 50 pixels apart, so the labels and boxes sit at y = 40, 90 and 140.
    int y = 40;
    for (const Row& r : rows) {
        MakeFormLabel(panel, r.label, QRect(10, y, 140, 26), 13, QString::fromLatin1(r.text),
                      Qt::AlignRight | Qt::AlignVCenter);
        *r.target = MakeChild<QLineEdit>(panel, r.edit, QRect(160, y, 150, 26));
        (*r.target)->setEchoMode(QLineEdit::Password);
        y += 50;
    }
    labelEnterPassword_ = account::MakeWarningLabel(panel, "LabelEnterPassword", QRect(316, 40, 96, 26),
                                                    QStringLiteral("Enter password"));
    labelPasswordWarning_ = account::MakeWarningLabel(panel, "LabelPasswordWarning", QRect(160, 166, 240, 26),
                                                      QStringLiteral("New passwords don't match."));
    buttonConfirm_ = MakeTextButton(panel, "ButtonChangeConfirm", QStringLiteral("Confirm"), QRect(100, 220, 100, 34));
    SetConfirmButton(buttonConfirm_);
    buttonReset_ = MakeTextButton(panel, "ButtonChangeReset", QStringLiteral("Close"), QRect(216, 220, 100, 34));

    for (QLineEdit* edit : {editCurrent_, editNew_, editRetype_})
        connect(edit, &QLineEdit::textChanged, this, &TFormChngPass::RunChecks);
    connect(buttonConfirm_, &QPushButton::clicked, this, &TFormChngPass::ButtonChangeConfirmClick);
    // Close goes through reject, so it does nothing while a request runs.
    connect(buttonReset_, &QPushButton::clicked, this, &TFormChngPass::reject);
    // Sets the warnings to match the empty boxes: Enter password shows and the mismatch warning
    // hides.
    RunChecks();
    CentreOnScreen(this);
}

TFormChngPass::~TFormChngPass() = default;

void TFormChngPass::RunChecks()
{
    labelEnterPassword_->setVisible(editCurrent_->text().isEmpty());
    labelPasswordWarning_->setVisible(editNew_->text() != editRetype_->text());
}

void TFormChngPass::ClearPasswords()
{
    for (QLineEdit* edit : {editCurrent_, editNew_, editRetype_})
        edit->clear();
}

void TFormChngPass::ButtonChangeConfirmClick()
{
    if (Busy() || !global_.CurrentUser)
        return;
    // The Enter password warning is visible exactly while the current box is empty, so reading its
    // visibility is the same as testing that box.
    if (!labelEnterPassword_->isHidden() || editNew_->text().isEmpty() || editRetype_->text().isEmpty()) {
        services_.messages.Warning(this, Q(account::kRequiredFieldEmpty));
        return;
    }
    if (!labelPasswordWarning_->isHidden()) {
        services_.messages.Warning(this, Q(account::kNewPasswordsDiffer));
        return;
    }
    SetBusy(true);
    // The token and the box texts are copied into the work lambda by value, so the pool thread
    // reads no widget.
    tasks_.Run(
        this,
        [store = &services_.store, token = global_.CurrentUser->Token, current = S(editCurrent_->text()),
         fresh = S(editNew_->text())](const CancelToken&) {
            return account::ReadPasswordChangeReply(store->ChangePassword(token, current, fresh));
        },
        [this](const account::ReplyOutcome& outcome) {
            // Must come before accept: done returns early while the dialog is busy, so accepting
            // first would leave the dialog open.
            SetBusy(false);
            if (outcome.succeeded) {
                services_.messages.Warning(this, Q(outcome.message));
                accept();
            } else {
                services_.messages.Warning(this, Q(outcome.message));
            }
            emit RequestFinished();
        });
}

void TFormChngPass::SettingLanguage()
{
    ILanguage& language = services_.language;
    language.SetIndex(language.Index());
    auto caption = [&language](const char* key) { return Q(language.Caption(key)); };
    setWindowTitle(caption("ChangePass"));
    SetLabelText("LabelChangePassword", caption("CurrentPass"));
    SetLabelText("LabelChangeNewPassword", caption("NewPass"));
    SetLabelText("LabelChangeRetype", caption("RetypePass"));
    buttonConfirm_->setText(caption("OK"));
    buttonReset_->setText(caption("Cancel"));
    labelEnterPassword_->setText(caption("EnterPass"));
    labelPasswordWarning_->setText(caption("PasswordMismatch"));
}

void TFormChngPass::showEvent(QShowEvent* event)
{
    // Only shows the program asks for, such as exec, reset the dialog; a spontaneous show from the
    // window system, such as a restore, keeps what was typed.
    if (!event->spontaneous()) {
        SettingLanguage();
        account::CentreOnParent(this);
        buttonConfirm_->setEnabled(true);
        // Clearing fires textChanged, so RunChecks puts the warnings back to their empty-box
        // state.
        ClearPasswords();
    }
    QDialog::showEvent(event);
}

void TFormChngPass::Closed(int)
{
    ClearPasswords();
}

}  // namespace quillby
