/*
 * Builds a frameless, stay-on-top wait dialog: a background picture, a fixed heading, two
 * alternative status lines in the same place, and a 32×32 label that a timer animates. showEvent
 * sets ShowOnSync, centres and raises the form, then starts a 200 ms timer if none runs. Each tick
 * redraws the spinner until the form is hidden, when the timer stops and its id goes back to zero
 * so the next show starts it again.
 */
#include "app/widgets/Waiting.h"

#include <QLabel>
#include <QPainter>
#include <QTimerEvent>

#include "app/widgets/FormParts.h"
#include "app/widgets/SystemPictures.h"

namespace quillby {

TWaiting::TWaiting(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Waiting"));
    setFixedSize(366, 228);
    MakePicture(this, "Image1", "sys-006.pak", QRect(0, 0, 366, 228));
    MakeFormLabel(this, "Label1", QRect(0, 120, 366, 28), 18, QStringLiteral("Please wait..."), Qt::AlignCenter);
    labelSync_ = MakeFormLabel(this, "LabelSync", QRect(0, 152, 366, 24), 14, QStringLiteral("Synchronizing..."),
                               Qt::AlignCenter);
    // This label has the same rectangle as LabelSync, so only one of the two may be visible;
    // ShowSyncLine switches between them.
    labelInit_ = MakeFormLabel(this, "LabelInit", QRect(0, 152, 366, 24), 14, QStringLiteral("Initializing..."),
                               Qt::AlignCenter);
    labelInit_->hide();
    animator_ = MakeChild<QLabel>(this, "RzAnimator4", QRect(167, 60, 32, 32));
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
    // Above every window of the program, whoever was raised while it was hidden: where no window
    // manager keeps a stay-on-top window on top, the main window would cover it.
    raise();
    // A zero id means no timer runs, so a repeated show never starts a second one.
    if (!animationTimer_)
        animationTimer_ = startTimer(200);
    QWidget::showEvent(event);
}

void TWaiting::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != animationTimer_)
        return QWidget::timerEvent(event);
    // The timer is stopped here rather than in a hide handler, so at most one tick runs after
    // hiding.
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
    painter.translate(16, 16);
    for (int i = 0; i < 8; ++i) {
        // The dot one step behind the frame is brightest and the dot at the frame is faintest:
        // with frame_ 3, dot 3 gets 60 and dot 2 gets 60+7·24=228. Since 228 is the largest value,
        // qMin never clips it.
        const int shade = 60 + ((i - frame_ + 8) % 8) * 24;
        painter.setBrush(QColor(200, 40, 40, qMin(255, shade)));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(0, -11), 3.2, 3.2);
        painter.rotate(45);
    }
    animator_->setPixmap(pixmap);
}

}  // namespace quillby
