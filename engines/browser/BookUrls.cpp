#include "engines/browser/BookUrls.h"

#include <QUrlQuery>

namespace quillby {
namespace {

constexpr const char* kLoadItem = "load";

}  // namespace

QUrl BookUrl(const std::string& pathInBook, int loadNumber)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(kBookScheme));
    url.setHost(QString::fromLatin1(kBookHost));
    url.setPath(QLatin1Char('/') + QString::fromStdString(pathInBook), QUrl::DecodedMode);
    if (loadNumber > 0) {
        QUrlQuery query;
        query.addQueryItem(QString::fromLatin1(kLoadItem), QString::number(loadNumber));
        url.setQuery(query);
    }
    return url;
}

int LoadNumberOf(const QUrl& url)
{
    return QUrlQuery(url).queryItemValue(QString::fromLatin1(kLoadItem)).toInt();
}

std::string PathInBook(const QUrl& url)
{
    // Any other scheme or host yields an empty path.
    if (url.scheme() != QLatin1String(kBookScheme) || url.host() != QLatin1String(kBookHost))
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    return path.startsWith(QLatin1Char('/')) ? path.mid(1).toStdString() : path.toStdString();
}

}  // namespace quillby
