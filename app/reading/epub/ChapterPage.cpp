#include "app/reading/epub/ChapterPage.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "app/reading/epub/EpubControls.h"
#include "core/util/TextUtil.h"
#include "engines/epub/FontFaceCss.h"

namespace quillby {

namespace {

constexpr std::string_view kFootnoteBlock = "<div class=\"nuvfootnotes\">";
constexpr std::string_view kFootnoteParagraph = "<p class=\"footnote";

// Removes html from `start` up to and including the first `end` after it (to the end of the text
// when there is none) and returns what was removed.
std::string CutOut(std::string& html, std::size_t start, std::string_view end)
{
    const auto close = html.find(end, start);
    const std::size_t stop = close == std::string::npos ? html.size() : close + end.size();
    std::string part = html.substr(start, stop - start);
    html.erase(start, stop - start);
    return part;
}

bool IsVoidElement(std::string_view name)
{
    static constexpr std::array<std::string_view, 14> kVoid {
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"};
    return std::any_of(kVoid.begin(), kVoid.end(),
                       [name](std::string_view known) { return EqualsIgnoringAsciiCase(name, known); });
}

}  // namespace

ChapterText ExtractFootnotes(std::string html)
{
    ChapterText text;
    if (const auto block = html.find(kFootnoteBlock); block != std::string::npos)
        text.footnotes = CutOut(html, block, "</div>");
    for (auto start = html.find(kFootnoteParagraph); start != std::string::npos; start = html.find(kFootnoteParagraph))
        text.footnotes += CutOut(html, start, "</p>");
    text.html = std::move(html);
    return text;
}

std::string FindFootnoteHtml(const std::string& footnotes, const std::string& id)
{
    const auto at = footnotes.find("id=\"" + id + "\"");
    if (id.empty() || at == std::string::npos)
        return {};
    const std::string rest = footnotes.substr(at);
    const auto end = rest.find("</p>");
    if (end == std::string::npos)
        return {};
    std::string t = rest.substr(0, end);
    const bool aside = footnotes.find("aside") != std::string::npos;
    auto gt = t.find('>');
    if (gt == std::string::npos)
        return {};
    t.erase(0, gt + 1);
    // An aside wraps the note's paragraph: skip the end tags that follow the id's element.
    while (aside) {
        const auto lt = t.find('<');
        if (lt == std::string::npos || t.compare(lt, 2, "</") != 0)
            break;
        gt = t.find('>');
        if (gt == std::string::npos)
            break;
        t.erase(0, gt + 1);
    }
    // U+2000..U+203F (zero-width spaces, dashes, typographic quotes) are dropped.
    std::string kept;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i + 2 < t.size() && static_cast<unsigned char>(t[i]) == 0xE2 &&
            static_cast<unsigned char>(t[i + 1]) == 0x80) {
            i += 2;
            continue;
        }
        kept += t[i];
    }
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Unicode\" /></head><body>" +
        kept + "</body></html>";
}

std::string ExpandSelfClosingTags(const std::string& html)
{
    std::string out;
    out.reserve(html.size() + html.size() / 16);
    std::size_t i = 0;
    while (i < html.size()) {
        const auto lt = html.find('<', i);
        if (lt == std::string::npos) {
            out.append(html, i, std::string::npos);
            break;
        }
        out.append(html, i, lt - i);
        if (html.compare(lt, 4, "<!--") == 0) {
            const auto end = html.find("-->", lt + 4);
            const std::size_t stop = end == std::string::npos ? html.size() : end + 3;
            out.append(html, lt, stop - lt);
            i = stop;
            continue;
        }
        if (lt + 1 >= html.size() || !std::isalpha(static_cast<unsigned char>(html[lt + 1]))) {
            out += '<';
            i = lt + 1;
            continue;
        }
        // A start tag: find its end outside quoted attribute values.
        std::size_t j = lt + 1;
        while (
            j < html.size() &&
            (std::isalnum(static_cast<unsigned char>(html[j])) || html[j] == ':' || html[j] == '-' || html[j] == '_'))
            ++j;
        const std::string name = html.substr(lt + 1, j - lt - 1);
        char quote = 0;
        for (; j < html.size(); ++j) {
            if (quote) {
                if (html[j] == quote)
                    quote = 0;
            } else if (html[j] == '"' || html[j] == '\'') {
                quote = html[j];
            } else if (html[j] == '>') {
                break;
            }
        }
        if (j >= html.size()) {
            out.append(html, lt, std::string::npos);
            break;
        }
        if (html[j - 1] == '/' && !IsVoidElement(name)) {
            out.append(html, lt, j - 1 - lt);
            out += "></" + name + ">";
        } else {
            out.append(html, lt, j + 1 - lt);
        }
        i = j + 1;
    }
    return out;
}

std::string ChapterStyleBlock(const ChapterStyle& style)
{
    const std::string fill =
        style.colorMode == 1 ? "html{-webkit-text-fill-color: white;}" : "html{-webkit-text-fill-color: black;}";
    return "<style type=\"text/css\">   " + fill +
        BuildFontFaceCss(std::string(kFontRoute) + style.fontWord, style.fontFamily) + "body { padding: 5%; } " +
        ColorSchemeFor(style.colorMode).bodyCss + "</style>";
}

std::string ReadingRulesBlock(const ChapterStyle& style)
{
    const ColorScheme& scheme = ColorSchemeFor(style.colorMode);
    const std::string text = scheme.textColor;
    const std::string background = scheme.background;
    // Code keeps its fixed-width face; everything else is body text.
    constexpr const char* kText = "body, body *:not(pre):not(code):not(kbd):not(samp):not(tt)";
    return "<style type=\"text/css\">html, body { background: " + background + " !important; color: " + text +
        " !important; } html { -webkit-text-fill-color: " + text +
        " !important; } body * { background-color: transparent !important; } " + kText + " { font-family: '" +
        style.fontFamily + "' !important; }</style>";
}

std::string BuildChapterPage(const std::string& html, const ChapterStyle& style, const std::string& headFragment)
{
    // The page is built in the one buffer the expansion made: a long chapter is not copied again.
    std::string page = ExpandSelfClosingTags(html);
    // The reading rules go last in the head, after the book's own style sheets, and the program's
    // own block first: the book's styles win over the padding, the reader's over the book's colours
    // and font.
    const auto headEnd = page.find("</head>");
    page.insert(headEnd == std::string::npos ? page.size() : headEnd, ReadingRulesBlock(style));
    const auto head = page.find("<head>");
    page.insert(head == std::string::npos ? 0 : head, ChapterStyleBlock(style) + headFragment);
    return page;
}

}  // namespace quillby
