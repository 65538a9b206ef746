#include "app/widgets/SystemPictures.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include "engines/textures/PngCodec.h"

namespace quillby {
namespace {

// The pictures are PNG or JPEG files under other names. A named format is read at once; a format
// decided from the content makes Qt load every image plugin of the system first, at start-up.
QByteArray FormatOf(QIODevice& file)
{
    const QByteArray head = file.peek(8);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (head.startsWith("\xff\xd8\xff"))
        return "jpeg";
    return {};
}

}  // namespace

QString SystemFilePath(const QString& relativeName)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/system/") + relativeName;
}

QImage ReadPictureFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray format = FormatOf(file);
    if (format == "png") {
        // Qt's reader reads the metadata of every image plugin of the system before its first
        // picture, whatever the format; the first window's pictures are all PNG.
        const QByteArray bytes = file.readAll();
        const auto bitmap = LoadPngIntoBitmap32(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                static_cast<std::size_t>(bytes.size()));
        if (!bitmap)
            return {};
        return QImage(bitmap->pixels.data(), bitmap->width, bitmap->height, static_cast<qsizetype>(bitmap->RowBytes()),
                      QImage::Format_RGBA8888)
            .convertToFormat(QImage::Format_ARGB32);
    }
    QImageReader reader(&file, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    reader.setAutoDetectImageFormat(format.isEmpty());
    return reader.read();
}

QPixmap LoadSystemPicture(const QString& relativeName)
{
    const QImage image = ReadPictureFile(SystemFilePath(relativeName));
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
