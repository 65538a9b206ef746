#pragma once

#include <QByteArray>
#include <QString>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>
#include <filesystem>
#include <optional>

namespace quillby {

// Chapter pages reach the browser through the "book" URL scheme: book://book/<path in the book>.
// The scheme has the host syntax and no flags, so a page can read neither file:// URLs nor
// another host of the scheme.
inline constexpr const char* kBookScheme = "book";
inline constexpr const char* kBookHost = "book";

// Registers the scheme; must run before the QApplication exists.
void RegisterBookScheme();

// The address of a file of the book; `loadNumber` (when above 0) numbers a chapter load, so the
// end of an older load is told from the current one.
QUrl BookUrl(const std::string& pathInBook, int loadNumber = 0);
// The load number of a book URL; 0 when it has none.
int LoadNumberOf(const QUrl& url);
// The path in the book of a book URL ("" for another URL).
std::string PathInBook(const QUrl& url);

// Serves the open book's files from its unpacked folder, the built chapter page from memory and
// the program's reading fonts under the font route, and refuses everything else.
class BookSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    BookSchemeHandler(std::filesystem::path fontFolder, QObject* parent);

    // The book's unpacked folder; an empty path serves nothing.
    void SetBookFolder(const std::filesystem::path& folder);
    // The page served for `pathInBook` instead of the file, until the next call.
    void SetPage(const std::string& pathInBook, QByteArray html);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // The file a request path maps to, or none when it is refused (exposed for tests).
    std::optional<std::filesystem::path> FileFor(const QString& decodedPath) const;

private:
    std::filesystem::path fontFolder_;
    std::filesystem::path bookFolder_;
    std::string pagePath_;
    QByteArray page_;
};

// Blocks every request of a chapter page that is not for the book scheme, so a book cannot make
// the machine contact a remote host.
class BookRequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

}  // namespace quillby
