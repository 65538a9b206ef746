#include "app/reading/lite/LiteModeHintPanel.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include "app/reading/lite/LiteModeHintPicture.h"
#include "app/widgets/FormParts.h"

namespace quillby {

namespace {

// The picture of the hint: a label that reports a click.
class HintPicture : public QLabel {
public:
    HintPicture(QWidget* parent, LiteModeHintPanel* panel) : QLabel(parent), panel_(panel) { }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            emit panel_->Accepted();
    }

private:
    LiteModeHintPanel* panel_;
};

}  // namespace

LiteModeHintPanel::LiteModeHintPanel(QWidget* anchor)
    : QWidget(anchor, Qt::Tool | Qt::FramelessWindowHint), anchor_(anchor)
{
    setObjectName(QStringLiteral("PanelLiteModeHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0x33, 0x33, 0x33));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);

    auto* picture = new HintPicture(this, this);
    picture->setObjectName(QStringLiteral("liteModeHintImg"));
    picture->setCursor(Qt::PointingHandCursor);
    picture->setAlignment(Qt::AlignCenter);
    picture->setScaledContents(false);
    picture->setGeometry(0, 0, kWidth, kHeight);

    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("liteModeHintImgCloseBtn"));
    close->setIconSize(QSize(kCloseSide, kCloseSide));
    close->setAutoRaise(true);
    close->setGeometry(kWidth - kCloseSide, 0, kCloseSide, kCloseSide);
    connect(close, &QToolButton::clicked, this, &LiteModeHintPanel::Closed);
    // Drawn when the hint first shows, at its screen's pixel ratio: most readings never show it.
    WhenFirstShown(this, [this, picture, close] {
        picture->setPixmap(LiteModeHintPicture(size(), devicePixelRatioF()));
        close->setIcon(QIcon(LiteModeHintClosePicture(kCloseSide, devicePixelRatioF())));
    });
    hide();
}

void LiteModeHintPanel::ShowAtBottomLeft()
{
    // The anchor's window may have changed since the hint was made (the screen joins the frame later).
    anchor_->installEventFilter(this);
    anchor_->window()->installEventFilter(this);
    FollowAnchor();
    show();
    raise();
}

void LiteModeHintPanel::FollowAnchor()
{
    move(anchor_->mapToGlobal(QPoint(0, anchor_->height() - height() - 1)));
}

bool LiteModeHintPanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Hide:
        // A window of its own is not hidden with its anchor.
        if (watched == anchor_ || watched == anchor_->window())
            hide();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (isVisible())
            FollowAnchor();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillby
