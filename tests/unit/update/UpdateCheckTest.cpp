/*
 * Exercises UpdateCheck against UpdateStore, a local server that serves the update descriptor and
 * the installer, records request targets, and can answer chosen paths with injected statuses. Each
 * test builds a check from the store's getter and host plus a temporary folder. It then reads the
 * result flags, the installer address and the requested targets.
 */
#include "app/update/UpdateCheck.h"

#include "app/update/UpdateVersion.h"
#include "tests/unit/update/UpdateTeststore.h"

namespace quillby {
namespace {

using test::UpdateStore;

// An update counts only when the offered version is strictly later than the running one; the
// reverse pair and an equal pair both give false, while the connection still succeeds.
TEST(UpdateCheck, OffersOnlyALaterVersionThanTheRunningOne)
{
    const struct {
        const char* offered;
        const char* running;
        bool available;
    } cases[] = {
        {"2.1.4.1", "2.1.3.187", true},
        {"2.1.3.187", "2.1.4.1", false},
        {"2.1.3.188", "2.1.3.187", true},
        {"2.1.3.187", "2.1.3.187", false},
    };
    for (const auto& c : cases) {
        UpdateStore store(c.offered);
        const auto folder = test::MakeTempDir("check");
        const UpdateCheck check(store.Getter(), store.PartnerHttpHost(), folder.string() + "/");
        const UpdateCheckResult result = check.IsUpdateAvailable(check.DescriptorUrl(), VersionDigits(c.running));
        EXPECT_TRUE(result.connected) << c.offered;
        EXPECT_EQ(result.available, c.available) << c.offered << " to " << c.running;
        // The installer address is reported even when no update is offered.
        EXPECT_EQ(result.installerUrl, store.InstallerUrl());
        // The descriptor went through "tmp.txt", which is gone again.
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

// A fault with times 1 answers one request with the given status; the 200 case adds none. A 404 or
// 500 hides an otherwise later version, while 302 and 200 count as available.
TEST(UpdateCheck, TheInstallerMustAnswerWithOkOrARedirect)
{
    UpdateStore store("2.1.4.1");
    const auto folder = test::MakeTempDir("check").string() + "/";
    const UpdateCheck check(store.Getter(), store.PartnerHttpHost(), folder);
    const std::string current = VersionDigits("2.1.3.187");
    const struct {
        int status;
        bool available;
    } cases[] = {{404, false}, {500, false}, {302, true}, {200, true}};
    for (const auto& c : cases) {
        nlohmann::json fault = {
            {"path", store.InstallerPath()}, {"kind", "status"}, {"status", c.status}, {"times", 1}};
        if (c.status == 302)
            fault["location"] = store.Store().Http() + "/elsewhere.exe";
        if (c.status != 200)
            store.AddFault(fault);
        EXPECT_EQ(check.IsUpdateAvailable(check.DescriptorUrl(), current).available, c.available) << c.status;
    }
    // The probe reads the status and drops the transfer: the redirect is not followed.
    store.ClearRequests();
    // Clearing the recorded requests first means Targets lists only what the probe itself
    // requested.
    store.AddFault({{"path", store.InstallerPath()},
                    {"kind", "status"},
                    {"status", 302},
                    {"location", store.Store().Http() + "/elsewhere.exe"},
                    {"times", 1}});
    EXPECT_TRUE(check.ProbeInstaller(store.InstallerUrl()));
    for (const auto& target : store.Targets())
        EXPECT_EQ(target.find("elsewhere"), std::string::npos);
}

TEST(UpdateCheck, TheDialogsCheckNeedsTheMachineOnlineAndTheDescriptor)
{
    UpdateStore store("2.1.4.1");
    const auto folder = test::MakeTempDir("check").string() + "/";
    const UpdateCheck check(store.Getter(), store.PartnerHttpHost(), folder);
    const std::string current = VersionDigits("2.1.3.187");

    store.ClearRequests();
    // The first argument says the machine is online; the number given to DescriptorUrl ends up in
    // the descriptor request's query as New417.
    const UpdateCheckResult found = check.Check(true, check.DescriptorUrl("417"), current);
    EXPECT_TRUE(found.connected);
    EXPECT_TRUE(found.available);
    const auto targets = store.Targets();
    EXPECT_NE(std::find(targets.begin(), targets.end(), "/download/nuv/windows-elibrary/updateVer.php?action=New417"),
              targets.end());

    // Offline, the check reports no connection.
    EXPECT_FALSE(check.Check(false, check.DescriptorUrl("1"), current).connected);

    // This fault has no times, and the later FetchInstallerUrl also gets nothing back, so the
    // descriptor keeps answering 404. An unreachable descriptor reports neither a connection nor
    // an update.
    store.AddFault({{"path", "/download/nuv/windows-elibrary/updateVer.php"}, {"kind", "status"}, {"status", 404}});
    const UpdateCheckResult down = check.Check(true, check.DescriptorUrl("2"), current);
    EXPECT_FALSE(down.connected);
    EXPECT_FALSE(down.available);
    EXPECT_FALSE(check.FetchInstallerUrl(check.DescriptorUrl()).has_value());
}

TEST(UpdateCheck, OnlyWebAddressesAreInstallers)
{
    for (const char* url : {"http://h/a.exe", "https://h/a.exe"})
        EXPECT_TRUE(IsInstallerAddressAllowed(url)) << url;
    for (const char* url : {"file:///tmp/a.exe", "ftp://h/a.exe", "javascript:1.exe", "http://", "", "HTTPX://h/a"})
        EXPECT_FALSE(IsInstallerAddressAllowed(url)) << url;
}

}  // namespace
}  // namespace quillby
