#pragma once

#include <QRect>
#include <QString>
#include <string>

#include "app/account/AccountRules.h"
#include "app/widgets/Text.h"

class QDate;
class QDateEdit;
class QLabel;
class QRadioButton;
class QWidget;

namespace quillby::account {

inline std::string S(const QString& text)
{
    return text.toStdString();
}

// A red warning label of the account dialogs.
QLabel* MakeWarningLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& text);
// The birthday picker, showing the untouched day.
QDateEdit* MakeBirthdayPicker(QWidget* parent, const QRect& geometry);
Day DayOf(const QDate& date);
QDate DateOf(const Day& day);

// Centres a dialog on the window of its parent (left = parent left + (parent width - width) / 2).
void CentreOnParent(QWidget* dialog);

// The three gender buttons as one value.
Gender CheckedGender(const QRadioButton* male, const QRadioButton* female);
void CheckGender(Gender gender, QRadioButton* unspecified, QRadioButton* male, QRadioButton* female);

}  // namespace quillby::account
