#include "app/startup/ProgramStyle.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QStyleOption>

#include <array>

#include "app/widgets/SystemPictures.h"

namespace quillby {
namespace {

struct ArrowPictures {
    const char* stem;
    std::array<int, 3> sizes;
};

// The base style's own pictures of the arrows (built into Qt).
const char* const kFolder = ":/qt-project.org/styles/commonstyle/images/";

}  // namespace

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    // The direction the base style goes by: the option's, else the application's.
    const bool rightToLeft = (option ? option->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
    ArrowPictures pictures {};
    if (standardIcon == SP_ToolBarHorizontalExtensionButton)
        pictures = {rightToLeft ? "toolbar-ext-h-rtl-" : "toolbar-ext-h-", {8, 16, 32}};
    else if (standardIcon == SP_ToolBarVerticalExtensionButton)
        pictures = {"toolbar-ext-v-", {5, 10, 20}};
    else
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    QIcon icon;
    for (const int size : pictures.sizes) {
        const QImage image = ReadPictureFile(QLatin1String(kFolder) + QLatin1String(pictures.stem) +
                                             QString::number(size) + QStringLiteral(".png"));
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    // A Qt without those pictures: the base style's own answer.
    return icon.isNull() ? QProxyStyle::standardIcon(standardIcon, option, widget) : icon;
}

}  // namespace quillby
