#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

#include "app/login/FBShareDialog.h"
#include "app/login/TFBLoginForm.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/tasks/TaskPool.h"
#include "core/ws/DeployedStoreClient.h"
#include "tests/support/TeststoreHttp.h"
#include "tests/support/TeststoreProcess.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

constexpr const char* kDara = "100000000000001";  // matched to the store's demo account
constexpr const char* kNiran = "100000000000002";  // no store account, no user name
constexpr const char* kMali = "100000000000003";  // e-mail of another account
constexpr const char* kSecret = "quillby-demo-secret";

// One local store for the whole suite, and the deployment that points the program at it. The
// deployment is read once per process, so it is in place before the first window exists.
class Store {
public:
    static Store& Get()
    {
        static Store store;
        return store;
    }
    test::TeststoreProcess process;
    DeploymentSettings deployment;

    // The request log's entries whose path is `path`.
    std::vector<nlohmann::json> Requests(const std::string& path) const
    {
        std::vector<nlohmann::json> found;
        std::ifstream in(process.DataFolder() / "requests.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
            if (entry.is_object() && entry.value("path", "") == path)
                found.push_back(entry);
        }
        return found;
    }

private:
    Store()
    {
        const std::string https = process.HttpsHost();
        std::ostringstream text;
        text << "store_api_host = " << https << "\nstore_api_http_host = " << process.HttpHost()
             << "\nstore_web_host = " << https << "\nstore_web_http_host = " << process.HttpHost()
             << "\nsignin_host = localhost:" << https.substr(https.find(':') + 1)
             << "\nsignin_app_id = quillby-demo\nsignin_app_secret = " << kSecret
             << "\nca_bundle = " << process.CaFile() << "\nverify_code_word = QuillbyDemo\n";
        const auto file = process.DataFolder() / "deployment.conf";
        std::ofstream(file) << text.str();
        setenv("QUILLBY_DEPLOYMENT", file.c_str(), 1);
        deployment = GetDeploymentSettings();
    }
};

// The sign-up dialog as the provider's sign-in reaches it: records the prefill and, when asked
// to, registers the account at the store as the real dialog does.
class RecordingSignUp final : public ISignUpDialog {
public:
    explicit RecordingSignUp(StoreClient& store) : store_(store) { }
    bool registers = false;
    std::vector<FacebookProfile> shown;
    std::string lastReply;
    bool SignUpFromFacebook(const FacebookProfile& profile) override
    {
        shown.push_back(profile);
        if (!registers)
            return false;
        lastReply =
            // The dialog's gender box sends its item number.
            store_.WsCreateUserFBWithVerify(profile.id, "niran", profile.firstName, profile.lastName, "1",
                                            profile.birthday, profile.email, "0", profile.displayName);
        return lastReply.find("\"True\"") != std::string::npos;
    }

private:
    StoreClient& store_;
};

// One provider sign-in window over the local store, with a page script that plays the user.
struct SignInWindow {
    Store& store = Store::Get();
    TGlobal global;
    DeployedStoreClient client {global, store.deployment};
    StoreFacebookLogin facebookStore {client.Client()};
    TaskPool pool {2};
    test::FakeSettings settings;
    test::FakeUserRow users;
    test::FakeDevice device;
    test::FakeCodec codec;
    test::FakeMessages messages;
    RecordingSignUp signUp {client.Client()};
    std::string facebookToken = "earlier";
    TFBLoginForm form {{FacebookEndpoints::FromDeployment(store.deployment),
                        client.Getter(),
                        pool,
                        messages,
                        {settings, users, device, codec, facebookStore},
                        global,
                        signUp,
                        facebookToken}};
    // Paths of the provider's pages as they finished loading.
    std::vector<std::string> loaded;

    SignInWindow()
    {
        global.DeviceId = device.id;
        global.CurrentUser = std::make_unique<TUser>();
    }

    // On the chooser, clicks `user` (empty: closes the window instead).
    void PlayUser(const std::string& user)
    {
        QObject::connect(&form, &TFBLoginForm::pageLoaded, &form, [this, user](const QUrl& address, bool) {
            loaded.push_back(address.path().toStdString());
            if (address.path() != QLatin1String("/dialog/oauth"))
                return;
            if (user.empty()) {
                form.reject();
                return;
            }
            form.Page()->runJavaScript(
                QStringLiteral("document.getElementById('user-%1').click();").arg(QString::fromStdString(user)));
        });
        // A window left open would hang the test: close it after a generous bound.
        QTimer::singleShot(60000, &form, [this] { form.reject(); });
    }

