#pragma once

#include <string>

namespace quillby {

// A chapter file becomes the page the browser shows: footnotes cut out (they open in a dialog),
// the style block and the page scripts put before the first <head>.

struct ChapterText {
    std::string html;  // the chapter without its footnotes
    std::string footnotes;  // the footnote block and the footnote paragraphs, in order
};
// Cuts out the first <div class="nuvfootnotes"> up to its first "</div>", then every paragraph
// whose class begins with "footnote" up to its "</p>"; a paragraph with no "</p>" after it runs
// to the end of the text.
ChapterText ExtractFootnotes(std::string html);

// The footnote with the given id as a small page of its own; "" when there is none.
std::string FindFootnoteHtml(const std::string& footnotes, const std::string& id);

// Served as text/html, a self-closing tag such as <a id="p5"/> would swallow the text after it:
// every self-closing element that is not a void element gets its end tag.
std::string ExpandSelfClosingTags(const std::string& html);

struct ChapterStyle {
    int colorMode = 0;  // 0 day, 1 night, 2 sepia
    std::string fontWord;  // "Angsa" ...
    std::string fontFamily;  // "AngsanaUPC" ...
};
// The <style> block: the text fill colour, the reading font's faces (served by the book scheme under
// kFontRoute), the padding and the colour mode's body rule.
std::string ChapterStyleBlock(const ChapterStyle& style);

// The reader's colours and font, which win over the book's own style sheets whatever they say: the
// mode's background and text colour on html and body (backgrounds inside the body give way to
// them), and the chosen family on all body text but code.
std::string ReadingRulesBlock(const ChapterStyle& style);

// The route under which the book scheme serves the program's reading fonts.
inline constexpr const char* kFontRoute = "/__fonts__/";

// The page: the chapter with the style block and the page-script fragment put before its first
// "<head>" (at the very beginning without one), the reading rules before its first "</head>" (at
// the very end without one), self-closing tags expanded.
std::string BuildChapterPage(const std::string& html, const ChapterStyle& style, const std::string& headFragment);

}  // namespace quillby
