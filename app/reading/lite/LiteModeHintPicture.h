#pragma once

#include <QPixmap>
#include <QSize>

namespace quillby {

// The pictures of the lite-mode hint, drawn by the program itself: the invitation to the lite
// reader on the hint's dark background, and the small close sign for its top-right corner.
QPixmap LiteModeHintPicture(QSize size, qreal devicePixelRatio);
QPixmap LiteModeHintClosePicture(int side, qreal devicePixelRatio);

}  // namespace quillby
