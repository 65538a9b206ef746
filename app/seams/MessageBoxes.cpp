#include "app/seams/MessageBoxes.h"

#include <QMessageBox>

namespace quillby {

namespace {

// The store's texts use a bare CR as the line break; Qt breaks lines on LF.
QString ForDisplay(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

int Run(QWidget* owner, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, QString(), ForDisplay(text), buttons, owner);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setProperty("quillbyText", text);
    return box.exec();
}

}  // namespace

void QtMessageBoxes::Warning(QWidget* owner, const QString& text)
{
    Run(owner, QMessageBox::Warning, text, QMessageBox::Ok);
}

void QtMessageBoxes::Information(QWidget* owner, const QString& text)
{
    Run(owner, QMessageBox::Information, text, QMessageBox::Ok);
}

bool QtMessageBoxes::ConfirmYesCancel(QWidget* owner, const QString& text)
{
    return Run(owner, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::Cancel) == QMessageBox::Yes;
}

}  // namespace quillby
