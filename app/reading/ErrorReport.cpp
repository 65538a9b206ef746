/*
 * Builds the reading screens' error texts and shows them through the message-box seam, with the
 * application's name as the title and the critical icon.
 */
#include "app/reading/ErrorReport.h"

#include <QCoreApplication>
#include <cstring>

#include "app/seams/MessageBoxes.h"
#include "app/widgets/Text.h"

namespace quillby {

QString ConversionErrorText(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

QString FileErrorText(const std::string& path, int errorNumber)
{
    // The system's reason for the error number is read in the local 8-bit encoding and placed
    // after the quoted path.
    return QStringLiteral("Cannot open file \"%1\". %2")
        .arg(Q(path), QString::fromLocal8Bit(std::strerror(errorNumber)));
}

void ShowErrorReport(IMessageBoxes& messages, QWidget* owner, const QString& text)
{
    messages.Message(owner, QCoreApplication::applicationName(), text, MessageIcon::Critical);
}

}  // namespace quillby
