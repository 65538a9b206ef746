/*
 * Builds the fixed-size, application-modal notice that asks what becomes of the old archive's
 * books. It shows three radio buttons in a group box, numbered 1 to 3, and a Confirm button. A
 * click on a radio button goes through Choose, which keeps choice_ and the checked states in step.
 * Confirm sets confirmed_ before accept; until then reject and closeEvent keep the form open.
 */
#include "app/cloud/FormArchiveToCloud.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "app/widgets/FormParts.h"
#include "app/widgets/Text.h"

namespace quillby {

// The customize hint with only the title hint gives a title bar without the default window
// buttons.
TFormArchiveToCloud::TFormArchiveToCloud(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FormArchiveToCloud"));
    setProperty("formClass", QStringLiteral("TFormArchiveToCloud"));
    setWindowTitle(QStringLiteral("New \"My Cloud\" feature"));
    setFixedSize(493, 312);
    setWindowModality(Qt::ApplicationModal);
    auto* label = MakeChild<QLabel>(this, "Label1", QRect(80, 12, 400, 80));
    label->setWordWrap(true);
    label->setText(QStringLiteral("เราได้เปลี่ยนระบบ Archive เป็น My Cloud แล้ว  กรุณาเลือกว่าจะทำอย่างไรกับหนังสือใน Archive  "
                                  "โดยหนังสือ sample จะไม่ถูกเก็บไว้ใน My Cloud"));
    // The notice's picture beside its text: the desktop style's information sign.
    auto* picture = MakeChild<QLabel>(this, "Image1", QRect(12, 16, 56, 56));
    picture->setAlignment(Qt::AlignCenter);
    // Looked up in the desktop's icon theme, which takes a while: only once the form shows.
    WhenFirstShown(picture, [this, picture] {
        // The icon is rendered as a 48 by 48 pixmap inside the 56 pixel label and centred by the
        // alignment set above.
        picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(48, 48));
    });
    auto* frame = MakeChild<QGroupBox>(this, "RadioGroup1", QRect(12, 100, 469, 150));
    frame->setTitle(QStringLiteral("  Please Choose  "));
    const struct {
        const char* name;
        const char* text;
    } kChoices[] = {
        {"MoveAllBooksToCloudRdBtn", "ย้ายหนังสือทั้งหมดใน Archive เดิมไปที่ My Cloud"},
        {"MoveAllBooksToShelfRdBtn", "ย้ายหนังสือทั้งหมดใน Archive เดิมไปที่ My Shelf"},
        {"CreateNewCollectionForArchiveRdBtn", "สร้าง Collection ใหม่สำหรับหนังสือใน Archive เดิม"},
    };
    // Each button's click reports its 1-based number, so GetChoice gives 1, 2 or 3.
    for (int i = 0; i < 3; ++i) {
        choices_[i] = MakeChild<QRadioButton>(frame, kChoices[i].name, QRect(16, 30 + 38 * i, 440, 28));
        choices_[i]->setText(Q(kChoices[i].text));
        connect(choices_[i], &QRadioButton::clicked, this, [this, i] { Choose(i + 1); });
    }
    // Checked to match the default choice_ of 1. setChecked emits no clicked signal, so Choose is
    // not called here.
    choices_[0]->setChecked(true);
    auto* confirm = MakeTextButton(this, "RzBitBtn2", QStringLiteral("Confirm"), QRect(196, 266, 100, 32));
    connect(confirm, &QPushButton::clicked, this, &TFormArchiveToCloud::OnDialogConfirm);
}

void TFormArchiveToCloud::Choose(int choice)
{
    choice_ = choice;
    for (int i = 0; i < 3; ++i)
        choices_[i]->setChecked(i + 1 == choice);
}

void TFormArchiveToCloud::OnDialogConfirm()
{
    // Set first, so that any later close event is let through by closeEvent.
    confirmed_ = true;
    accept();
}

void TFormArchiveToCloud::reject()
{
    // Escape does not close it: a choice must be confirmed.
}

void TFormArchiveToCloud::closeEvent(QCloseEvent* event)
{
    if (!confirmed_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

}  // namespace quillby
