#pragma once

#include <QImage>
#include <QString>

namespace quillby {

// Loads a picture by the format its content shows — GIF, JPEG, BMP or PNG, whatever the file is
// called. Any other content, or a file that does not decode, leaves `image` as it was and
// answers false, so the caller can show its default picture.
bool LoadImageByFormat(QImage& image, const QString& path);

}  // namespace quillby
