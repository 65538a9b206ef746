/*
 * Finds a named descendant and sets whichever caption property its kind has.
 */
#include "app/widgets/Captions.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

namespace quillby {

bool SetCaptionOfChild(QObject& root, std::string_view control, const QString& text)
{
    const QString name = QString::fromLatin1(control.data(), static_cast<qsizetype>(control.size()));
    // QAction is not a QWidget, so actions need their own lookup. A menu is checked first so that
    // it gets its title.
    if (auto* menu = root.findChild<QMenu*>(name)) {
        menu->setTitle(text);
        return true;
    }
    if (auto* action = root.findChild<QAction*>(name)) {
        action->setText(text);
        return true;
    }
    // findChild returns the first match, or null; qobject_cast of null is null, so a missing name
    // falls through to false.
    QWidget* widget = root.findChild<QWidget*>(name);
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        box->setTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else
        return false;
    return true;
}

}  // namespace quillby
