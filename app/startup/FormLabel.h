#pragma once

#include <QLabel>
#include <QRect>
#include <QString>

namespace quillby {

// A label drawn over a form's picture: black text on a transparent ground, its font at pixelSize.
// The alignment given is QLabel's own default.
QLabel* MakeFormLabel(QWidget* parent, const char* name, QRect geometry, int pixelSize, const QString& text = QString(),
                      Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

}  // namespace quillby
