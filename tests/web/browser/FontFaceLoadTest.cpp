/*
 * Checks that the @font-face rules from BuildFontFaceCss load in the web engine. A page carrying
 * those rules, based in the program's fonts folder, loads each declared face through the
 * document's font set. It then writes the number of faces not loaded and the total into its title.
 * The test waits on titleChanged until that result appears.
 */
#include <QSignalSpy>
#include <QUrl>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include "engines/epub/FontFaceCss.h"
#include "tests/support/TestEnvironment.h"

namespace quillby {
namespace {

// Every face the chapter style sheet names loads in this browser as a WOFF font.
TEST(FontFaceCss, EveryFaceLoadsInTheBrowser)
{
    // The trailing slash makes the folder a base for the relative font addresses.
    const std::string fonts = (test::TestEnvironment::ProgramDir() / "fonts").string() + "/";
    const std::vector<std::pair<std::string, std::string>> families = {{"AngsanaUPC", "Angsa"},
                                                                       {"BrowalliaUPC", "Browa"},
                                                                       {"CordiaUPC", "Cordia"},
                                                                       {"FreesiaUPC", "Freesia"},
                                                                       {"IrisUPC", "Iris"}};
    std::string css;
    for (const auto& [family, word] : families)
        css += BuildFontFaceCss(word, family);  // relative to the page's base address
    // The script loads every face and lets all of them settle even if some fail. It then sets the
    // title to "faces N/M": N counts faces whose status is not "loaded", and M is the number
    // declared.
    const QString html =
        QStringLiteral(
            "<html><head><meta charset=\"utf-8\"><style>%1</style><script>"
            "window.onload = () => Promise.allSettled([...document.fonts].map(f => f.load())).then(() => {"
            "  document.title = 'faces ' + [...document.fonts].map(f => f.family + ' ' + f.weight + ' ' + f.style"
            "      + ' ' + f.status).filter(s => !s.endsWith(' loaded')).length + '/' + document.fonts.size; });"
            "</script></head><body>\xE0\xB8\x81 <b>\xE0\xB8\x82</b> <i>\xE0\xB8\x84</i></body></html>")
            .arg(QString::fromStdString(css));

    QWebEnginePage page;
    QSignalSpy titles(&page, &QWebEnginePage::titleChanged);
    // The base URL places the page in the fonts folder so relative font addresses resolve there;
    // the HTML itself comes from the string.
    page.setHtml(html, QUrl::fromLocalFile(QString::fromStdString(fonts + "page.html")));
    // Title changes before the script's result are skipped; each wait is bounded.
    while (!page.title().startsWith(QLatin1String("faces ")))
        ASSERT_TRUE(titles.wait(30000));
    // No face failed, and all twenty were declared.
    EXPECT_EQ(page.title().toStdString(), "faces 0/20");
}

}  // namespace
}  // namespace quillby
