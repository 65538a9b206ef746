/*
 * Checks that the device identifier is 32 lower-case hex characters, repeats between calls,
 * follows the first non-empty machine-id file in a list, ignores surrounding whitespace, and never
 * equals the machine id itself.
 */
#include <gtest/gtest.h>

#include "core/state/DeviceId.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace quillby {
namespace {

// Upper-case hex or any other length fails, so the check pins both format and size.
bool IsLowerHex32(const std::string& id)
{
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(DeviceId, ThirtyTwoLowerHexStableAcrossRuns)
{
    const std::string id = ComputeDeviceId();
    EXPECT_TRUE(IsLowerHex32(id)) << id;
    EXPECT_EQ(ComputeDeviceId(), id);
}

TEST(DeviceId, FollowsTheMachineIdWithoutShowingIt)
{
    const fs::path folder = test::MakeTempDir("machine");
    const std::string machineA = "4c4c4544003957108052b4c04f384833";
    const std::string machineB = "0123456789abcdef0123456789abcdef";
    std::ofstream(folder / "a") << machineA << "\n";
    std::ofstream(folder / "b") << machineB << "\n";
    std::ofstream(folder / "empty") << "";

    // Each file holds its machine id plus a newline, so reading must trim the line end to match
    // DeviceIdForMachineId.
    const std::string a = ComputeDeviceIdFromFiles({(folder / "a").string()});
    const std::string b = ComputeDeviceIdFromFiles({(folder / "b").string()});
    EXPECT_TRUE(IsLowerHex32(a));
    EXPECT_TRUE(IsLowerHex32(b));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, DeviceIdForMachineId(machineA));
    // A leading space and a trailing CR LF give the same identifier, so whitespace around the
    // machine id is dropped before hashing.
    EXPECT_EQ(a, DeviceIdForMachineId(" " + machineA + "\r\n"));
    EXPECT_NE(a, machineA);
    EXPECT_NE(b, machineB);
    // A missing or empty first file falls through to the next one.
    EXPECT_EQ(
        ComputeDeviceIdFromFiles({(folder / "missing").string(), (folder / "empty").string(), (folder / "b").string()}),
        b);
    // With no machine id at all the identifier is still well formed and stable.
    const std::string none = ComputeDeviceIdFromFiles({(folder / "missing").string()});
    // With no readable machine id the identifier is still well formed and equals the one for an
    // empty file list.
    EXPECT_TRUE(IsLowerHex32(none));
    EXPECT_EQ(none, ComputeDeviceIdFromFiles({}));
}

}  // namespace
}  // namespace quillby
