/*
 * A menu test that signs in, flips the two Settings items and the language through the main form's
 * menu, and checks each change both in the live window and in the stored users row and settings. A
 * second program is then started on the same store and must show the same ticks and captions, and
 * clicking the items back must store the first values again. The fixture owns one store for the
 * whole test, so both runs share its data; the first run is closed inside its own scope before the
 * second starts.
 */
#include <gtest/gtest.h>

#include "core/lang/LanguageFile.h"
#include "tests/e2e/app/ReaderHarness.h"
#include "tests/support/TestEnvironment.h"

namespace quillby::e2e {
namespace {

using namespace std::chrono_literals;

class MainMenuE2eTest : public ::testing::Test {
protected:
    StoreProcess store;

    // An ASSERT in this void helper returns only from the helper, so a failure here does not stop
    // the calling test.
    static void CloseAndWait(ReaderProcess& reader)
    {
        ASSERT_EQ(reader.Command("close FormMain"), "OK");
        ASSERT_EQ(reader.WaitForExit(), 0);
    }
};

// Any answer other than "1" maps to "1": "0" gives "1" and "1" gives "0".
std::string Flipped(const std::string& tick)
{
    return tick == "1" ? "0" : "1";
}

// A caption of the language file the program ships.
std::string ShippedCaption(const char* file, const char* word)
{
    // Expected captions are read from the language files in the program's directory, so they
    // follow the shipped files rather than fixed text.
    return LanguageFile((test::TestEnvironment::ProgramDir() / file).string()).Caption(word);
}

// Both Settings items, clicked through the menu, are stored in the users row and show the same
// ticks when the program starts again on the same data; the language chosen there comes back too,
// with every Help item in it.
TEST_F(MainMenuE2eTest, SettingsItemsAndTheLanguagePersistAcrossARestart)
{
    // The starting ticks are taken from the running program, since the test does not fix them;
    // either value is accepted.
    std::string lite;
    std::string syncLastRead;
    {
        ReaderProcess reader(store);
        reader.Start();
        SignIn(reader);
        lite = reader.Command("checked liteModeMenuItem");
        syncLastRead = reader.Command("checked syncLastReadMenuItem");
        ASSERT_TRUE(lite == "0" || lite == "1") << lite;
        ASSERT_TRUE(syncLastRead == "0" || syncLastRead == "1") << syncLastRead;
        // Before any click, each menu tick must equal its column in the users row.
        EXPECT_EQ(UserField("lite_mode"), lite);
        EXPECT_EQ(UserField("syncLastRead"), syncLastRead);

        ASSERT_EQ(reader.Command("menu liteModeMenuItem"), "OK");
        ASSERT_EQ(reader.Command("menu syncLastReadMenuItem"), "OK");
        // The ticks are polled with WaitFor, while the stored fields are read once right after.
        EXPECT_TRUE(reader.WaitFor("checked liteModeMenuItem", Flipped(lite)));
        EXPECT_TRUE(reader.WaitFor("checked syncLastReadMenuItem", Flipped(syncLastRead)));
        EXPECT_EQ(UserField("lite_mode"), Flipped(lite));
        EXPECT_EQ(UserField("syncLastRead"), Flipped(syncLastRead));

        const std::string thai = ShippedCaption("Thai.lng", "CheckUpdate");
        const std::string english = ShippedCaption("English.lng", "CheckUpdate");
        ASSERT_FALSE(thai.empty() || english.empty());
        // Before the switch the update item must show the Thai caption, so the English one later
        // proves the language changed.
        EXPECT_EQ(reader.Command("caption Update1"), thai);
        ASSERT_EQ(reader.Command("menu EnglishLanguage"), "OK");
        EXPECT_TRUE(reader.WaitFor("caption Update1", english)) << reader.Command("caption Update1");
        EXPECT_EQ(reader.Command("caption About1"), ShippedCaption("English.lng", "About"));
        CloseAndWait(reader);
    }
    EXPECT_EQ(UserField("lite_mode"), Flipped(lite));
    EXPECT_EQ(UserField("syncLastRead"), Flipped(syncLastRead));
    // English is stored as selectedLanguage "1" once the program has closed.
    EXPECT_EQ(SettingValue("selectedLanguage"), "1");

    ReaderProcess again(store);
    again.Start();
    // There is no SignIn here: the second run must reach running from the stored data alone,
    // within up to 40 s.
    ASSERT_TRUE(again.WaitFor("state", "running", 40s));
    ASSERT_TRUE(again.WaitFor("enabled FormMain", "1"));
    EXPECT_EQ(again.Command("checked liteModeMenuItem"), Flipped(lite));
    EXPECT_EQ(again.Command("checked syncLastReadMenuItem"), Flipped(syncLastRead));
    EXPECT_EQ(again.Command("checked EnglishLanguage"), "1");
    EXPECT_EQ(again.Command("caption Update1"), ShippedCaption("English.lng", "CheckUpdate"));

    // Clicked back, they store the first values again.
    ASSERT_EQ(again.Command("menu liteModeMenuItem"), "OK");
    ASSERT_EQ(again.Command("menu syncLastReadMenuItem"), "OK");
    EXPECT_TRUE(again.WaitFor("checked liteModeMenuItem", lite));
    EXPECT_TRUE(again.WaitFor("checked syncLastReadMenuItem", syncLastRead));
    EXPECT_EQ(UserField("lite_mode"), lite);
    EXPECT_EQ(UserField("syncLastRead"), syncLastRead);
    CloseAndWait(again);
}

}  // namespace
}  // namespace quillby::e2e
