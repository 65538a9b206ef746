/*
 * Turns a decoded request path of the book scheme into a reply: the page held in memory, a file in
 * the book folder or the font folder, a refusal, or not found. SetBookFolder drops any held page,
 * so SetPage must be called after it for the new book. Serve first passes the path through
 * FileFor, which refuses anything outside the allowed places. Only then does it check for the held
 * page, then for a regular file, and name that file's MIME type.
 */
#include "app/reading/epub/BookScheme.h"

#include <QMimeDatabase>

#include "app/reading/epub/BookPaths.h"
#include "app/reading/epub/ChapterPage.h"
#include "app/widgets/Text.h"

namespace quillby {

namespace {

// The fonts are served by fixed names only: the word and the face's suffix.
bool IsReadingFontName(const QString& name)
{
    // Five words times four suffixes give exactly 20 accepted names, such as
    // "Cordiaupc-webfont.woff"; the exact match keeps any other name, including one with
    // separators, out of the font folder.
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
    // HTML, CSS, WOFF and SVG get fixed types whatever the system's MIME database says; any other
    // file is typed by its name, with application/octet-stream when no type is found.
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

BookSchemeHandler::BookSchemeHandler(std::filesystem::path fontFolder) : fontFolder_(std::move(fontFolder))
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
    // With no book folder every request is refused, fonts included; a path not starting with '/'
    // is refused too.
    if (bookFolder_.empty() || !decodedPath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString fontRoute = QString::fromLatin1(kFontRoute);
    if (decodedPath.startsWith(fontRoute)) {
        const QString name = decodedPath.mid(fontRoute.size());
        if (!IsReadingFontName(name))
            return std::nullopt;
        return fontFolder_ / name.toStdString();
    }
    // The leading '/' is dropped and the rest is resolved inside the book, so a path such as
    // "/../x" is refused.
    return ResolveInsideBook(bookFolder_, decodedPath.mid(1).toStdString());
}

BookReply BookSchemeHandler::Serve(const QString& decodedPath) const
{
    const std::optional<std::filesystem::path> file = FileFor(decodedPath);
    if (!file)
        return {BookReply::Kind::Denied, {}, {}, {}};
    // The held page is served from memory only when the path, without its '/', equals the path
    // given to SetPage. For example, SetPage("OEBPS/ch1.xhtml", html) followed by
    // Serve("/OEBPS/ch1.xhtml") returns those bytes even if no such file exists.
    if (!page_.isEmpty() && decodedPath.mid(1).toStdString() == pagePath_)
        return {BookReply::Kind::Bytes, page_, {}, "text/html;charset=utf-8"};
    std::error_code error;
    // The error-code form means a missing file, a folder or a failed check gives NotFound instead
    // of throwing.
    if (!std::filesystem::is_regular_file(*file, error))
        return {BookReply::Kind::NotFound, {}, {}, {}};
    // A file reply carries the file's path and type, not its bytes.
    return {BookReply::Kind::File, {}, Q(file->string()), MimeTypeFor(*file)};
}

}  // namespace quillby
