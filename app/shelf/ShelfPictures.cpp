/*
 * Reads each picture the thumbnail shelf paints with from a fixed file name under the given system
 * folder and stores it in its field. Every image is converted to premultiplied ARGB32, so all of
 * them share one format whatever the file held. Load reads the files again on each call and keeps
 * nothing between calls.
 */
#include "app/shelf/ShelfPictures.h"

#include "app/widgets/SystemPictures.h"

namespace quillby {
namespace {

QImage Read(const QString& folder, const char* name)
{
    return ReadPictureFile(folder + QLatin1Char('/') + QLatin1String(name))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

ShelfPictures ShelfPictures::Load(const QString& systemFolder)
{
    ShelfPictures p;
    p.plankLeft = Read(systemFolder, "ui-44.dat");
    p.plank = Read(systemFolder, "ui-45.dat");
    p.plankRight = Read(systemFolder, "ui-46.dat");
    p.download = Read(systemFolder, "ui-33.dat");
    p.cancel = Read(systemFolder, "ui-34.dat");
    p.select = Read(systemFolder, "ui-35.dat");
    p.newBadge = Read(systemFolder, "ui-36.dat");
    p.sample = Read(systemFolder, "ui-37.dat");
    p.update = Read(systemFolder, "ui-38.dat");
    p.cancelNoInternet = Read(systemFolder, "ui-41.dat");
    p.cancelLoad = Read(systemFolder, "ui-42.dat");
    p.defaultCover = Read(systemFolder, "ui-43.dat");
    p.autoScroll = Read(systemFolder, "ui-47.dat");
    // The two cursor files go through the same reader and conversion as the other pictures.
    p.openHand = Read(systemFolder, "Cursor/openhand.cur");
    p.closedHand = Read(systemFolder, "Cursor/closedhand.cur");
    return p;
}

}  // namespace quillby
