/*
 * Creates a QLabel child of parent with the given object name, geometry, pixel font size, text and
 * alignment, styled as black text on a transparent background.
 */
#include "app/startup/FormLabel.h"

namespace quillby {

QLabel* MakeFormLabel(QWidget* parent, const char* name, QRect geometry, int pixelSize, const QString& text,
                      Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    label->setAlignment(alignment);
    return label;
}

}  // namespace quillby
