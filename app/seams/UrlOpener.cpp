/*
 * Opens links with the desktop's handler and refuses every scheme other than http, https, mailto
 * and file. A web link that fails to open is reported to the user over the active window.
 */
#include "app/seams/UrlOpener.h"

#include <QApplication>
#include <QDesktopServices>

#include "app/seams/MessageBoxes.h"

namespace quillby {

bool DesktopUrlOpener::Open(const QUrl& url)
{
    // Lower-cased so that HTTP and Http pass the same checks as http.
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    // Only web and mail links, and local files the program chose, leave the program.
    if (!web && scheme != QLatin1String("mailto") && scheme != QLatin1String("file"))
        return false;
    if (QDesktopServices::openUrl(url))
        return true;
    if (web) {
        QtMessageBoxes messages;
        messages.Information(QApplication::activeWindow(), NoBrowserText());
    }
    // A failed mailto or file link returns false without a message.
    return false;
}

QString DesktopUrlOpener::NoBrowserText()
{
    return QString::fromUtf8("No web browser could open the address.\r"
                             "ไม่มีเว็บเบราว์เซอร์ที่เปิดที่อยู่นี้ได้");
}

}  // namespace quillby
