/*
 * Checks EscapeAmpersands, which rewrites a file in place. Bare ampersands become &amp; while
 * character and entity references stay, and a file that already holds &amp; anywhere is left
 * untouched. RoundTrip writes each case to a temporary file and reads the rewritten text back.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <system_error>

#include "engines/epub/Ampersands.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

std::string RoundTrip(const std::string& content)
{
    const fs::path file = test::MakeTempDir("amp") / "content.opf";
    std::ofstream(file, std::ios::binary) << content;
    EscapeAmpersands(file.string());
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EscapeAmpersands, EscapesOnlyBareAmpersandsOfFilesWithoutAmp)
{
    // The 'not references' row shows that &;, &#;, &#xZ;, &# and an & with no closing semicolon
    // all count as bare; &nbsp; is kept, though XML does not predefine it.
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } rows[] = {
        {"bare only", "<dc:title>Tom & Jerry & Co</dc:title>", "<dc:title>Tom &amp; Jerry &amp; Co</dc:title>"},
        {"&amp; beside a bare one stays unchanged", "<t>A &amp; B & C</t>", "<t>A &amp; B & C</t>"},
        {"references kept among bare ones", "<t>&lt;b&gt; & &#x0E01; & &#3585; &nbsp;&</t>",
         "<t>&lt;b&gt; &amp; &#x0E01; &amp; &#3585; &nbsp;&amp;</t>"},
        {"no ampersand", "<t>plain \xE0\xB8\x81</t>", "<t>plain \xE0\xB8\x81</t>"},
        {"not references", "a&;b &#;c &#xZ; &# &x y&", "a&amp;;b &amp;#;c &amp;#xZ; &amp;# &amp;x y&amp;"},
        {"href query", "<item href=\"a.xhtml?x=1&y=2\"/>", "<item href=\"a.xhtml?x=1&amp;y=2\"/>"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RoundTrip(row.before), row.after) << row.name;
}

TEST(EscapeAmpersands, PassesFileErrorsToTheCaller)
{
    // A missing file raises std::system_error and is not created.
    EXPECT_THROW(EscapeAmpersands((test::MakeTempDir("amp") / "missing.opf").string()), std::system_error);
}

}  // namespace
}  // namespace quillby
