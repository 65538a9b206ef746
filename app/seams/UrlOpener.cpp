#include "app/seams/UrlOpener.h"

#include <QDesktopServices>

namespace quillby {

bool DesktopUrlOpener::Open(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // Only web and mail links, and local files the program chose, leave the program.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto") &&
        scheme != QLatin1String("file"))
        return false;
    return QDesktopServices::openUrl(url);
}

}  // namespace quillby
