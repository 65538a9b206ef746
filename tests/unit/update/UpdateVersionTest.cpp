/*
 * Tests the version helpers that decide whether an installer is offered. VersionDigits turns a
 * dotted version into one digit string. OfferedVersionDigits takes the digit run before the last
 * dot of an installer URL, or nothing, and IsLaterVersion compares two such strings. The middle
 * test chains all three.
 */
#include "app/update/UpdateVersion.h"

#include <gtest/gtest.h>

namespace quillby {
namespace {

TEST(UpdateVersion, VersionDigitsWritesEachPartWithTwoDigitsAtLeast)
{
    const struct {
        const char* version;
        const char* digits;
    } cases[] = {
        {"1.2.3.4", "01020304"},     {"2.1.3.187", "020103187"}, {"2.1.4.1", "02010401"},
        {"10.20.30.40", "10203040"}, {"1..3.4", "0100304"},  // an empty part becomes "0"
        {"2.1.3", "020103"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionDigits(c.version), c.digits) << c.version;
}

TEST(UpdateVersion, AnInstallerIsOfferedOnlyWhenItsNameCarriesALaterVersion)
{
    const struct {
        const char* installerUrl;
        const char* running;
        bool offered;
    } cases[] = {
        {"http://p.test/d/Setup_01020305.exe", "1.2.3.4", true},
        {"http://p.test/d/Setup_01020304.exe", "1.2.3.4", false},
        {"http://p.test/d/Setup_01020303.exe", "1.2.3.4", false},
        {"http://p.test/d/Setup_abcdefgh.exe", "1.2.3.4", false},
        {"http://p.test/d/Setup_0102030.exe", "1.2.3.4", false},  // fewer than eight digits
        {"http://p.test/d/Setup_020103188.exe", "2.1.3.187", true},
        {"http://p.test/d/Setup_020103187.exe", "2.1.3.187", false},
        // Field by field, not the eight characters before the dot as one number.
        {"http://p.test/d/Setup_02010401.exe", "2.1.3.187", true},
        {"http://p.test/d/Setup_020103187.exe", "2.1.4.1", false},
        {"http://p.test/d/Setup_03000000.exe", "2.1.3.187", true},
        {"http://p.test/d/Setup_02010400.exe", "2.1.4.1", false},
        {"http://p.test:8080/d/QuillbyLibrarySetup_0201031870.msi", "2.1.3.187", true},
        {"http://p.test/d/installer", "1.2.3.4", false},
        {"", "1.2.3.4", false},
    };
    // The running version goes through VersionDigits before the comparison; a URL without a digit
    // run gives nullopt and is not offered.
    for (const auto& c : cases) {
        const auto offered = OfferedVersionDigits(c.installerUrl);
        EXPECT_EQ(offered && IsLaterVersion(*offered, VersionDigits(c.running)), c.offered)
            << c.installerUrl << " to " << c.running;
    }
}

TEST(UpdateVersion, TheOfferedDigitsAreTheWholeRunBeforeTheLastDot)
{
    EXPECT_EQ(OfferedVersionDigits("http://h/QuillbyLibrarySetup_020103187.exe"), "020103187");
    EXPECT_EQ(OfferedVersionDigits("http://h/v2/12345678.tar.gz"), std::nullopt);  // "tar" is not digits
    EXPECT_EQ(OfferedVersionDigits("http://h/12345678.exe"), "12345678");
    // A non-digit character or an empty running version makes IsLaterVersion false.
    EXPECT_FALSE(IsLaterVersion("0102030x", "01020304"));
    EXPECT_FALSE(IsLaterVersion("01020305", ""));
}

}  // namespace
}  // namespace quillby
