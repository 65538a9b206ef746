#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>

#include "engines/browser/BookUrls.h"
#include "engines/browser/BrowserViews.h"

namespace quillby {

// What the book scheme serves: the open book's files from its unpacked folder, the built chapter
// page from memory and the program's reading fonts under the font route; everything else is
// refused.
class BookSchemeHandler {
public:
    explicit BookSchemeHandler(std::filesystem::path fontFolder);

    // The book's unpacked folder; an empty path serves nothing.
    void SetBookFolder(const std::filesystem::path& folder);
    // The page served for `pathInBook` instead of the file, until the next call.
    void SetPage(const std::string& pathInBook, QByteArray html);

    // The answer to a GET of the book host for `decodedPath`.
    BookReply Serve(const QString& decodedPath) const;

    // The file a request path maps to, or none when it is refused (exposed for tests).
    std::optional<std::filesystem::path> FileFor(const QString& decodedPath) const;

private:
    std::filesystem::path fontFolder_;
    std::filesystem::path bookFolder_;
    std::string pagePath_;
    QByteArray page_;
};

}  // namespace quillby
