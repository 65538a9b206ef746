#pragma once

#include <QCursor>
#include <QPixmap>
#include <QString>

namespace quillby {

// The program folder's system/ pictures and cursors, found next to the executable and read by
// their content (the names end in .pak and .dat). A missing file gives a null pixmap.
QString SystemFilePath(const QString& relativeName);
QPixmap LoadSystemPicture(const QString& relativeName);
// A cursor from a PNG picture with its hot spot in the middle; the arrow when missing.
QCursor LoadSystemCursor(const QString& relativeName);

}  // namespace quillby
