#include "app/widgets/SystemPictures.h"

#include <QCoreApplication>
#include <QImageReader>

namespace quillby {

QString SystemFilePath(const QString& relativeName)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/system/") + relativeName;
}

QPixmap LoadSystemPicture(const QString& relativeName)
{
    QImageReader reader(SystemFilePath(relativeName));
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return QPixmap::fromImage(image);
}

QCursor LoadSystemCursor(const QString& relativeName)
{
    const QPixmap picture = LoadSystemPicture(relativeName);
    if (picture.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(picture, picture.width() / 2, picture.height() / 2);
}

}  // namespace quillby
