#pragma once

#include <QString>
#include <string>

class QWidget;

namespace quillby {

class IMessageBoxes;

// The program's general error report, as the reading screens show it for a failure the reader
// caused or met: the error's own text in a box with the error icon and the program's name as its
// caption. The texts below are the errors' own words.

// A text that is not a whole number: "'abc' is not a valid integer value".
QString ConversionErrorText(const QString& text);
// A file that cannot be read: "Cannot open file "<path>". <the system's reason>".
QString FileErrorText(const std::string& path, int errorNumber);

void ShowErrorReport(IMessageBoxes& messages, QWidget* owner, const QString& text);

}  // namespace quillby
