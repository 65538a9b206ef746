/*
 * Builds a font style sheet from two fixed tables. kFamilies gives each known family's face-id
 * prefix, and kStyles gives the four file suffixes, face-id suffixes, weights and styles. Each
 * style yields one @font-face rule, whose URL fragment joins the family's prefix and the style's
 * suffix.
 */
#include "engines/epub/FontFaceCss.h"

#include <array>
#include <string_view>

namespace quillby {
namespace {

struct FontFamily {
    std::string_view family;
    std::string_view faceIdPrefix;
};

constexpr std::array<FontFamily, 5> kFamilies {{
    {"AngsanaUPC", "angsanaupc"},
    {"BrowalliaUPC", "browalliaupc"},
    {"CordiaUPC", "cordiaupc"},
    {"FreesiaUPC", "freesiaupc"},
    {"IrisUPC", "irisupc"},
}};

struct FaceStyle {
    std::string_view fileSuffix;
    std::string_view faceIdSuffix;
    std::string_view weight;
    std::string_view style;
};

constexpr std::array<FaceStyle, 4> kStyles {{
    {"upc-webfont.woff", "regular", "normal", "normal"},
    {"bupc-webfont.woff", "bold", "bold", "normal"},
    {"iupc-webfont.woff", "italic", "normal", "italic"},
    {"biupc-webfont.woff", "bold_italic", "bold", "italic"},
}};

}  // namespace

std::string BuildFontFaceCss(const std::string& pathPrefix, const std::string& family)
{
    std::string_view idPrefix;
    for (const auto& known : kFamilies) {
        if (known.family == family)
            idPrefix = known.faceIdPrefix;
    }
    std::string css;
    bool first = true;
    for (const auto& face : kStyles) {
        css += "@font-face {";
        if (first)
            css += '\r';
        first = false;
        css += "font-family: '" + family + "';";
        css += "src: url('" + pathPrefix;
        css += face.fileSuffix;
        css += '#';
        if (!idPrefix.empty()) {
            // For example, AngsanaUPC with the prefix 'f/Angsa' gives the bold rule the source
            // 'f/Angsabupc-webfont.woff#angsanaupcbold'.
            css += idPrefix;
            css += face.faceIdSuffix;
        }
        css += "') format('woff');";
        css += "font-weight: ";
        css += face.weight;
        css += ";font-style: ";
        css += face.style;
        css += ";}";
    }
    css += "body{font-family:'" + family + "';}";
    return css;
}

}  // namespace quillby
