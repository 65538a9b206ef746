#pragma once

#include <QUrl>
#include <string>

namespace quillby {

// Chapter pages reach the browser through the "book" URL scheme: book://book/<path in the book>.
// The scheme has the host syntax and no flags, so a page can read neither file:// URLs nor
// another host of the scheme.
inline constexpr const char* kBookScheme = "book";
inline constexpr const char* kBookHost = "book";

// The address of a file of the book; `loadNumber` (when above 0) numbers a chapter load, so the
// end of an older load is told from the current one.
QUrl BookUrl(const std::string& pathInBook, int loadNumber = 0);
// The load number of a book URL; 0 when it has none.
int LoadNumberOf(const QUrl& url);
// The path in the book of a book URL ("" for another URL).
std::string PathInBook(const QUrl& url);

}  // namespace quillby
