// The account methods reach the store client with every value in its own member: a swapped
// argument (the store client takes them in a different order than the dialogs hold them) would
// send a first name as a last name without anyone noticing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/account/AccountStore.h"
#include "core/ws/StoreClient.h"
#include "core/ws/StoreTransport.h"

namespace quillby {
namespace {

// Records every request and answers each with a successful status, so only what the client sends
// is checked here and no network is needed.
class RecordingTransport : public IStoreTransport {
public:
    std::optional<std::string> Post(const StoreRequest& request) override
    {
        requests.push_back(request);
        return std::string(R"({"status":{"success":"True","message":""}})");
    }
    std::vector<StoreRequest> requests;
};

TEST(AccountStoreTest, EveryValueReachesItsMember)
{
    RecordingTransport transport;
    StoreClient client {transport, StoreEndpoints {"https://store.test", "http://store.test"}, "QuillbyDemo", "1.0"};
    StoreAccountStore store {client};

    SignUpRequest signUp;
    signUp.userName = "newuser";
    signUp.password = "secret1";
    signUp.firstName = "First";
    signUp.lastName = "Last";
    signUp.gender = "2";
    signUp.birthday = "1987-05-17 00:00:00";
    signUp.email = "new@example.org";
    signUp.newsLetter = "0";
    signUp.displayName = "Shown";
    // The social copy sets the Facebook flag and id and clears the password, which must switch the
    // method and leave out the password member.
    SignUpRequest social = signUp;
    social.facebook = true;
    social.facebookId = "100000000000002";
    social.password.clear();

    // Positional fields: token, email, display name, first name, last name, gender, birthday,
    // current password, newsletter, as the expected members of the setUserInfoNuv case and the
    // next test's password check show.
    ProfileRequest profile {"tok-1", "e@example.org", "Shown", "First", "Last", "1", "", "current1", "1"};

    struct Case {
        std::function<void()> call;
        std::string method;
        std::map<std::string, nlohmann::json> members;
        std::vector<std::string> absent;
    };
    // Values are compared as JSON, so the type counts: gender goes as the number 2 in a sign-up
    // but as the text "1" in a profile. The verify code comes from the same client for the same
    // user and password, so only its passing through is checked.
    const std::vector<Case> cases = {
        {[&] { store.SignUp(signUp); },
         "createUserWithVerify",
         {{"facebook_id", ""},
          {"username", "newuser"},
          {"firstname", "First"},
          {"lastname", "Last"},
          {"gender", 2},
          {"birthday", "1987-05-17 00:00:00"},
          {"email", "new@example.org"},
          {"display_name", "Shown"},
          {"news_letter", "0"},
          {"verify_code", client.VerifyCode("newuser", "secret1")}},
         {}},
        {[&] { store.SignUp(social); },
         "createUserFBWithVerify",
         {{"facebook_id", "100000000000002"},
          {"username", "newuser"},
          {"firstname", "First"},
          {"lastname", "Last"},
          {"gender", 2},
          {"birthday", "1987-05-17 00:00:00"},
          {"email", "new@example.org"},
          {"display_name", "Shown"},
          {"news_letter", "0"}},
         {"password"}},
        {[&] { store.GetUserInfo("tok-1"); }, "getUserInfo", {{"token", "tok-1"}}, {}},
        {[&] { store.SaveProfile(profile); },
         "setUserInfoNuv",
         {{"token", "tok-1"},
          {"email", "e@example.org"},
          {"display_name", "Shown"},
          {"firstname", "First"},
          {"lastname", "Last"},
          {"gender", "1"},
          {"birthday", ""},
          {"news_letter", "1"}},
         {}},
        {[&] { store.ChangePassword("tok-1", "old-one", "new-one"); }, "changePassword", {{"token", "tok-1"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Cleared before each call so that each call must produce exactly one request of its own.
        transport.requests.clear();
        c.call();
        ASSERT_EQ(transport.requests.size(), 1u);
        EXPECT_EQ(transport.requests[0].method, c.method);
        const nlohmann::json data = nlohmann::json::parse(transport.requests[0].data);
        for (const auto& [name, value] : c.members)
            EXPECT_EQ(data.value(name, nlohmann::json()), value) << name;
        for (const std::string& name : c.absent)
            EXPECT_FALSE(data.contains(name)) << name;
    }
}

TEST(AccountStoreTest, PasswordsTravelHashedAndInTheirOwnMembers)
{
    RecordingTransport transport;
    StoreClient client {transport, StoreEndpoints {"https://store.test", "http://store.test"}, "QuillbyDemo", "1.0"};
    StoreAccountStore store {client};
    // The hash of each text, as the store client writes it into a sign-up.
    auto hashOf = [&](const std::string& password) {
        transport.requests.clear();
        client.WsCreateUserWithVerify("u", password, "", "", "0", "", "a@b.cd", "0", "d");
        return nlohmann::json::parse(transport.requests.at(0).data).at("password").get<std::string>();
    };
    const std::string oldHash = hashOf("old-one");
    const std::string newHash = hashOf("new-one");
    // The two hashes must differ, or swapped old and new passwords would go unnoticed.
    ASSERT_NE(oldHash, newHash);

    transport.requests.clear();
    store.ChangePassword("tok-1", "old-one", "new-one");
    const nlohmann::json change = nlohmann::json::parse(transport.requests.at(0).data);
    // The current password travels under its own name; the new hash goes in both the new and the
    // confirm member.
    EXPECT_EQ(change.at("current_password"), oldHash);
    EXPECT_EQ(change.at("new_password"), newHash);
    EXPECT_EQ(change.at("confirm_password"), newHash);

    transport.requests.clear();
    store.SaveProfile({"tok-1", "e@example.org", "Shown", "F", "L", "0", "", "old-one", "0"});
    // The profile's current password, the eighth field, travels hashed in the "password" member.
    EXPECT_EQ(nlohmann::json::parse(transport.requests.at(0).data).at("password"), oldHash);
}

}  // namespace
}  // namespace quillby
