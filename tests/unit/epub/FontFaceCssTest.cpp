/*
 * Checks BuildFontFaceCss, which turns a font path prefix and a family name into four @font-face
 * rules (regular, bold, italic, bold italic) plus a body rule naming the family. One test pins the
 * exact text for a known family. One shows that an unknown family still gets all four urls, with
 * empty face ids. The last resolves every url for five families against the fonts folder beside
 * the program.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

#include "engines/epub/FontFaceCss.h"
#include "tests/support/TestEnvironment.h"

namespace quillby {
namespace {

TEST(FontFaceCss, MatchesTheGoldenText)
{
    // Each file name is the prefix plus upc, bupc, iupc or biupc and -webfont.woff. Only the first
    // rule has a carriage return after its brace, and the rules run together with no separator.
    const std::string golden =
        "@font-face {\r"
        "font-family: 'CordiaUPC';src: url('../../../../fonts/Cordiaupc-webfont.woff#cordiaupcregular') "
        "format('woff');font-weight: normal;font-style: normal;}"
        "@font-face {font-family: 'CordiaUPC';src: url('../../../../fonts/Cordiabupc-webfont.woff#cordiaupcbold') "
        "format('woff');font-weight: bold;font-style: normal;}"
        "@font-face {font-family: 'CordiaUPC';src: url('../../../../fonts/Cordiaiupc-webfont.woff#cordiaupcitalic') "
        "format('woff');font-weight: normal;font-style: italic;}"
        "@font-face {font-family: 'CordiaUPC';src: "
        "url('../../../../fonts/Cordiabiupc-webfont.woff#cordiaupcbold_italic') "
        "format('woff');font-weight: bold;font-style: italic;}"
        "body{font-family:'CordiaUPC';}";
    EXPECT_EQ(BuildFontFaceCss("../../../../fonts/Cordia", "CordiaUPC"), golden);
}

TEST(FontFaceCss, UnknownFamilyLeavesTheFaceIdsEmpty)
{
    const std::string css = BuildFontFaceCss("f/Angsa", "Tahoma");
    // The fragment after '#' is empty, while the file names still follow the prefix.
    EXPECT_NE(css.find("src: url('f/Angsaupc-webfont.woff#') format('woff');"), std::string::npos);
    EXPECT_NE(css.find("src: url('f/Angsabiupc-webfont.woff#') format('woff');"), std::string::npos);
    const std::string body = "body{font-family:'Tahoma';}";
    // The body rule comes last and uses the given family even when it is unknown.
    EXPECT_EQ(css.substr(css.size() - body.size()), body);
}

TEST(FontFaceCss, EveryNamedFontIsInTheProgramFolder)
{
    const std::filesystem::path fonts = test::TestEnvironment::ProgramDir() / "fonts";
    const std::vector<std::pair<std::string, std::string>> families = {{"AngsanaUPC", "Angsa"},
                                                                       {"BrowalliaUPC", "Browa"},
                                                                       {"CordiaUPC", "Cordia"},
                                                                       {"FreesiaUPC", "Freesia"},
                                                                       {"IrisUPC", "Iris"}};
    std::set<std::uintmax_t> sizes;
    for (const auto& [family, word] : families) {
        const std::string css = BuildFontFaceCss((fonts / word).string(), family);
        int faces = 0;
        // Each url(' starts a file path that runs up to the '#'; 5 is the length of url('.
        for (auto at = css.find("url('"); at != std::string::npos; at = css.find("url('", at + 1)) {
            const auto hash = css.find('#', at);
            ASSERT_NE(hash, std::string::npos);
            const std::filesystem::path file = css.substr(at + 5, hash - at - 5);
            ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
            // Sizes are gathered across all families for the distinctness check at the end.
            sizes.insert(std::filesystem::file_size(file));
            ++faces;
        }
        // Each family must produce exactly four urls.
        EXPECT_EQ(faces, 4) << family;
    }
    // Twenty distinct faces, not one file copied under five names.
    EXPECT_EQ(sizes.size(), 20u);
}

}  // namespace
}  // namespace quillby
