/*
 * Draws a floating button as a translucent dark disc with its icon recoloured to solid white and
 * centred on it. The icon is loaded from the system pictures only when the button first shows, and
 * the button never takes the keyboard focus.
 */
#include "app/reading/epub/FloatingPageButton.h"

#include <QPainter>

#include "app/widgets/FormParts.h"
#include "app/widgets/SystemPictures.h"

namespace quillby {

namespace {

// Black at alpha 115 of 255 (about 45% opaque), so the page shows faintly through the disc.
const QColor kDisc(0, 0, 0, 115);

}  // namespace

FloatingPageButton::FloatingPageButton(QWidget* parent, const char* name, const char* picture, QRect geometry)
    : QPushButton(parent)
{
    setObjectName(QString::fromLatin1(name));
    setGeometry(geometry);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(geometry.size() - QSize(4, 4));
    WhenFirstShown(this, [this, file = QString::fromLatin1(picture)] { setIcon(QIcon(LoadSystemPicture(file))); });
}

void FloatingPageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kDisc);
    painter.drawEllipse(QRectF(rect()));
    const qreal scale = devicePixelRatioF();
    // The icon is rendered at the screen's pixel ratio so it stays sharp, and in premultiplied
    // ARGB so the SourceIn fill below can work on its alpha.
    QImage picture = icon().pixmap(iconSize(), scale).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return;
    // The picture's shape, in white: every pixel keeps its coverage and loses its colour.
    {
        QPainter white(&picture);
        white.setCompositionMode(QPainter::CompositionMode_SourceIn);
        white.fillRect(picture.rect(), Qt::white);
    }
    // The image is in device pixels; dividing by the ratio gives its size in widget units for
    // centring. For example, a 44 x 44 button has a 40 x 40 icon size, which at ratio 2 is an 80 x
    // 80 image drawn into a 40 x 40 rectangle.
    const QSizeF shown = QSizeF(picture.size()) / scale;
    painter.drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown), picture);
}

}  // namespace quillby
