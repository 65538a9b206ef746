#include "engines/browser/MediaListUrl.h"

#include <QUrlQuery>

namespace quillby {

namespace {

// QUrlQuery leaves '+' as it is, which the server reads as a space: every value goes in
// percent-encoded, so '+', '&' and '=' in a token stay part of it.
QString Encoded(const std::string& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(value)));
}

}  // namespace

QUrl MediaListUrl(const std::string& storeWebHost, const std::string& token, const std::string& bookId,
                  const std::string& pageNo)
{
    QUrl url(QStringLiteral("https://") + QString::fromStdString(storeWebHost) +
             QStringLiteral("/mediaplayer/listmedia_desktop.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("token"), Encoded(token));
    query.addQueryItem(QStringLiteral("book_id"), Encoded(bookId));
    query.addQueryItem(QStringLiteral("page_no"), Encoded(pageNo));
    url.setQuery(query);
    return url;
}

}  // namespace quillby
