#pragma once

#include <string>

namespace quillby {

// Writes targetFolder + "Index.ncx" unless it exists: the NCX's text after its head with the
// root's attributes (and so its namespace) dropped, empty navPoint ids named "error" and
// zero-width spaces removed. An NCX without "</head>" gives an empty Index.ncx.
// File errors (missing NCX, no write access) are thrown as std::system_error.
void PrepareNcxIndex(const std::string& ncxPath, const std::string& targetFolder);

// The text PrepareNcxIndex writes for the given NCX bytes.
std::string SimplifyNcx(const std::string& ncx);

}  // namespace quillby
