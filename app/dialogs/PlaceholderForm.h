#pragma once

#include <QDialog>

namespace quillby {

// A form the program creates under its name, in its place in the creation order, and never shows
// (the rating form).
class PlaceholderForm : public QDialog {
    Q_OBJECT
public:
    PlaceholderForm(const char* className, const char* instanceName, QWidget* parent = nullptr) : QDialog(parent)
    {
        setObjectName(QString::fromLatin1(instanceName));
        setProperty("formClass", QString::fromLatin1(className));
    }
};

}  // namespace quillby
