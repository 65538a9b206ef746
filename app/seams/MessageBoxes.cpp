#include "app/seams/MessageBoxes.h"

#include <QMessageBox>

#include "app/widgets/Text.h"

namespace quillby {

namespace {

// The longest message a box shows; a store message beyond it is cut.
constexpr qsizetype kShownMessageChars = 4000;

// The store's texts use a bare CR as the line break; Qt breaks lines on LF.
QString ForDisplay(const QString& text)
{
    QString shown = Shown(text, kShownMessageChars);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QMessageBox::Icon ToQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

int Run(QWidget* owner, MessageIcon icon, const QString& caption, const QString& text,
        QMessageBox::StandardButtons buttons)
{
    // For an empty title the window system shows the program's name; a blank keeps it empty.
    const QString title = caption.isEmpty() ? QStringLiteral(" ") : caption;
    QMessageBox box(ToQt(icon), title, QString(), buttons, owner);
    // Messages carry the store's words: markup in them is shown as it is, never followed.
    box.setTextFormat(Qt::PlainText);
    box.setText(ForDisplay(text));
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setProperty("quillbyText", text);
    return box.exec();
}

}  // namespace

void QtMessageBoxes::Warning(QWidget* owner, const QString& text)
{
    Run(owner, MessageIcon::Warning, QString(), text, QMessageBox::Ok);
}

void QtMessageBoxes::Information(QWidget* owner, const QString& text)
{
    Run(owner, MessageIcon::Information, QString(), text, QMessageBox::Ok);
}

void QtMessageBoxes::Message(QWidget* owner, const QString& caption, const QString& text, MessageIcon icon)
{
    Run(owner, icon, caption, text, QMessageBox::Ok);
}

bool QtMessageBoxes::ConfirmYesCancel(QWidget* owner, const QString& text)
{
    return Run(owner, MessageIcon::Question, QString(), text, QMessageBox::Yes | QMessageBox::Cancel) ==
        QMessageBox::Yes;
}

bool QtMessageBoxes::ConfirmYesNo(QWidget* owner, const QString& text)
{
    return Run(owner, MessageIcon::Question, QString(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtMessageBoxes::ConfirmOkCancel(QWidget* owner, const QString& text)
{
    return Run(owner, MessageIcon::Question, QString(), text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

}  // namespace quillby
