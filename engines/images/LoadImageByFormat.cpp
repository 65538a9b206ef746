/*
 * Chooses the decoder from the file's content and stops QImageReader from guessing another, so a
 * misnamed picture still loads and unknown content is refused.
 */
#include "engines/images/LoadImageByFormat.h"

#include <QFile>
#include <QImageReader>

#include "core/util/ImageFormat.h"

namespace quillby {

bool LoadImageByFormat(QImage& image, const QString& path)
{
    // encodeName gives the path in the file system's encoding.
    const ImageFormat format = DetectImageFormat(QFile::encodeName(path).toStdString());
    if (format == ImageFormat::None)
        return false;
    QImageReader reader(path, ImageFormatName(format));
    reader.setDecideFormatFromContent(false);
    QImage loaded = reader.read();
    if (loaded.isNull())
        return false;
    image = std::move(loaded);
    return true;
}

}  // namespace quillby
