/*
 * Drives the sign-up dialog over the login through the hook. It checks that each refusal leaves
 * the dialog open with its fields intact, and that a successful registration signs the new user
 * in. Password, retype and display name are typed once. Each case then retypes the user name and
 * email, optionally arms a store fault, and expects a given message box. The final click registers
 * with the values left from the last case.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/e2e/app/ReaderHarness.h"

namespace quillby::e2e {
namespace {

// The hook answers with CR written as "\r".
const std::string kOffline = "Internet connection appear to be offline.\\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้";

// The sign-up dialog over the login: every refusal the store gives keeps it open with its values,
// and a new account goes straight on to sign in.
TEST(SignUpE2eTest, ANewAccountRegistersAndTheLoginSignsInWithIt)
{
    StoreProcess store;
    ReaderProcess reader(store);
    reader.Start();
    ASSERT_TRUE(reader.WaitFor("state", "login"));
    ASSERT_EQ(reader.Command("click ButtonCreateUser"), "OK");
    ASSERT_TRUE(reader.WaitFor("visible FormCreateUser", "1"));

    // Typed once only; every case checks that the password survives the refusal.
    ASSERT_EQ(reader.Command("type EditPassword reader55"), "OK");
    ASSERT_EQ(reader.Command("type EditRetype reader55"), "OK");
    ASSERT_EQ(reader.Command("type EditDisplayname Reader"), "OK");

    struct Case {
        std::string userName;
        std::string email;
        std::string fault;
        std::string message;
    };
    // The first two cases collide with the demo account's name and email. The third is valid, but
    // the store answers it once with status 500.
    const std::vector<Case> cases = {
        {"demo", "fresh@quillby.test", "", "ชื่อยูเซอร์นี้มีผู้ใช้แล้ว  กรุณาเปลี่ยนชื่อยูเซอร์"},
        {"newreader", "demo@quillby.test", "", "อีเมล์นี้มีผู้ใช้อยู่แล้ว กรุณาเปลี่ยนอีเมล์หรือล็อกอินด้วยยูเซอร์ของคุณ"},
        {"newreader", "fresh@quillby.test",
         nlohmann::json {{"method", "createUserWithVerify"}, {"kind", "status"}, {"status", 500}, {"times", 1}}.dump(),
         kOffline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A fault is armed for one call only ("times" 1), so none is left for the final
        // registration.
        if (!c.fault.empty())
            store.ControlSend("POST", "faults", c.fault);
        ASSERT_EQ(reader.Command("type EditUserName " + c.userName), "OK");
        ASSERT_EQ(reader.Command("type EditEmail " + c.email), "OK");
        ASSERT_EQ(reader.Command("click ButtonRegister"), "OK");
        ASSERT_TRUE(reader.WaitFor("msgbox", c.message));
        ASSERT_EQ(reader.Command("msgbox-ok"), "OK");
        // The next case starts only once Register is enabled again.
        ASSERT_TRUE(reader.WaitFor("enabled ButtonRegister", "1"));
        EXPECT_EQ(reader.Command("visible FormCreateUser"), "1");
        EXPECT_EQ(reader.Command("text EditUserName"), c.userName);
        EXPECT_EQ(reader.Command("text EditPassword"), "reader55");
    }

    // Nothing is retyped: the fields still hold newreader and the fresh address, which the store
    // now accepts.
    ASSERT_EQ(reader.Command("click ButtonRegister"), "OK");
    ASSERT_TRUE(reader.WaitFor("msgbox", "สร้างยูเซอร์ใหม่สำเร็จแล้ว"));
    ASSERT_EQ(reader.Command("msgbox-ok"), "OK");
    ASSERT_TRUE(reader.WaitFor("state", "running"));
    EXPECT_EQ(UserField("user_name"), "newreader");
    EXPECT_EQ(UserField("display_name"), "Reader");
    EXPECT_NE(UserField("enc_token"), "No Token");
    reader.Command("close FormMain");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

}  // namespace
}  // namespace quillby::e2e
