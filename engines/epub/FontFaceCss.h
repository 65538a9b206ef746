#pragma once

#include <string>

namespace quillby {

// The style sheet that binds one of the five reading fonts to the chapter's body: four
// @font-face rules (regular, bold, italic, bold italic) and the body rule.
//   pathPrefix  folder and file-name prefix of the family's font files, for example
//               "../../../../fonts/Angsa"; the files are prefix + "upc-webfont.woff",
//               "bupc-webfont.woff", "iupc-webfont.woff" and "biupc-webfont.woff".
//   family      "AngsanaUPC", "BrowalliaUPC", "CordiaUPC", "FreesiaUPC" or "IrisUPC"; any other
//               name leaves the face ids empty.
std::string BuildFontFaceCss(const std::string& pathPrefix, const std::string& family);

}  // namespace quillby
