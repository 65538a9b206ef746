/*
 * Builds the close-book dialog with three fixed buttons. Each button records a CloseChoice in
 * Choice before it ends the modal loop, and Ask runs the dialog and returns that choice.
 */
#include "app/mainwindow/CloseDlg.h"

#include <QLabel>
#include <QPushButton>

namespace quillby {

TCloseDlg::TCloseDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CloseDlg"));
    setWindowTitle(QStringLiteral("Close NUV : Nimble Unbound Volumes"));
    setFixedSize(398, 115);
    auto* text = new QLabel(QStringLiteral(" Do you want to close the application?"), this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setGeometry(16, 18, 366, 24);
    struct ButtonDef {
        const char* name;
        const char* caption;
        int left;
        void (TCloseDlg::*handler)();
    };
    // Each left edge is 126 after the one before, a 114-wide button plus a 12 gap: 16, 142, 268.
    const ButtonDef buttons[] = {
        {"Button1", "Close", 16, &TCloseDlg::Button1Click},
        {"Button2", "Cancel", 142, &TCloseDlg::Button2Click},
        {"Button3", "Back to Shelf", 268, &TCloseDlg::Button3Click},
    };
    for (const ButtonDef& entry : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(entry.caption), this);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setGeometry(entry.left, 66, 114, 30);
        // Stops a focused button from becoming the default, so Enter does not press it.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, entry.handler);
    }
}

CloseChoice TCloseDlg::Ask()
{
    exec();
    return Choice;
}

void TCloseDlg::showEvent(QShowEvent* event)
{
    // Reset on every show, so a dialog dismissed by Escape or the close box answers None, not the
    // previous choice.
    Choice = CloseChoice::None;
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->window()->geometry();
        // For example, an owner frame at left 100 and 1000 wide gives 100 + (1000 - 398) / 2 =
        // 401.
        move(frame.left() + (frame.width() - width()) / 2, frame.top() + (frame.height() - height()) / 2);
    }
    QDialog::showEvent(event);
}

void TCloseDlg::Button1Click()
{
    Choice = CloseChoice::Close;
    accept();
}

void TCloseDlg::Button2Click()
{
    Choice = CloseChoice::Cancel;
    reject();
}

void TCloseDlg::Button3Click()
{
    Choice = CloseChoice::BackToShelf;
    accept();
}

}  // namespace quillby
