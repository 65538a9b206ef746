/*
 * Drives the store page forms, a subscription page and a contact form shown in an embedded web
 * view, against one local store process shared by the suite. SetUpTestSuite writes a deployment
 * file that points both web hosts at the store's HTTPS listener and trusts its CA, then names that
 * file in QUILLBY_DEPLOYMENT. Each test clears the store's request log, shows a form on a page URL
 * and waits in ShowAndWait for loadFinished. It then checks the page text and the requests the
 * store recorded. PlainText turns the asynchronous toPlainText callback into a blocking call.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/account/StorePageAddresses.h"
#include "app/account/StorePageForms.h"
#include "app/seams/AppServices.h"
#include "engines/browser/BrowserPage.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TeststoreHttp.h"
#include "tests/support/TeststoreProcess.h"

namespace quillby {
namespace {

// Upper bound for a load or error page to appear; loads that end sooner return at once.
constexpr int kLoadTimeoutMs = 30000;
// The page shown for a server that cannot be reached, as the user reads it (three spaces).
const QString kErrorText = QString::fromUtf8("Cannot connect to server.   ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้");

// Language stub: only "Contact" has a caption, which the contact form's title uses. Index is fixed
// at 1 and SetIndex does nothing.
class ContactCaption : public ILanguage {
public:
    int Index() override { return 1; }
    void SetIndex(int) override { }
    std::string Caption(const std::string& word) override { return word == "Contact" ? "Contact us" : ""; }
};

// Runs a local event loop until toPlainText delivers. If the callback already ran, exec is
// skipped, since its earlier quit would not end the loop.
QString PlainText(QWebEnginePage& page)
{
    std::optional<QString> text;
    QEventLoop loop;
    page.toPlainText([&](const QString& result) {
        text = result;
        loop.quit();
    });
    if (!text)
        loop.exec();
    return *text;
}

// The page forms against the local store, which the deployment file names for both sites and
// whose CA it trusts, as an installation's file would.
class StorePagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        store = std::make_unique<test::TeststoreProcess>();
        const auto folder = test::MakeTempDir("deploy");
        std::ofstream(folder / "deployment.conf") << "store_web_host = " << store->HttpsHost() << "\n"
                                                  << "partner_host = " << store->HttpsHost() << "\n"
                                                  << "ca_bundle = " << store->CaFile() << "\n";
        setenv("QUILLBY_DEPLOYMENT", (folder / "deployment.conf").c_str(), 1);
    }
    static void TearDownTestSuite() { store.reset(); }
    // Clears the store's request log, so Requests sees only this test's traffic.
    void SetUp() override { test::HttpDelete(store->Control() + "/requests"); }

    // Shows the form with its page and waits for the page's load to end; true when it succeeded.
    static bool ShowAndWait(StorePageForm& form, const QUrl& page)
    {
        form.SetPage(page);
        form.show();
        // The view is made on the first show, so it is read only after show().
        EXPECT_NE(form.View(), nullptr);
        QSignalSpy finished(form.View()->page(), &QWebEnginePage::loadFinished);
        EXPECT_TRUE(finished.wait(kLoadTimeoutMs));
        // True only when the last loadFinished reported success; a time-out leaves the spy empty
        // and gives false.
        return !finished.isEmpty() && finished.last().at(0).toBool();
    }
    // The requests the store saw for one path, in order.
    static std::vector<nlohmann::json> Requests(const std::string& path)
    {
        std::vector<nlohmann::json> found;
        // The whole log is fetched and filtered by path, keeping the store's order.
        const auto log = nlohmann::json::parse(test::HttpGet(store->Control() + "/requests").body);
        for (const auto& request : log)
            if (request.value("path", "") == path)
                found.push_back(request);
        return found;
    }

    static std::unique_ptr<test::TeststoreProcess> store;
};

std::unique_ptr<test::TeststoreProcess> StorePagesTest::store;

TEST_F(StorePagesTest, SubscriptionPageLoadsOnEveryShowing)
{
    const std::string token = test::DemoToken(*store);
    std::unique_ptr<StorePageForm> form(NewSubscriptionForm());
    EXPECT_EQ(form->size(), QSize(794, 635));
    EXPECT_EQ(form->windowTitle(), "My Subscription");
    EXPECT_EQ(form->View(), nullptr) << "the browser is made when the form first shows";

    const QUrl page = SubscriptionPageUrl(store->HttpsHost(), token);
    ASSERT_TRUE(ShowAndWait(*form, page));
    EXPECT_TRUE(PlainText(*form->View()->page()).contains(QStringLiteral("active until")));
    // The page runs in an off-the-record profile, so no browsing data is kept on disk.
    EXPECT_TRUE(form->View()->page()->profile()->isOffTheRecord());
    form->hide();
    // Hiding and showing again must load the page a second time, which the two recorded requests
    // below confirm.
    ASSERT_TRUE(ShowAndWait(*form, page));

    const auto requests = Requests("/Page.php");
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request["scheme"], "https");
        // The token goes into the query unchanged, between the action and istablet=TRUE.
        EXPECT_EQ(request["target"], "/Page.php?action=list_my_subscription&token=" + token + "&istablet=TRUE");
    }
}

// A user name or e-mail with "&", "#", "+" or Thai letters stays one value of the query.
TEST_F(StorePagesTest, ContactPageCarriesEveryValueWhole)
{
    ContactCaption language;
    std::unique_ptr<StorePageForm> form(NewContactForm(language));
    EXPECT_EQ(form->size(), QSize(399, 539));
    EXPECT_EQ(form->windowTitle(), "Contact us Quillby E-Library");

    const ContactDetails details {"a+b@mail.test", "som&chai #ไทย", "0123456789abcdef0123456789abcdef", "2.1.3.187"};
    ASSERT_TRUE(ShowAndWait(*form, ContactPageUrl(store->HttpsHost(), details)));
    EXPECT_TRUE(PlainText(*form->View()->page()).contains(QStringLiteral("Contact us")));

    const auto requests = Requests("/form_contact.php");
    ASSERT_EQ(requests.size(), 1u);
    // Reserved characters and UTF-8 bytes are percent-encoded, so '&', '#', '+' and '@' stay
    // inside their values. The store decodes them back to the originals, seven keys in all.
    EXPECT_EQ(requests[0]["target"],
              "/form_contact.php?email=a%2Bb%40mail.test&username=som%26chai%20%23%E0%B9%84%E0%B8%97%E0%B8%A2"
              "&device=0123456789abcdef0123456789abcdef&appid=ZVR&appplatform=WIN&appver=2.1.3.187&istablet=TRUE");
    const auto& query = requests[0]["query"];
    EXPECT_EQ(query["email"], details.email);
    EXPECT_EQ(query["username"], details.userName);
    EXPECT_EQ(query.size(), 7u);
}

TEST_F(StorePagesTest, RightClickOpensNoMenu)
{
    std::unique_ptr<StorePageForm> form(NewSubscriptionForm());
    ASSERT_TRUE(ShowAndWait(*form, SubscriptionPageUrl(store->HttpsHost(), test::DemoToken(*store))));
    // A web view takes input through its focus proxy widget when it has one, so the events go
    // there.
    QWidget* surface = form->View()->focusProxy() ? form->View()->focusProxy() : form->View();
    // Both a real right click and a direct context menu event must open no popup.
    QTest::mouseClick(surface, Qt::RightButton, {}, surface->rect().center());
    const QPoint centre = surface->rect().center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, centre, surface->mapToGlobal(centre));
    QApplication::sendEvent(surface, &menuEvent);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(form->View()->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(StorePagesTest, RefusedHostShowsTheErrorPage)
{
    // Listens on a free port and closes it at once, leaving a local port that refuses connections.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const std::string host = "127.0.0.1:" + std::to_string(closed.serverPort());
    closed.close();

    std::unique_ptr<StorePageForm> form(NewSubscriptionForm());
    form->SetPage(SubscriptionPageUrl(host, "token"));
    form->show();
    // The view's page must be a BrowserPage so the test can wait on its errorPageShown signal.
    auto* page = qobject_cast<BrowserPage*>(form->View()->page());
    ASSERT_NE(page, nullptr);
    QSignalSpy shown(page, &BrowserPage::errorPageShown);
    ASSERT_TRUE(shown.wait(kLoadTimeoutMs));
    // The text can arrive after the signal, so it is polled until it matches exactly.
    EXPECT_TRUE(QTest::qWaitFor([page] { return PlainText(*page) == kErrorText; }, kLoadTimeoutMs));
}

}  // namespace
}  // namespace quillby
