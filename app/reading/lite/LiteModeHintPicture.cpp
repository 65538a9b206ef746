/*
 * Draws the hint's two pictures with QPainter rather than loading image files. Canvas makes a
 * pixmap filled with the background at the screen's pixel ratio. DrawBookIcon paints the
 * book-and-bolt sign into a box, and LiteModeHintPicture lays that sign, a title, a body text and
 * a painted button onto the panel's full size. LiteModeHintClosePicture draws the cross for the
 * close button on the same background. All drawing is in logical pixels, so each picture stays
 * sharp at any ratio.
 */
#include "app/reading/lite/LiteModeHintPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace quillby {

namespace {

// The same dark grey as the panel's own palette, so the picture and the panel around it read as
// one surface.
const QColor kBackground(0x33, 0x33, 0x33);
const QColor kAccent(0xf5, 0xa6, 0x23);
const QColor kText(0xf2, 0xf2, 0xf2);
const QColor kSoftText(0xc8, 0xc8, 0xc8);

QPixmap Canvas(QSize size, qreal devicePixelRatio)
{
    // QSize times a ratio rounds each side: 404×141 at 1.5 gives 606×212 device pixels. Setting
    // the ratio next keeps the painter's coordinates at 404×141.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(kBackground);
    return pixmap;
}

// An open book with a lightning bolt over its spine: a lighter, faster reader.
void DrawBookIcon(QPainter& painter, const QRectF& box)
{
    const qreal w = box.width();
    const qreal h = box.height();
    const QPointF spineTop(box.center().x(), box.top() + h * 0.18);
    const QPointF spineBottom(box.center().x(), box.bottom() - h * 0.08);
    // side is -1 for the left page and 1 for the right, which mirrors every x offset about the
    // spine; both pages share spineTop and spineBottom.
    for (int side : {-1, 1}) {
        QPainterPath page;
        page.moveTo(spineTop);
        page.cubicTo(spineTop + QPointF(side * w * 0.18, -h * 0.10), spineTop + QPointF(side * w * 0.38, -h * 0.06),
                     QPointF(box.center().x() + side * w * 0.48, box.top() + h * 0.16));
        page.lineTo(QPointF(box.center().x() + side * w * 0.48, box.bottom() - h * 0.14));
        page.cubicTo(QPointF(box.center().x() + side * w * 0.34, box.bottom() - h * 0.18),
                     spineBottom + QPointF(side * w * 0.16, -h * 0.10), spineBottom);
        page.closeSubpath();
        painter.setPen(QPen(kSoftText, 1.5));
        painter.setBrush(kText);
        painter.drawPath(page);
        // A few lines of text on the page.
        painter.setPen(QPen(kSoftText, 1.2));
        for (int line = 0; line < 4; ++line) {
            const qreal y = box.top() + h * (0.34 + 0.11 * line);
            const qreal inner = box.center().x() + side * w * 0.10;
            const qreal outer = box.center().x() + side * w * 0.40;
            painter.drawLine(QPointF(inner, y), QPointF(outer, y));
        }
    }
    // The bolt is drawn after both pages so it lies over the spine, and its outline in the
    // background colour separates it from them.
    QPainterPath bolt;
    const QPointF c = box.center();
    bolt.moveTo(c + QPointF(w * 0.06, -h * 0.46));
    bolt.lineTo(c + QPointF(-w * 0.14, h * 0.04));
    bolt.lineTo(c + QPointF(-w * 0.01, h * 0.04));
    bolt.lineTo(c + QPointF(-w * 0.07, h * 0.46));
    bolt.lineTo(c + QPointF(w * 0.15, -h * 0.08));
    bolt.lineTo(c + QPointF(w * 0.02, -h * 0.08));
    bolt.closeSubpath();
    painter.setPen(QPen(kBackground, 2.0));
    painter.setBrush(kAccent);
    painter.drawPath(bolt);
}

}  // namespace

QPixmap LiteModeHintPicture(QSize size, qreal devicePixelRatio)
{
    QPixmap pixmap = Canvas(size, devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const qreal margin = 14;
    // An 80-pixel square centred vertically: for height 141 its top is at 30.5.
    const QRectF icon(margin, (size.height() - 80) / 2.0, 80, 80);
    DrawBookIcon(painter, icon);

    // The text stays clear of the close sign in the top-right corner.
    const qreal left = icon.right() + 16;
    // For width 404, left is 14 + 80 + 16 = 110 and right is 370, so the 260-pixel title ends
    // before the 29-pixel close button, which starts at 375.
    const qreal right = size.width() - 34;
    QFont title = painter.font();
    title.setPixelSize(19);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(kText);
    painter.drawText(QRectF(left, 14, right - left, 26), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Try Lite Mode"));

    QFont body = painter.font();
    body.setPixelSize(13);
    body.setBold(false);
    painter.setFont(body);
    painter.setPen(kSoftText);
    painter.drawText(QRectF(left, 42, size.width() - margin - left, 40), Qt::AlignLeft | Qt::TextWordWrap,
                     QStringLiteral("Pages slow to show? The lite reader opens this book in a lighter window."));

    // For height 141 the button spans y 95 to 125. It is only painted; the whole picture takes the
    // click.
    const QRectF button(left, size.height() - 46, 168, 30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawRoundedRect(button, 6, 6);
    QFont action = body;
    action.setBold(true);
    painter.setFont(action);
    painter.setPen(kBackground);
    painter.drawText(button, Qt::AlignCenter, QStringLiteral("Switch to Lite Mode"));
    return pixmap;
}

QPixmap LiteModeHintClosePicture(int side, qreal devicePixelRatio)
{
    QPixmap pixmap = Canvas(QSize(side, side), devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // For side 29 the inset is 9.28, so each stroke runs from 9.28 to 19.72 on both axes.
    const qreal inset = side * 0.32;
    painter.setPen(QPen(kSoftText, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(inset, inset), QPointF(side - inset, side - inset));
    painter.drawLine(QPointF(side - inset, inset), QPointF(inset, side - inset));
    return pixmap;
}

}  // namespace quillby