    // The window's run; in sign-in mode with a new token, also the store sign-in that follows it.
    std::string Run(TFBLoginForm::Mode mode)
    {
        const std::string before = facebookToken;
        QSignalSpy finished(&form, &TFBLoginForm::signInFinished);
        const std::string token = form.StartFacebookLogin(mode, nullptr);
        QObject::disconnect(&form, &TFBLoginForm::pageLoaded, nullptr, nullptr);
        if (mode == TFBLoginForm::Mode::SignIn && token != before && finished.isEmpty()) {
            EXPECT_TRUE(finished.wait(60000)) << "the store sign-in did not finish";
        }
        return token;
    }

    int Chooser() const { return static_cast<int>(std::count(loaded.begin(), loaded.end(), "/dialog/oauth")); }
};

TEST(SocialSignIn, SignsInThroughTheProviderAndTheChooserShowsAgainNextTime)
{
    SignInWindow w;
    const size_t loginsBefore = Store::Get().Requests("/private/nuv/api/released/index.php").size();
    w.PlayUser(kDara);
    const std::string token = w.Run(TFBLoginForm::Mode::SignIn);
    EXPECT_FALSE(token.empty());
    EXPECT_NE(token, "earlier");
    EXPECT_EQ(w.facebookToken, token);
    EXPECT_EQ(w.Chooser(), 1);
    EXPECT_TRUE(w.messages.shown.empty());
    EXPECT_EQ(w.users.Get("user_name"), "demo");
    EXPECT_EQ(w.users.Get("is_facebook_matched"), "1");
    EXPECT_EQ(w.users.Get("enc_token").rfind("ENC:" + w.device.id + "demo", 0), 0u);
    EXPECT_EQ(w.settings.Get("nuv device id"), w.device.id);
    EXPECT_GT(Store::Get().Requests("/private/nuv/api/released/index.php").size(), loginsBefore);
    EXPECT_FALSE(w.form.isVisible());

    // The window's private browser kept no provider cookie: the chooser asks again.
    w.loaded.clear();
    w.PlayUser(kDara);
    EXPECT_FALSE(w.Run(TFBLoginForm::Mode::SignIn).empty());
    EXPECT_EQ(w.Chooser(), 1);
}

// The store sign-in after the window runs in the background: the window's caller gets control
// back at once and events keep being handled while the store takes its time to answer.
TEST(SocialSignIn, TheStoreSignInLeavesTheEventLoopRunning)
{
    SignInWindow w;
    const nlohmann::json slowLogin = {
        {"method", "userLoginStartFB"}, {"kind", "delay"}, {"delay_ms", 1500}, {"times", 1}};
    test::HttpSend("POST", w.store.process.Control() + "/faults", slowLogin.dump());
    w.PlayUser(kDara);
    QSignalSpy finished(&w.form, &TFBLoginForm::signInFinished);
    ASSERT_FALSE(w.form.StartFacebookLogin(TFBLoginForm::Mode::SignIn, nullptr).empty());
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(w.users.columns.empty());

    bool handled = false;
    bool finishedBeforeIt = false;
    QTimer::singleShot(0, &w.form, [&] {
        handled = true;
        finishedBeforeIt = !finished.isEmpty();
    });
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(handled);
    EXPECT_FALSE(finishedBeforeIt);
    EXPECT_EQ(w.users.Get("user_name"), "demo");
    EXPECT_TRUE(w.messages.shown.empty());
}

TEST(SocialSignIn, TokenOnlyModeChangesNoRow)
{
    SignInWindow w;
    w.PlayUser(kDara);
    const std::string token = w.Run(TFBLoginForm::Mode::TokenOnly);
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(w.facebookToken, token);
    EXPECT_TRUE(w.users.columns.empty());
    EXPECT_TRUE(w.settings.values.empty());
    EXPECT_TRUE(w.messages.shown.empty());
}

TEST(SocialSignIn, ClosingTheWindowKeepsTheEarlierToken)
{
    SignInWindow w;
    w.PlayUser("");
    EXPECT_EQ(w.Run(TFBLoginForm::Mode::SignIn), "earlier");
    EXPECT_TRUE(w.users.columns.empty());
}

