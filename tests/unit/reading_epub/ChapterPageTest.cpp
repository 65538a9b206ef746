/*
 * Checks the helpers that turn a book's chapter XHTML into the page the reader shows, by comparing
 * exact output strings. Spacing and order in the expected text are part of what is pinned.
 * BuildChapterPage places a colour and font style block plus a script fragment before the book's
 * head, and reading rules inside it. ExpandSelfClosingTags gives non-void self-closing elements a
 * real end tag. ExtractFootnotes splits footnote markup off a chapter, and FindFootnoteHtml turns
 * one footnote id from that markup into a standalone page.
 */
#include <gtest/gtest.h>
#include <string>

#include "app/reading/epub/ChapterPage.h"

namespace quillby {
namespace {

// The first value selects the colours. Here 2 gives the black text on #F5EFDC expected below,
// while 1 gives white text.
const ChapterStyle kSepiaCordia {2, "Cordia", "CordiaUPC"};

TEST(ChapterPage, TheStyleAndScriptsGoBeforeTheFirstHeadAndTheReadingRulesAfterTheBooksStyles)
{
    const std::string fragment = "<script>/*page functions*/</script>";
    const std::string style = ChapterStyleBlock(kSepiaCordia);
    const std::string rules = ReadingRulesBlock(kSepiaCordia);
    // The style and scripts go right after <html>, before the first <head>. The rules go just
    // before the first </head>, after the book's stylesheet link, and the stray <head> inside the
    // body is left untouched.
    EXPECT_EQ(BuildChapterPage("<html><head><link rel=\"stylesheet\" href=\"s.css\"/></head><body><head>x</head>"
                               "</body></html>",
                               kSepiaCordia, fragment),
              "<html>" + style + fragment + "<head><link rel=\"stylesheet\" href=\"s.css\"/>" + rules +
                  "</head><body><head>x</head></body></html>");
    // Without any head, the parts wrap the whole input: style and fragment first, rules last.
    EXPECT_EQ(BuildChapterPage("<p>no head</p>", kSepiaCordia, fragment), style + fragment + "<p>no head</p>" + rules);

    // The faces come from the scheme's own font route, never by climbing out of the book.
    EXPECT_NE(style.find("url('/__fonts__/Cordiaupc-webfont.woff"), std::string::npos);
    EXPECT_EQ(style.find("../"), std::string::npos);
    EXPECT_NE(style.find("font-family: 'CordiaUPC'"), std::string::npos);
    EXPECT_NE(style.find(" body {color: Black  ; background: #F5EFDC ;}"), std::string::npos);
    EXPECT_NE(style.find("html{-webkit-text-fill-color: black;}"), std::string::npos);
    // Mode 1 switches the forced text fill to white, so the colour mode reaches this rule too.
    EXPECT_NE(ChapterStyleBlock({1, "Angsa", "AngsanaUPC"}).find("html{-webkit-text-fill-color: white;}"),
              std::string::npos);
}

TEST(ChapterPage, SelfClosingElementsGetTheirEndTags)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<a id=\"p5\"/>text", "<a id=\"p5\"></a>text"},
        {"<span class='x' />t", "<span class='x' ></span>t"},
        {"<br/><img src=\"a.png\"/><hr />", "<br/><img src=\"a.png\"/><hr />"},
        {"<a title=\"1/>2\" id=\"q\"/>", "<a title=\"1/>2\" id=\"q\"></a>"},
        {"<!-- <a/> -->x", "<!-- <a/> -->x"},
        {"1 < 2 and <b>bold</b>", "1 < 2 and <b>bold</b>"},
        {"<svg:rect x=\"1\"/>", "<svg:rect x=\"1\"></svg:rect>"},
        {"<a href=\"x\"", "<a href=\"x\""},
    };
    for (const auto& [html, expanded] : cases)
        EXPECT_EQ(ExpandSelfClosingTags(html), expanded) << html;
}

TEST(ChapterPage, FootnotesAreCutOutOfTheChapter)
{
    struct Case {
        const char* what;
        const char* html;
        const char* chapter;
        const char* footnotes;
    };
    const Case cases[] = {
        {"block and paragraphs",
         "<p>a</p><div class=\"nuvfootnotes\"><p id=\"n\">n</p></div><p class=\"footnote\" id=\"f1\">one</p>"
         "<p>b</p><p class=\"footnotes2\">two</p>",
         "<p>a</p><p>b</p>",
         "<div class=\"nuvfootnotes\"><p id=\"n\">n</p></div><p class=\"footnote\" id=\"f1\">one</p>"
         "<p class=\"footnotes2\">two</p>"},
        {"nested div: only up to the first end", "<div class=\"nuvfootnotes\"><div>x</div>rest</div>", "rest</div>",
         "<div class=\"nuvfootnotes\"><div>x</div>"},
        {"unterminated paragraph", "<p>a</p><p class=\"footnote\">never ends", "<p>a</p>",
         "<p class=\"footnote\">never ends"},
        {"no footnotes", "<p class=\"note\">x</p>", "<p class=\"note\">x</p>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChapterText text = ExtractFootnotes(c.html);
        EXPECT_EQ(text.html, c.chapter);
        EXPECT_EQ(text.footnotes, c.footnotes);
    }
}

TEST(ChapterPage, AFootnoteBecomesAPageOfItsOwn)
{
    const std::string head =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Unicode\" /></head><body>";
    const std::string notes = "<p class=\"footnote\" id=\"f1\">A \xE2\x80\x94 dash\xE2\x80\x8B and \xE0\xB8\x81</p>"
                              "<p class=\"footnote\"><a id=\"f2\">2</a> second</p>";
    // The page gets a fixed head and body wrapper around the note's text. Of the escaped
    // sequences, the first two are removed and the third is kept.
    EXPECT_EQ(FindFootnoteHtml(notes, "f1"), head + "A  dash and \xE0\xB8\x81</body></html>");
    // An id on an inner element starts the note right after that element's opening tag, so its
    // </a> stays in the text.
    EXPECT_EQ(FindFootnoteHtml(notes, "f2"), head + "2</a> second</body></html>");
    EXPECT_EQ(FindFootnoteHtml(notes, "f3"), "");
    EXPECT_EQ(FindFootnoteHtml(notes, ""), "");
    // A note whose element has no closing tag gives no page at all.
    EXPECT_EQ(FindFootnoteHtml("<p id=\"f1\">no end", "f1"), "");

    // In an aside the end tags after the id's element are skipped.
    const std::string aside = "<aside><p class=\"footnote\"><a id=\"f4\"></a></span>text</p></aside>";
    // Both the empty </a> and the stray </span> are dropped before the text.
    EXPECT_EQ(FindFootnoteHtml(aside, "f4"), head + "text</body></html>");
}

}  // namespace
}  // namespace quillby
