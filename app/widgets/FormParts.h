#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <functional>

class QTimer;

namespace quillby {

// The small building blocks every form is made of: panels, pictures, picture buttons and labels
// drawn over a form's picture. Each gets its control name; pictures come from the program
// folder's system/ files (SystemPictures).

// A child widget of type T with its control name and place.
template <typename T>
T* MakeChild(QWidget* parent, const char* name, QRect geometry)
{
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// Runs `action` once, when `control` is first about to show. Most forms are made at start-up and
// shown much later or never: what only the screen needs (pictures, icons, drawn hints) waits for
// it, so that making them does not delay the first window.
void WhenFirstShown(QWidget* control, std::function<void()> action);

// A plain panel; with a style sheet, the panel paints its own background.
QWidget* MakePanel(QWidget* parent, const char* name, const char* style = nullptr);

// A label showing a system picture, read when the label first shows.
QLabel* MakePicture(QWidget* parent, const char* name, const char* picture, QRect geometry);

// A flat button whose face is a system picture (read when the button first shows); it never takes
// the focus.
QPushButton* MakePictureButton(QWidget* parent, const char* name, const char* picture, QRect geometry);

// A text button that is never the dialog's default (Enter belongs to the edit boxes).
QPushButton* MakeTextButton(QWidget* parent, const char* name, const QString& text, QRect geometry);

// A label drawn over a form's picture: black text on a transparent ground, its font at pixelSize
// (in `family` when given). The alignment given is QLabel's own default.
QLabel* MakeFormLabel(QWidget* parent, const char* name, QRect geometry, int pixelSize, const QString& text = QString(),
                      Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, const QString& family = QString());

// Centres a top-level window on its screen.
void CentreOnScreen(QWidget* window);

// A form's named timer, off until `enabled` (a timer with nothing to do keeps an idle window asleep).
QTimer* MakeTimer(QObject* parent, const char* name, int interval, bool enabled = false);

}  // namespace quillby
