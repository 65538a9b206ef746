#pragma once

#include <QUrl>
#include <string>

namespace quillby {

// The store web site's multimedia list of a book at a page. The token is in the address, so the
// address is never written to a log.
QUrl MediaListUrl(const std::string& storeWebHost, const std::string& token, const std::string& bookId,
                  const std::string& pageNo);

}  // namespace quillby
