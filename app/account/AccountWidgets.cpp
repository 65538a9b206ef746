/*
 * Qt helpers the account dialogs share: red warning labels, the birthday picker, conversion
 * between QDate and Day, centring a dialog, and mapping the gender radio buttons to and from a
 * Gender.
 */
#include "app/account/AccountWidgets.h"

#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>

#include "app/widgets/FormParts.h"

namespace quillby::account {

QLabel* MakeWarningLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& text)
{
    auto* label = MakeChild<QLabel>(parent, name, geometry);
    label->setText(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
    return label;
}

QDateEdit* MakeBirthdayPicker(QWidget* parent, const QRect& geometry)
{
    auto* picker = MakeChild<QDateEdit>(parent, "DateTimePicker1", geometry);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The upper bound keeps a picked year to four digits, the width that BirthdayToSend reads
    // back.
    picker->setDateRange(QDate(1753, 1, 1), QDate(9999, 12, 31));
    picker->setDate(DateOf(kUntouchedBirthday));
    return picker;
}

Day DayOf(const QDate& date)
{
    return {date.year(), date.month(), date.day()};
}

QDate DateOf(const Day& day)
{
    return QDate(day.year, day.month, day.day);
}

void CentreOnParent(QWidget* dialog)
{
    // The parent's top-level window is the reference; with no parent, the dialog is centred on the
    // screen instead.
    QWidget* parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!parent) {
        CentreOnScreen(dialog);
        return;
    }
    const QRect area = parent->geometry();
    // Example: a window at x = 100 that is 800 wide, with a 416-wide dialog, gives x = 100 + 384 /
    // 2 = 292.
    dialog->move(area.x() + (area.width() - dialog->width()) / 2, area.y() + (area.height() - dialog->height()) / 2);
}

Gender CheckedGender(const QRadioButton* male, const QRadioButton* female)
{
    if (male->isChecked())
        return Gender::Male;
    if (female->isChecked())
        return Gender::Female;
    // The unspecified button is never read: when neither of the other two is checked, the result
    // is Unspecified.
    return Gender::Unspecified;
}

void CheckGender(Gender gender, QRadioButton* unspecified, QRadioButton* male, QRadioButton* female)
{
    switch (gender) {
    case Gender::Male:
        male->setChecked(true);
        return;
    case Gender::Female:
        female->setChecked(true);
        return;
    case Gender::Unspecified:
        unspecified->setChecked(true);
        return;
    }
}

}  // namespace quillby::account
