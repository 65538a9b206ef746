/*
 * A modal dialog that asks for a collection name. AskName loads the caption, the starting text and
 * the taken-name test through Prepare, runs the dialog, and returns resultName_ as a std::string.
 * OK asks the taken test, and either warns and keeps the dialog open or stores the text and
 * accepts. Cancel, Escape and the close box all leave resultName_ empty, so an empty return stands
 * for a cancel. Prepare runs before each showing, so an earlier run's result and test never carry
 * over.
 */
#include "app/collections/FormAddCollection.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/collections/CollectionRules.h"
#include "app/seams/MessageBoxes.h"
#include "app/widgets/FormParts.h"
#include "app/widgets/Text.h"

namespace quillby {

TFormAddCollection::TFormAddCollection(IMessageBoxes& messages, QWidget* parent) : QDialog(parent), messages_(messages)
{
    setObjectName(QStringLiteral("FormAddCollection"));
    setProperty("formClass", QStringLiteral("TFormAddCollection"));
    setWindowTitle(QStringLiteral("Add new collection"));
    setFixedSize(342, 132);
    setStyleSheet(QStringLiteral("QDialog#FormAddCollection { background-color: #F0F0F0; }"));
    label_ = MakeChild<QLabel>(this, "Label1", QRect(16, 16, 310, 20));
    label_->setText(QStringLiteral("Enter collection name"));
    editCollection_ = MakeChild<QLineEdit>(this, "EditCollection", QRect(16, 42, 310, 26));
    // This starting text is only seen when the dialog is shown without Prepare; AskName replaces
    // it with the caller's text.
    editCollection_->setText(QStringLiteral("Collection "));
    buttonOk_ = MakeTextButton(this, "ButtonOK", QStringLiteral("OK"), QRect(170, 90, 75, 28));
    buttonCancel_ = MakeTextButton(this, "ButtonCancel", QStringLiteral("Cancel"), QRect(251, 90, 75, 28));
    buttonOk_->setDefault(true);
    connect(buttonOk_, &QPushButton::clicked, this, &TFormAddCollection::ButtonOKClick);
    connect(buttonCancel_, &QPushButton::clicked, this, &TFormAddCollection::ButtonCancelClick);
    // Escape and the title bar's close box cancel.
    connect(this, &QDialog::rejected, this, [this] { resultName_.clear(); });
}

void TFormAddCollection::Prepare(const QString& caption, const QString& text,
                                 std::function<bool(const std::string&)> taken)
{
    setWindowTitle(caption);
    editCollection_->setText(text);
    taken_ = std::move(taken);
    // Cleared so that a name accepted in an earlier run cannot come back from this one if it is
    // cancelled.
    resultName_.clear();
}

std::string TFormAddCollection::AskName(const QString& caption, const QString& text,
                                        std::function<bool(const std::string&)> taken)
{
    Prepare(caption, text, std::move(taken));
    exec();
    return resultName_.toStdString();
}

void TFormAddCollection::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the main window.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        // Centres on the owning window's frame: for a frame 1000 wide at left 100, the 342-wide
        // dialog goes to 100 + (1000 - 342) / 2 = 429.
        const QRect frame = owner->frameGeometry();
        move(frame.left() + (frame.width() - width()) / 2, frame.top() + (frame.height() - height()) / 2);
    }
    editCollection_->setFocus();
}

void TFormAddCollection::ButtonOKClick()
{
    const QString text = editCollection_->text();
    // An empty name skips the taken test and is accepted as an empty result, which AskName returns
    // like a cancel; without a taken_ test every name passes.
    if (!text.isEmpty() && taken_ && taken_(text.toStdString())) {
        messages_.Information(this, Q(kDuplicateCollectionText));
        editCollection_->setFocus();
        // Returning without accept keeps the dialog open with the field focused, so the user can
        // correct the name.
        return;
    }
    resultName_ = text;
    accept();
}

void TFormAddCollection::ButtonCancelClick()
{
    resultName_.clear();
    reject();
}

}  // namespace quillby
