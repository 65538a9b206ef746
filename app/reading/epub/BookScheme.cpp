#include "app/reading/epub/BookScheme.h"

#include <QBuffer>
#include <QFile>
#include <QMimeDatabase>
#include <QUrlQuery>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "app/reading/epub/BookPaths.h"
#include "app/reading/epub/ChapterPage.h"
#include "app/widgets/Text.h"

namespace quillby {

namespace {

constexpr const char* kLoadItem = "load";

// The fonts are served by fixed names only: the word and the face's suffix.
bool IsReadingFontName(const QString& name)
{
    static const QStringList words = {"Angsa", "Browa", "Cordia", "Freesia", "Iris"};
    static const QStringList suffixes = {"upc-webfont.woff", "bupc-webfont.woff", "iupc-webfont.woff",
                                         "biupc-webfont.woff"};
    for (const QString& word : words) {
        for (const QString& suffix : suffixes) {
            if (name == word + suffix)
                return true;
        }
    }
    return false;
}

QByteArray MimeTypeFor(const std::filesystem::path& file)
{
    const QString suffix = Q(file.extension().string()).toLower();
    if (suffix == ".xhtml" || suffix == ".html" || suffix == ".htm")
        return "text/html;charset=utf-8";
    if (suffix == ".css")
        return "text/css";
    if (suffix == ".woff")
        return "font/woff";
    if (suffix == ".svg")
        return "image/svg+xml";
    const QByteArray type = QMimeDatabase().mimeTypeForFile(Q(file.string())).name().toUtf8();
    return type.isEmpty() ? QByteArray("application/octet-stream") : type;
}

}  // namespace

void RegisterBookScheme()
{
    QWebEngineUrlScheme scheme(kBookScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags({});
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl BookUrl(const std::string& pathInBook, int loadNumber)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(kBookScheme));
    url.setHost(QString::fromLatin1(kBookHost));
    url.setPath(QLatin1Char('/') + Q(pathInBook), QUrl::DecodedMode);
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
    if (url.scheme() != QLatin1String(kBookScheme) || url.host() != QLatin1String(kBookHost))
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    return path.startsWith(QLatin1Char('/')) ? path.mid(1).toStdString() : path.toStdString();
}

BookSchemeHandler::BookSchemeHandler(std::filesystem::path fontFolder, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), fontFolder_(std::move(fontFolder))
{ }

void BookSchemeHandler::SetBookFolder(const std::filesystem::path& folder)
{
    bookFolder_ = folder;
    pagePath_.clear();
    page_.clear();
}

void BookSchemeHandler::SetPage(const std::string& pathInBook, QByteArray html)
{
    pagePath_ = pathInBook;
    page_ = std::move(html);
}

std::optional<std::filesystem::path> BookSchemeHandler::FileFor(const QString& decodedPath) const
{
    if (bookFolder_.empty() || !decodedPath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString fontRoute = QString::fromLatin1(kFontRoute);
    if (decodedPath.startsWith(fontRoute)) {
        const QString name = decodedPath.mid(fontRoute.size());
        if (!IsReadingFontName(name))
            return std::nullopt;
        return fontFolder_ / name.toStdString();
    }
    return ResolveInsideBook(bookFolder_, decodedPath.mid(1).toStdString());
}

void BookSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    if (url.host() != QLatin1String(kBookHost) || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    const std::optional<std::filesystem::path> file = FileFor(path);
    if (!file) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (!page_.isEmpty() && path.mid(1).toStdString() == pagePath_) {
        auto* buffer = new QBuffer(job);
        buffer->setData(page_);
        job->reply("text/html;charset=utf-8", buffer);
        return;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(*file, error)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* source = new QFile(Q(file->string()), job);
    if (!source->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(MimeTypeFor(*file), source);
}

void BookRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QString scheme = info.requestUrl().scheme();
    if (scheme != QLatin1String(kBookScheme) && scheme != QLatin1String("data") && scheme != QLatin1String("about"))
        info.block(true);
}

}  // namespace quillby