TEST(SocialSignIn, UnknownUserSignsUpPrefilledThenSignsIn)
{
    SignInWindow w;
    w.signUp.registers = true;
    w.PlayUser(kNiran);
    w.Run(TFBLoginForm::Mode::SignIn);
    ASSERT_EQ(w.signUp.shown.size(), 1u);
    const FacebookProfile& profile = w.signUp.shown[0];
    EXPECT_EQ(profile.id, kNiran);
    EXPECT_EQ(profile.userName, "Niran.Newcomer");
    EXPECT_EQ(profile.displayName, "Niran Newcomer");
    ASSERT_FALSE(w.messages.shown.empty());
    EXPECT_EQ(w.messages.shown[0].rfind("Facebook account ", 0), 0u);
    EXPECT_EQ(w.users.Get("user_name"), "niran") << w.signUp.lastReply;
}

TEST(SocialSignIn, DuplicatedEmailShowsItsText)
{
    SignInWindow w;
    w.PlayUser(kMali);
    w.Run(TFBLoginForm::Mode::SignIn);
    ASSERT_EQ(w.messages.shown.size(), 1u);
    EXPECT_EQ(w.messages.shown[0].rfind("Your facebook e-mail", 0), 0u);
    EXPECT_NE(w.messages.shown[0].find(" have been used with another nuv account."), std::string::npos);
    EXPECT_TRUE(w.users.columns.empty());
}

// With the debug log on (this test program runs with QUILLBY_DEBUG=1), a whole sign-in writes no
// code, token, secret or page source.
TEST(SocialSignIn, DebugLogCarriesNoSecrets)
{
    const std::string logPath = (Store::Get().process.DataFolder() / "debug.log").string();
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    FILE* log = std::fopen(logPath.c_str(), "w");
    ASSERT_NE(log, nullptr);
    dup2(fileno(log), STDERR_FILENO);

    SignInWindow w;
    w.PlayUser(kDara);
    const std::string token = w.Run(TFBLoginForm::Mode::SignIn);

    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(log);

    std::ifstream in(logPath);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(token.empty());
    EXPECT_NE(text.find("url: "), std::string::npos) << "the debug log was not on";
    const std::vector<nlohmann::json> exchanges = Store::Get().Requests("/oauth/access_token");
    ASSERT_FALSE(exchanges.empty());
    const std::string code = exchanges.back()["query"].value("code", "");
    ASSERT_FALSE(code.empty());
    for (const std::string& secret : {code, token, std::string(kSecret), std::string("code="),
                                      std::string("access_token="), std::string("<html")}) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(text.find(secret), std::string::npos);
    }
}

TEST(SocialShare, FeedDialogClosesOnTheStoreRedirectPageOnly)
{
    Store& store = Store::Get();
    TFBShareDialog dialog(FacebookEndpoints::FromDeployment(store.deployment));
    std::vector<std::string> loaded;
    QObject::connect(&dialog, &TFBShareDialog::pageLoaded, &dialog, [&](const QUrl& address, bool) {
        loaded.push_back(address.path().toStdString());
        const bool second = QUrlQuery(address).hasQueryItem("second");
        if (address.path() == QLatin1String("/dialog/feed") && !second) {
            // First a page of the provider's own site: the dialog stays open.
            dialog.Page()->runJavaScript(QStringLiteral("location.href = '/dialog/feed?redirect_uri=' + "
                                                        "encodeURIComponent(document.getElementById('post').href) "
                                                        "+ '&second=1';"));
        }
        if (address.path() == QLatin1String("/dialog/feed") && second)
            dialog.Page()->runJavaScript(QStringLiteral("document.getElementById('post').click();"));
    });
    QTimer::singleShot(60000, &dialog, [&] { dialog.reject(); });
    ASSERT_TRUE(dialog.ShareBookOnFacebook("1042"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_GE(std::count(loaded.begin(), loaded.end(), "/dialog/feed"), 2);

    const std::vector<nlohmann::json> feeds = store.Requests("/dialog/feed");
    ASSERT_FALSE(feeds.empty());
    EXPECT_EQ(feeds.front()["query"].value("link", ""),
              "http://" + store.process.HttpHost() + "/index.php?action=BookDetails&book_id=1042");
    EXPECT_FALSE(store.Requests("/page_redirect.php").empty());

    EXPECT_FALSE(dialog.ShareBookOnFacebook("10 42"));
}

}  // namespace
}  // namespace quillby
