/*
 * A frameless, always-on-top, fixed-size dialog with a background picture, a "Please wait..."
 * line, one of two status lines and a spinning eight-dot indicator. Showing it centres it on its
 * screen and starts a 200 ms timer. Each tick repaints the indicator, and the first tick after the
 * dialog is hidden stops the timer. ShowSyncLine picks which status line is visible.
 */
#include "app/startup/Waiting.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

#include "app/startup/FormLabel.h"
#include "app/startup/SystemPictures.h"

namespace quillby {

void CentreOnScreen(QWidget* window)
{
    // With no screen of its own yet, the window uses the primary screen; with no screen at all it
    // stays where it is.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Example: a 1920-wide screen at x 0 and the 366-wide window give x = (1920 - 366) / 2 = 777.
    window->move(area.x() + qRound((area.width() - window->width()) / 2.0),
                 area.y() + qRound((area.height() - window->height()) / 2.0));
}

TWaiting::TWaiting(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Waiting"));
    setFixedSize(366, 228);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(0, 0, 366, 228);
    image->setPixmap(LoadSystemPicture(QStringLiteral("sys-006.pak")));
    MakeFormLabel(this, "Label1", QRect(0, 120, 366, 28), 18, QStringLiteral("Please wait..."), Qt::AlignCenter);
    // Both status labels share one rectangle, so only one may show at a time; the init line starts
    // hidden.
    labelSync_ = MakeFormLabel(this, "LabelSync", QRect(0, 152, 366, 24), 14, QStringLiteral("Synchronizing..."),
                               Qt::AlignCenter);
    labelInit_ = MakeFormLabel(this, "LabelInit", QRect(0, 152, 366, 24), 14, QStringLiteral("Initializing..."),
                               Qt::AlignCenter);
    labelInit_->hide();
    animator_ = new QLabel(this);
    animator_->setObjectName(QStringLiteral("RzAnimator4"));
    animator_->setGeometry(167, 60, 32, 32);
    animator_->setAttribute(Qt::WA_TranslucentBackground);
}

void TWaiting::ShowSyncLine(bool synchronising)
{
    labelSync_->setVisible(synchronising);
    labelInit_->setVisible(!synchronising);
}

void TWaiting::showEvent(QShowEvent* event)
{
    ShowOnSync = true;
    CentreOnScreen(this);
    // The id is zero only while no timer runs, so showing the dialog again never starts a second
    // timer.
    if (!animationTimer_)
        animationTimer_ = startTimer(200);
    QWidget::showEvent(event);
}

void TWaiting::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != animationTimer_)
        return QWidget::timerEvent(event);
    if (!isVisible()) {
        killTimer(animationTimer_);
        animationTimer_ = 0;
        return;
    }
    // Eight dots turning, one frame every 200 ms.
    frame_ = (frame_ + 1) % 8;
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the pixmap's centre. Each dot is drawn 11 px above it, then the painter
    // turns 45 degrees for the next dot.
    painter.translate(16, 16);
    for (int i = 0; i < 8; ++i) {
        // With frame 2, dot 2 gets alpha 60 (faintest) and dot 1 gets 60 + 7 * 24 = 228
        // (strongest), so the bright dot moves with each frame.
        const int shade = 60 + ((i - frame_ + 8) % 8) * 24;
        painter.setBrush(QColor(200, 40, 40, qMin(255, shade)));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(0, -11), 3.2, 3.2);
        painter.rotate(45);
    }
    animator_->setPixmap(pixmap);
}

}  // namespace quillby
