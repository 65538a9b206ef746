/*
 * End-to-end sign-in tests that start the store and the program through the harness, drive the
 * login form with the hook's text commands, and check both what the window shows and what was
 * stored in the settings and the users row. Each test runs in the same order: start the store,
 * start the program, wait for the login state, type, click, then wait for a message box or the
 * running state, and finally close the form and expect exit code 0. Faults go to the store's
 * control endpoint before the click they should affect, and the proxy test sets the proxy
 * variables only around the program's start.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/e2e/app/ReaderHarness.h"
#include "tests/support/ConnectProxy.h"
#include "tests/support/TestEnvironment.h"

namespace quillby::e2e {
namespace {

// The hook answers with CR written as "\r".
const std::string kOffline = "Internet connection appear to be offline.\\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้";
const std::string kInvalid = "Username or password is invalid.\\rชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง";

// Builds a control fault that makes the userLoginStartNuvAndKWP call answer with a refusal
// carrying code as its message, with success given as the string "False".
std::string RefusalFault(const std::string& code)
{
    // The reply is built as raw text and stored in body as a string, so dump escapes it instead of
    // nesting an object.
    const std::string reply = R"({"status":{"success":"False","message":")" + code + R"("}})";
    return nlohmann::json {{"method", "userLoginStartNuvAndKWP"}, {"kind", "reply"}, {"body", reply}, {"times", 1}}
        .dump();
}

TEST(LoginE2eTest, EveryRefusalGivesItsTextStoresNothingAndKeepsTheBoxes)
{
    StoreProcess store;
    ReaderProcess reader(store);
    reader.Start();
    ASSERT_TRUE(reader.WaitFor("state", "login"));
    ASSERT_EQ(reader.Command("type Edit_User demo"), "OK");

    // A case with an empty fault posts nothing, so the refusal comes from the store's own check of
    // the wrong password.
    struct Case {
        std::string password;
        std::string fault;  // empty: the store answers for itself
        std::string message;
    };
    // The last two cases fail at different calls, the login call with 500 and getUserInfo with
    // 503, and both must end in the offline text.
    const std::vector<Case> cases = {
        {"wrong-password", "", kInvalid},
        {"demo1234", RefusalFault("USERUserLoginIncorrectUsernameOrPassword"), kInvalid},
        {"demo1234", RefusalFault("USERUserLoginStartDataError"),
         "Login Data Error.  \\rพบข้อผิดพลาดในข้อมูลล็อกอิน แต่ใจเย็นๆ รีบแจ้งให้เราทราบที่support@quillby.example"},
        {"demo1234", RefusalFault("SomethingElse"), "ล็อกอินไม่สำเร็จ\\rError type : SomethingElse"},
        {"demo1234", R"({"method":"userLoginStartNuvAndKWP","kind":"status","status":500,"times":1})", kOffline},
        {"demo1234", R"({"method":"getUserInfo","kind":"status","status":503,"times":1})", kOffline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Only cases with a fault post one, just before the click it should affect.
        if (!c.fault.empty())
            store.ControlSend("POST", "faults", c.fault);
        ASSERT_EQ(reader.Command("type Edit_Password " + c.password), "OK");
        ASSERT_EQ(reader.Command("click Button_Login"), "OK");
        ASSERT_TRUE(reader.WaitFor("msgbox", c.message));
        ASSERT_EQ(reader.Command("msgbox-ok"), "OK");
        // Waiting for the button to be enabled again makes sure the form is usable before the next
        // case types into it.
        ASSERT_TRUE(reader.WaitFor("enabled Button_Login", "1"));
        EXPECT_EQ(reader.Command("text Edit_User"), "demo");
        EXPECT_EQ(reader.Command("text Edit_Password"), c.password);
        // Nothing may be stored after a refusal: the token keeps its "No Token" value and the
        // device id setting stays empty.
        EXPECT_EQ(UserField("enc_token"), "No Token");
        EXPECT_EQ(SettingValue("nuv device id"), "");
    }

    // The button works again: the right password signs in.
    ASSERT_EQ(reader.Command("type Edit_Password demo1234"), "OK");
    ASSERT_EQ(reader.Command("click Button_Login"), "OK");
    ASSERT_TRUE(reader.WaitFor("state", "running"));
    reader.Command("close FormMain");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

// Without a usable transfer library every store call fails; the first failure the user meets
// names the library, in the program's words, instead of blaming the network. Once told, the
// offline message is back.
TEST(LoginE2eTest, AnUnusableTransferLibraryIsNamedOnceAtTheSignIn)
{
    StoreProcess store;
    // The path names libcurl.so.4 inside a fresh empty directory, so no such library file exists
    // there.
    const std::string library = (test::MakeTempDir("no-transfer-library") / "libcurl.so.4").string();
    // Appended before the ReaderProcess is built and started, so the program's first store call
    // already meets the unusable library.
    std::ofstream(store.DeploymentFile(), std::ios::app) << "transfer_library = " << library << "\n";
    ReaderProcess reader(store);
    reader.Start();
    ASSERT_TRUE(reader.WaitFor("state", "login"));
    ASSERT_EQ(reader.Command("type Edit_User demo"), "OK");
    ASSERT_EQ(reader.Command("type Edit_Password demo1234"), "OK");

    const std::string unusable = "The transfer library " + library +
        " is missing or unusable, so the program cannot connect to the server. Please install libcurl or reinstall "
        "the program.\\rไม่พบไลบรารีรับส่งข้อมูล " +
        library + " หรือใช้งานไม่ได้ โปรแกรมจึงเชื่อมต่อเซิร์ฟเวอร์ไม่ได้ กรุณาติดตั้ง libcurl หรือติดตั้งโปรแกรมใหม่";
    // Two clicks in a row: the first must name the library and the second must show the offline
    // text, so the library is named only once.
    for (const std::string& message : {unusable, kOffline}) {
        SCOPED_TRACE(message);
        ASSERT_EQ(reader.Command("click Button_Login"), "OK");
        ASSERT_TRUE(reader.WaitFor("msgbox", message));
        ASSERT_EQ(reader.Command("msgbox-ok"), "OK");
        ASSERT_TRUE(reader.WaitFor("enabled Button_Login", "1"));
    }
    EXPECT_EQ(UserField("enc_token"), "No Token");
    ASSERT_EQ(reader.Command("close FormLogin"), "OK");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

// The system proxy is the only way out of some networks: the sign-in takes it too.
TEST(LoginE2eTest, SignInGoesThroughTheSystemProxy)
{
    // The ReaderProcess constructor copies the system environment, so the proxy variables must be
    // set before it is built; no_proxy and NO_PROXY are removed so the store's host is not
    // exempted.
    StoreProcess store;
    test::ConnectProxy proxy;
    ::setenv("https_proxy", proxy.Url().c_str(), 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    ReaderProcess reader(store);
    reader.Start();
    ::unsetenv("https_proxy");
    ASSERT_TRUE(reader.WaitFor("state", "login"));
    ASSERT_EQ(reader.Command("type Edit_User demo"), "OK");
    ASSERT_EQ(reader.Command("type Edit_Password demo1234"), "OK");
    ASSERT_EQ(reader.Command("click Button_Login"), "OK");
    ASSERT_TRUE(reader.WaitFor("state", "running"));

    const std::vector<std::string> targets = proxy.Targets();
    // userLoginStartNuvAndKWP and getUserInfo, each a CONNECT to the store's HTTPS host.
    EXPECT_GE(targets.size(), 2u);
    // Every CONNECT the proxy saw must target the store's HTTPS host.
    for (const std::string& target : targets)
        EXPECT_EQ(target, store.HttpsHost());
    // A stored token shows the sign-in went all the way through the proxy.
    EXPECT_NE(UserField("enc_token"), "No Token");
    reader.Command("close FormMain");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

}  // namespace
}  // namespace quillby::e2e
