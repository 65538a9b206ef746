#pragma once

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace quillby {

// The program folder's system/ pictures and cursors, found next to the executable and read by
// their content (the names end in .pak and .dat). A missing file gives a null pixmap.
QString SystemFilePath(const QString& relativeName);
// A picture file read by its content (PNG or JPEG need no search through Qt's image plugins); a
// null image when it cannot be read.
QImage ReadPictureFile(const QString& path);
QPixmap LoadSystemPicture(const QString& relativeName);
// A cursor from a PNG picture with its hot spot in the middle; the arrow when missing.
QCursor LoadSystemCursor(const QString& relativeName);

}  // namespace quillby
