#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "engines/browser/BrowserPage.h"

namespace quillby {
namespace {

constexpr int kLoadTimeoutMs = 30000;

// A port on 127.0.0.1 on which nothing listens: bound once, then released.
quint16 ClosedPort()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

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

// Loads a small page and waits for it.
void ShowStartPage(QWebEnginePage& page)
{
    QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
    page.setHtml(QStringLiteral("<html><body>start page</body></html>"));
    ASSERT_TRUE(finished.wait(kLoadTimeoutMs));
    ASSERT_TRUE(finished.last().at(0).toBool());
}

// Records the states the page's main-frame loads pass through.
struct LoadRecorder {
    explicit LoadRecorder(QWebEnginePage& page)
    {
        QObject::connect(&page, &QWebEnginePage::loadingChanged, &page,
                         [this](const QWebEngineLoadingInfo& info) { statuses.push_back(info.status()); });
    }
    bool Saw(QWebEngineLoadingInfo::LoadStatus status) const
    {
        return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    }
    std::vector<QWebEngineLoadingInfo::LoadStatus> statuses;
};

TEST(BrowserPage, RefusedConnectionShowsTheFixedMessage)
{
    QWebEngineView view;
    auto* page = new BrowserPage(&view, BrowserPage::Profile::OffTheRecord);
    view.resize(800, 600);
    view.show();
    ShowStartPage(*page);

    const QUrl url(QStringLiteral("http://127.0.0.1:%1/store/page").arg(ClosedPort()));
    QSignalSpy shown(page, &BrowserPage::errorPageShown);
    QSignalSpy finished(page, &QWebEnginePage::loadFinished);
    page->load(url);
    ASSERT_TRUE(shown.wait(kLoadTimeoutMs));
    EXPECT_EQ(shown.last().at(0).toUrl(), url);
    // The failed load, then the message page.
    while (finished.size() < 2)
        ASSERT_TRUE(finished.wait(kLoadTimeoutMs));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(finished.at(1).at(0).toBool());

    const QString expected = QString::fromUtf8("Cannot connect to server.   ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้");
    EXPECT_EQ(BrowserPage::ErrorText(), expected);
    EXPECT_EQ(PlainText(*page).toStdString(), expected.toStdString());  // the three spaces stay
    EXPECT_EQ(shown.size(), 1);
}

// Refuses every navigation to the "stop" path, as a screen that handles a link itself does.
class RefusingPage : public BrowserPage {
public:
    using BrowserPage::BrowserPage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (url.path() == QLatin1String("/stop"))
            return false;
        return BrowserPage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

TEST(BrowserPage, AbortedNavigationShowsNothing)
{
    QWebEngineView view;
    auto* page = new RefusingPage(&view, BrowserPage::Profile::OffTheRecord);
    view.show();
    ShowStartPage(*page);
    QSignalSpy shown(page, &BrowserPage::errorPageShown);
    LoadRecorder recorder(*page);

    // A navigation the page refuses.
    QSignalSpy finished(page, &QWebEnginePage::loadFinished);
    page->load(QUrl(QStringLiteral("http://127.0.0.1:%1/stop").arg(ClosedPort())));
    ASSERT_TRUE(finished.wait(kLoadTimeoutMs));
    EXPECT_TRUE(recorder.Saw(QWebEngineLoadingInfo::LoadStoppedStatus));

    // A load stopped while the server has not answered yet.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            held.emplace_back(socket);
    });
    QSignalSpy connected(&silent, &QTcpServer::newConnection);
    page->load(QUrl(QStringLiteral("http://127.0.0.1:%1/slow").arg(silent.serverPort())));
    ASSERT_TRUE(connected.wait(kLoadTimeoutMs));
    finished.clear();
    page->triggerAction(QWebEnginePage::Stop);
    ASSERT_TRUE(finished.wait(kLoadTimeoutMs));
    EXPECT_FALSE(recorder.Saw(QWebEngineLoadingInfo::LoadFailedStatus));

    EXPECT_EQ(shown.size(), 0);
    EXPECT_EQ(PlainText(*page).toStdString(), "start page");
}

TEST(BrowserPage, ProfilesAndContextMenu)
{
    QWebEngineView first;
    QWebEngineView second;
    auto* privateA = new BrowserPage(&first, BrowserPage::Profile::OffTheRecord);
    auto* privateB = new BrowserPage(&second, BrowserPage::Profile::OffTheRecord);
    EXPECT_EQ(first.page(), privateA);
    EXPECT_EQ(first.contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_TRUE(privateA->profile()->isOffTheRecord());
    EXPECT_NE(privateA->profile(), privateB->profile());  // nothing shared between two windows

    BrowserPage sharedA(nullptr);
    BrowserPage sharedB(nullptr);
    EXPECT_FALSE(sharedA.profile()->isOffTheRecord());
    EXPECT_EQ(sharedA.profile(), sharedB.profile());

    QWebEngineProfile own;
    BrowserPage given(nullptr, &own);
    EXPECT_EQ(given.profile(), &own);
}

// A private profile goes with its page; the runtime complains when a profile dies first.
QStringList g_warnings;
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
}

TEST(BrowserPage, PrivateProfileIsReleasedAfterItsPage)
{
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    {
        auto view = std::make_unique<QWebEngineView>();
        auto* page = new BrowserPage(view.get(), BrowserPage::Profile::OffTheRecord);
        view->show();
        ShowStartPage(*page);
    }
    qInstallMessageHandler(previous);
    for (const QString& warning : g_warnings)
        EXPECT_FALSE(warning.contains(QLatin1String("profile"), Qt::CaseInsensitive)) << warning.toStdString();
}

}  // namespace
}  // namespace quillby
