/*
 * Builds named child widgets and timers for forms. Picture loading is deferred to a control's
 * first Show through a self-deleting event filter, which is parented to the control.
 */
#include "app/widgets/FormParts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <utility>

#include "app/widgets/SystemPictures.h"

namespace quillby {
namespace {

// Runs an action once, when its control is first about to show.
class FirstShowAction final : public QObject {
public:
    // The filter is a child of the control, so if the control is destroyed before it ever shows,
    // the filter goes with it and the action never runs.
    FirstShowAction(QWidget* control, std::function<void()> action) : QObject(control), action_(std::move(action))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            // The filter is removed and action_ is emptied by std::exchange before the action
            // runs, so a second Show, even one raised inside the action, cannot run it again.
            watched->removeEventFilter(this);
            std::exchange(action_, {})();
            // deleteLater defers the deletion, because the object is still inside its own
            // eventFilter call.
            deleteLater();
        }
        // The base implementation returns false, so the Show event still reaches the control.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

}  // namespace

void WhenFirstShown(QWidget* control, std::function<void()> action)
{
    // The filter is owned by `control` through its QObject parent.
    new FirstShowAction(control, std::move(action));
}

QWidget* MakePanel(QWidget* parent, const char* name, const char* style)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    if (style) {
        // A plain QWidget paints a style-sheet background only with WA_StyledBackground set.
        panel->setAttribute(Qt::WA_StyledBackground, true);
        panel->setStyleSheet(QString::fromLatin1(style));
    }
    return panel;
}

QLabel* MakePicture(QWidget* parent, const char* name, const char* picture, QRect geometry)
{
    auto* label = MakeChild<QLabel>(parent, name, geometry);
    WhenFirstShown(label, [label, file = QString::fromLatin1(picture)] { label->setPixmap(LoadSystemPicture(file)); });
    return label;
}

QPushButton* MakePictureButton(QWidget* parent, const char* name, const char* picture, QRect geometry)
{
    auto* button = MakeChild<QPushButton>(parent, name, geometry);
    button->setFlat(true);
    WhenFirstShown(button,
                   [button, file = QString::fromLatin1(picture)] { button->setIcon(QIcon(LoadSystemPicture(file))); });
    // The icon is 4 pixels smaller in each direction than the button, so a 32x32 button gets a
    // 28x28 icon.
    button->setIconSize(geometry.size() - QSize(4, 4));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPushButton* MakeTextButton(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* button = MakeChild<QPushButton>(parent, name, geometry);
    button->setText(text);
    // With autoDefault off as well, Enter in the dialog never presses this button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel* MakeFormLabel(QWidget* parent, const char* name, QRect geometry, int pixelSize, const QString& text,
                      Qt::Alignment alignment, const QString& family)
{
    auto* label = MakeChild<QLabel>(parent, name, geometry);
    label->setText(text);
    QFont font = label->font();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    // The style sheet fixes black text on a transparent ground whatever the palette says.
    label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    label->setAlignment(alignment);
    return label;
}

void CentreOnScreen(QWidget* window)
{
    // A window not yet on a screen uses the primary screen; with no screen at all, the window is
    // not moved.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // A window 400 wide on a screen 1920 wide at x 0 is placed at x 760.
    window->move(area.x() + qRound((area.width() - window->width()) / 2.0),
                 area.y() + qRound((area.height() - window->height()) / 2.0));
}

QTimer* MakeTimer(QObject* parent, const char* name, int interval, bool enabled)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    // An interval is set even when the timer is off, so a later start() uses it.
    if (enabled)
        timer->start();
    return timer;
}

}  // namespace quillby
