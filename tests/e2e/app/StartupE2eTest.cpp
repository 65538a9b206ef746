/*
 * Checks the reader's start-up: the defaults and login of a fresh home, the single-instance rule
 * and recovery after a kill, the sign-in request and the stored credential, and the fall-back to
 * the login when the credential cannot be read. Each test gets its own store. Some run the reader
 * several times over the same home, so later runs see what earlier ones wrote.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "core/db/LocalDatabase.h"
#include "core/state/DeviceId.h"
#include "core/state/StoredCredential.h"
#include "core/util/SystemInfo.h"
#include "tests/e2e/app/ReaderHarness.h"
#include <nlohmann/json.hpp>

namespace quillby::e2e {
namespace {

using namespace std::chrono_literals;

class StartupE2eTest : public ::testing::Test {
protected:
    StoreProcess store;
};

TEST_F(StartupE2eTest, FreshHomeShowsLoginAndClosingItEndsWithZero)
{
    ReaderProcess reader(store);
    reader.Start();
    ASSERT_TRUE(reader.WaitFor("visible FormLogin", "1"));
    EXPECT_EQ(SettingValue("selectedLanguage"), "0");
    EXPECT_EQ(LocalDatabase().GetSchemaVersion(), "22");
    EXPECT_EQ(UserField("enc_token"), "No Token");
    EXPECT_EQ(reader.Command("visible FormMain"), "0");
    ASSERT_EQ(reader.Command("close FormLogin"), "OK");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

TEST_F(StartupE2eTest, SecondInstanceLeavesAtOnceAndAKilledFirstLeavesNoLock)
{
    ReaderProcess first(store);
    first.Start();
    ASSERT_TRUE(first.WaitFor("state", "login"));

    // It leaves before QApplication exists, so it cannot open a window. (Its start-up time is
    // measured by bench/app, not asserted here.)
    ReaderProcess second(store, /*withHook=*/false);
    // Separate channels keep stdout and stderr readable, so the checks below can require both to
    // be empty.
    second.Process().setProcessChannelMode(QProcess::SeparateChannels);
    second.Start();
    // The second instance must leave on its own with code 0 within ten seconds.
    EXPECT_EQ(second.WaitForExit(10s), 0);
    EXPECT_TRUE(second.Process().readAllStandardOutput().isEmpty());
    EXPECT_TRUE(second.Process().readAllStandardError().isEmpty());
    EXPECT_EQ(first.Command("state"), "login");  // the first one is untouched

    ::kill(static_cast<pid_t>(first.Process().processId()), SIGKILL);
    first.Kill();
    ReaderProcess third(store);
    third.Start();
    EXPECT_TRUE(third.WaitFor("state", "login"));
    third.Command("close FormLogin");
    EXPECT_EQ(third.WaitForExit(), 0);
}

TEST_F(StartupE2eTest, SignInStoresTheCredentialThenRestartRestoresIt)
{
    {
        ReaderProcess reader(store);
        reader.Start();
        SignIn(reader);
        // The trace lists progress captions and the main window's enabled state in order; the
        // window is enabled only after the last step.
        EXPECT_EQ(reader.Command("trace"),
                  "progress:Synchronizing...|main-enabled:0|progress:Initializing...|main-enabled:0|"
                  "progress:Checking update...|main-enabled:1");
        EXPECT_TRUE(reader.WaitFor("enabled FormMain", "1"));
        EXPECT_EQ(reader.Command("visible FormMain"), "1");
        EXPECT_EQ(reader.Command("visible FormLogin"), "0");

        const std::string requests = store.ControlGet("requests");
        const auto log = nlohmann::json::parse(requests);
        // Needs at least two logged requests: the login first, then the user info.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0]["store_method"], "userLoginStartNuvAndKWP");
        EXPECT_EQ(log[1]["store_method"], "getUserInfo");
        std::string data;
        // The request is multipart, and the part named "data" holds the JSON that was sent.
        for (const auto& part : log[0]["parts"]) {
            if (part["name"] == "data")
                data = part["text"];
        }
        const std::string deviceId = ComputeDeviceId();
        // An exact string match, so the field order and spacing must both be as written.
        EXPECT_EQ(data,
                  R"({"device_id":")" + deviceId + R"(","device_name":")" + GetDeviceName() +
                      R"(","facebook_id":"","username":"demo","password":"ZGVtbzEyMzQ=","app_id":"ZVR",)"
                      R"("app_platform":"WIN", "app_ver":"2.1.3.187","app_type_id":"2"})");

        // The credential reads back under this machine's identifier as the token the store gave.
        std::string infoData;
        for (const auto& part : log[1]["parts"]) {
            if (part["name"] == "data")
                infoData = part["text"];
        }
        // The stored token must decrypt with this machine's device id and the user name, and must
        // equal the token sent with getUserInfo.
        const auto token = DecryptCredential(UserField("enc_token"), deviceId, "demo");
        ASSERT_TRUE(token.has_value());
        EXPECT_EQ(infoData, R"({"token":")" + *token + R"("})");
        EXPECT_EQ(SettingValue("nuv device id"), deviceId);
        EXPECT_TRUE(DecryptCredential(UserField("enc_user_id"), deviceId, "demo").has_value());

        ASSERT_EQ(reader.Command("close FormMain"), "OK");
        EXPECT_EQ(reader.WaitForExit(), 0);
        // These settings are read after the exit, so they hold what the process wrote before it
        // ended.
        EXPECT_EQ(SettingValue("nuv show tips"), "0");
        EXPECT_EQ(SettingValue("nuv sort"), "0");
    }
    // A second run over the same home goes straight to running on the restored credential, with no
    // login shown.
    ReaderProcess again(store);
    again.Start();
    ASSERT_TRUE(again.WaitFor("state", "running"));
    EXPECT_EQ(again.Command("visible FormLogin"), "0");
    EXPECT_TRUE(again.WaitFor("enabled FormMain", "1"));
    again.Command("close FormMain");
    EXPECT_EQ(again.WaitForExit(), 0);
}

TEST_F(StartupE2eTest, ChangedDeviceIdOrCorruptCredentialShowsTheLogin)
{
    {
        ReaderProcess reader(store);
        reader.Start();
        SignIn(reader);
        reader.Command("close FormMain");
        ASSERT_EQ(reader.WaitForExit(), 0);
    }
    const std::string goodToken = UserField("enc_token");

    // A device id that differs from the computed one leaves the stored token unreadable. The
    // reader shows the login and the token field reads "No Token".
    SetSettingValue("nuv device id", "ffffffffffffffffffffffffffffffff");
    {
        ReaderProcess reader(store);
        reader.Start();
        EXPECT_TRUE(reader.WaitFor("visible FormLogin", "1"));
        EXPECT_EQ(UserField("enc_token"), "No Token");
        reader.Command("close FormLogin");
        EXPECT_EQ(reader.WaitForExit(), 0);
    }

    // Restores the real id, so in the runs below only the token is spoilt.
    SetSettingValue("nuv device id", ComputeDeviceId());
    // Two spoilt tokens: one not hex at all, and the good one with its last 32 characters cut off.
    for (const std::string& spoilt : {std::string("NOT-HEX"), goodToken.substr(0, goodToken.size() - 32)}) {
        SCOPED_TRACE(spoilt);
        SetUserField("enc_token", spoilt);
        ReaderProcess reader(store);
        reader.Start();
        EXPECT_TRUE(reader.WaitFor("visible FormLogin", "1"));
        reader.Command("close FormLogin");
        EXPECT_EQ(reader.WaitForExit(), 0);
    }
}

}  // namespace
}  // namespace quillby::e2e
