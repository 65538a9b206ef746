/*
 * Tests the language files shipped beside the program and the code that reads them. The
 * parameterised test checks Thai.lng and English.lng byte for byte as CP874, then through
 * LanguageFile against the words from AllCaptionWords. The other tests cover LanguageFile on
 * missing files and sections, the process-wide selection made by SetLanguageIndex and
 * SelectLanguageFile, and LanguageCaptions, which follows that selection and changes to the file
 * on disk. Tests that change the selection set Thai again before they end.
 */
#include <gtest/gtest.h>

#include "core/lang/CaptionKeys.h"
#include "core/lang/Language.h"
#include "core/lang/LanguageCaptions.h"
#include "core/lang/LanguageFile.h"
#include "core/settings/IniText.h"
#include "core/text/Cp874.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace quillby {
namespace {

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Finds Thai text by one UTF-8 byte pair that many Thai letters begin with; it is a quick sign,
// not a full check.
bool HasThaiLetters(const std::string& utf8)
{
    return utf8.find("\xE0\xB8") != std::string::npos;
}

class ShippedLanguageFile : public ::testing::TestWithParam<const char*> { };

TEST_P(ShippedLanguageFile, IsCp874AndHoldsEveryKeyTheProgramReads)
{
    const fs::path path = test::TestEnvironment::ProgramDir() / GetParam();
    const std::string bytes = ReadBytes(path);
    ASSERT_FALSE(bytes.empty()) << path;
    // Real CP874: every byte has a character, and no UTF-8 Thai lead byte pair survives.
    EXPECT_EQ(bytes.find("\xE0\xB8"), std::string::npos);
    // Decoding must yield no U+FFFD replacement character and encoding back must give the same
    // bytes, so the file round-trips exactly.
    const std::string utf8 = Cp874ToUtf8(bytes);
    EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos) << "a byte without a CP874 character";
    EXPECT_EQ(Utf8ToCp874(utf8), bytes);

    // Captions come back decoded to UTF-8, so they compare against UTF-8 literals.
    const LanguageFile file(path.string());
    ASSERT_TRUE(file.IsLoaded());
    std::set<std::string> captions;
    for (std::string_view word : AllCaptionWords()) {
        const std::string caption = file.Caption(std::string(word));
        EXPECT_FALSE(caption.empty()) << word;
        EXPECT_EQ(caption.find('&'), std::string::npos) << word;  // would become a mnemonic
        captions.insert(caption);
    }
    const bool thai = std::string(GetParam()) == "Thai.lng";
    // Only Thai.lng's Login caption may contain Thai letters.
    EXPECT_EQ(HasThaiLetters(file.Caption("Login")), thai);

    // The shelf's sort box finds its order by comparing captions: they must differ.
    std::set<std::string> sortCaptions;
    for (const char* word : {"SortRecent", "SortTitle", "SortAuthor", "SortPub", "SortCat"})
        sortCaptions.insert(file.Caption(word));
    EXPECT_EQ(sortCaptions.size(), 5u);

    // No key the program does not read (a misspelt key would go unnoticed otherwise).
    size_t keyLines = 0;
    std::istringstream lines(utf8);
    // Counts Caption_ lines in every section, so a key written twice, even in two sections, also
    // breaks the equality below.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Caption_", 0) == 0)
            ++keyLines;
    }
    EXPECT_EQ(keyLines, AllCaptionWords().size());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ShippedLanguageFile, ::testing::Values("Thai.lng", "English.lng"));

TEST(LanguageFileReader, MissingFileOrKeyReadsEmpty)
{
    const fs::path folder = test::MakeTempDir("lang");
    // A missing file is not loaded, and its captions read empty instead of failing.
    EXPECT_FALSE(LanguageFile((folder / "none.lng").string()).IsLoaded());
    EXPECT_EQ(LanguageFile((folder / "none.lng").string()).Caption("OK"), "");

    std::ofstream(folder / "x.lng", std::ios::binary)
        << "[Form1]\r\nCaption_OK=\xB5\xA1\xC5\xA7\r\n[Form2]\r\nCaption_Cancel=no\r\n";
    const LanguageFile file((folder / "x.lng").string());
    EXPECT_EQ(file.Caption("OK"), "ตกลง");
    EXPECT_EQ(file.Read("Caption_OK"), "ตกลง");
    EXPECT_EQ(file.Caption("Cancel"), "");  // another section
    EXPECT_EQ(file.Caption("Missing"), "");
}

// The index picks the file whose captions every form reads; an index other than 0 or 1 keeps the
// file chosen before.
TEST(LanguageSelection, IndexPicksTheFileOfTheProgramFolder)
{
    const std::string program = test::TestEnvironment::ProgramDir().string();
    // SetLanguageIndex records the index and SelectLanguageFile turns it into the file name that
    // LanguageFile::Current reads from the program folder.
    SetLanguageIndex(kLanguageEnglish);
    SelectLanguageFile();
    EXPECT_EQ(GetLanguageFileName(), "English.lng");
    EXPECT_EQ(LanguageFile::Current(program).Caption("OK"), "OK");
    SetLanguageIndex(kLanguageThai);
    SelectLanguageFile();
    EXPECT_EQ(GetLanguageFileName(), "Thai.lng");
    EXPECT_EQ(LanguageFile::Current(program).Caption("OK"), "ตกลง");

    SetLanguageIndex(2);
    SelectLanguageFile();
    EXPECT_EQ(GetLanguageFileName(), "Thai.lng");
    // Thai is restored so later tests start from the same selection.
    SetLanguageIndex(kLanguageThai);
}

// Captions read once still follow a change of language and a language file replaced on disk.
TEST(LanguageSelection, CaptionsFollowTheSelectionAndTheFileOnDisk)
{
    const fs::path folder = test::MakeTempDir("lang-captions");
    const auto write = [&](const char* name, const std::string& ok) {
        std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << "[Form1]\r\nCaption_OK=" << ok << "\r\n";
    };
    write("Thai.lng", "\xB5\xA1\xC5\xA7");  // "ตกลง" in CP874
    write("English.lng", "OK");
    // Built once over a temporary folder; every later Caption call must reflect the current
    // selection and file contents.
    LanguageCaptions captions(folder.string());
    SetLanguageIndex(kLanguageThai);
    SelectLanguageFile();
    EXPECT_EQ(captions.Caption("OK"), "ตกลง");
    SetLanguageIndex(kLanguageEnglish);
    SelectLanguageFile();
    EXPECT_EQ(captions.Caption("OK"), "OK");
    // "Okay" is longer than "OK", so this change shows in the file's size.
    write("English.lng", "Okay");
    EXPECT_EQ(captions.Caption("OK"), "Okay");
    // Same size, written later.
    fs::last_write_time(folder / "English.lng", fs::last_write_time(folder / "English.lng") - std::chrono::hours(1));
    EXPECT_EQ(captions.Caption("OK"), "Okay");
    write("English.lng", "Fine");
    EXPECT_EQ(captions.Caption("OK"), "Fine");
    fs::remove(folder / "English.lng");
    // A removed file reads as empty captions, as a missing one does.
    EXPECT_EQ(captions.Caption("OK"), "");
    SetLanguageIndex(kLanguageThai);
    SelectLanguageFile();
}

}  // namespace
}  // namespace quillby
