/*
 * Drives MainCommands through menu actions found by object name and through the header's store
 * button. Its services are fakes that record opened URLs, started programs, shown messages and
 * stored settings. The cases are: the store site opens only when online, with the token encoded;
 * remote support launches the deployed program; the social page accepts only a web address;
 * closing the profile dialog resets state; and the language items are exclusive.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>

#include "app/mainwindow/MainCommands.h"
#include "app/mainwindow/MainMenu.h"
#include "app/seams/UrlOpener.h"
#include "app/state/MainWindowState.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/state/Global.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

using namespace test;

// Records every URL and always reports success, so only the command decides whether opening is
// attempted.
class RecordingUrls : public IUrlOpener {
public:
    std::vector<QUrl> opened;
    bool Open(const QUrl& url) override
    {
        opened.push_back(url);
        return true;
    }
};

// `starts` sets the result of the launch, which lets a case simulate a program that fails to
// start.
class RecordingStarter : public IProgramStarter {
public:
    std::vector<QString> started;
    bool starts = true;
    bool StartDetached(const QString& program) override
    {
        started.push_back(program);
        return starts;
    }
};

// The commands over a window with the main menus and the header's store button.
class MainCommandsTest : public ::testing::Test {
protected:
    FakeLanguage language;
    FakeSettings settings;
    FakeUserRow users;
    FakeMessages messages;
    MainWindowState state;
    TGlobal global;
    DeploymentSettings deployment;
    RecordingUrls urls;
    RecordingStarter programs;
    QMainWindow window;
    // Members are built in declaration order, so `window` exists before the button and menus
    // parented to it. Qt deletes them with the window.
    QPushButton* storeButton = new QPushButton(&window);
    MainMenus menus = BuildMainMenus(*window.menuBar());
    // Built in SetUp after the deployment and user fields are filled. Being declared last, it is
    // destroyed before the window it refers to.
    std::unique_ptr<MainCommands> commands;

    void SetUp() override
    {
        storeButton->setObjectName(QStringLiteral("ButtonWebsite"));
        // The port is included so the test can check it survives into the store URL.
        deployment.partnerHost = "partner.test:8443";
        deployment.storeWebHost = "web.test";
        global.CurrentUser = std::make_unique<TUser>();
        // The `&` and `#` in the token must come out percent-encoded (%26, %23), or they would
        // split the query or start a fragment.
        global.CurrentUser->Token = "tok&en#1";
        global.CurrentUser->DisplayName = "Somchai";
        commands = std::make_unique<MainCommands>(
            MainCommands::Services {language, settings, users, messages, state, global, deployment, &urls, &programs},
            window);
        commands->Connect(menus, *storeButton);
    }
    // Finds the action anywhere under the window, through the menu bar's menus. It returns null
    // for an unknown name.
    QAction* Item(const char* name) { return window.findChild<QAction*>(QString::fromLatin1(name)); }
};

TEST_F(MainCommandsTest, StoreSiteOpensOnlyOnline)
{
    // The state starts offline, so a click only warns. It opens nothing and does not set "nuv
    // first time".
    storeButton->click();
    EXPECT_TRUE(urls.opened.empty());
    EXPECT_EQ(messages.shown,
              std::vector<std::string> {"Internet connection appear to be offline.\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้"});
    EXPECT_EQ(messages.icons, std::vector<MessageIcon> {MessageIcon::Warning});
    EXPECT_EQ(settings.values.count("nuv first time"), 0u);

    // The menu item and the header button run the same command. Once online, it opens the partner
    // host's page and marks "nuv first time".
    state.IsOnline = true;
    Item("visitStoresite1")->trigger();
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0].toString(QUrl::FullyEncoded),
              "https://partner.test:8443/elibraryforstudent/nuvsite.php?token=tok%26en%231");
    EXPECT_EQ(settings.values["nuv first time"], "1");
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(MainCommandsTest, RemoteSupportRunsTheDeployedProgramOrSaysItIsUnavailable)
{
    const std::string unavailable = MainCommands::RemoteSupportUnavailableText().toStdString();
    // `starts` is the fake launcher's result; `started` and `message` are the expected outcomes.
    struct Case {
        const char* command;
        bool starts;
        bool started;
        bool message;
    };
    // An empty command launches nothing and shows the message. A failed launch is tried and then
    // reported. A successful launch shows no message.
    const Case cases[] = {
        {"", true, false, true},
        {"/opt/support/helper", false, true, true},
        {"/opt/support/helper", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.starts ? " starts" : " fails"));
        deployment.remoteSupportCommand = c.command;
        programs.starts = c.starts;
        // The fixture is shared across cases, so the records are cleared before each trigger.
        programs.started.clear();
        messages.shown.clear();
        Item("Remotesupport1")->trigger();
        EXPECT_EQ(programs.started, c.started ? std::vector<QString> {c.command} : std::vector<QString> {});
        EXPECT_EQ(messages.shown, c.message ? std::vector<std::string> {unavailable} : std::vector<std::string> {});
    }
}

TEST_F(MainCommandsTest, SocialPageOpensOnlyAWebAddressAndSaysWhenThereIsNone)
{
    const std::string unavailable = MainCommands::SocialPageUnavailableText().toStdString();
    // The empty, file and javascript addresses are refused with one message each, which gives the
    // three messages. Only the https address is opened.
    for (const char* address : {"", "file:///etc/passwd", "javascript:alert(1)", "https://social.test/quillby"}) {
        deployment.socialPageUrl = address;
        Item("visitFacebookpage1")->trigger();
    }
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0].toString(), "https://social.test/quillby");
    EXPECT_EQ(messages.shown, std::vector<std::string>(3, unavailable));
}

// Whenever the profile dialog closes, saved or not, the caption shows the display name and the
// time in the dialog does not count as time away.
TEST_F(MainCommandsTest, ProfileDialogClosingSetsTheCaptionAndResetsTheAwayTicks)
{
    // Four ticks with another window in front build up away time that the close must reset.
    for (int tick = 0; tick < 4; ++tick)
        state.Foreground.Tick(ForegroundWatch::Front::Other);
    // A Thai name checks that the caption carries non-Latin text through unchanged.
    global.CurrentUser->DisplayName = "สมชาย";
    commands->ProfileDialogClosed();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Quillby E-Library - สมชาย's shelf"));
    EXPECT_EQ(state.Foreground.AwayTicks(), 0);
}

TEST_F(MainCommandsTest, LanguageItemsStoreTheChoiceAndAskForCaptions)
{
    // Counts languageChanged emissions: one for each item triggered.
    QSignalSpy captions(commands.get(), &MainCommands::languageChanged);
    Item("EnglishLanguage")->trigger();
    // The setting stores the index as text: "1" for English and "0" for Thai.
    EXPECT_EQ(settings.values["selectedLanguage"], "1");
    EXPECT_EQ(language.index, 1);
    Item("ThaiLanguage")->trigger();
    EXPECT_EQ(settings.values["selectedLanguage"], "0");
    EXPECT_EQ(language.index, 0);
    EXPECT_TRUE(Item("ThaiLanguage")->isChecked());
    EXPECT_FALSE(Item("EnglishLanguage")->isChecked());
    EXPECT_EQ(captions.count(), 2);
}

}  // namespace
}  // namespace quillby
