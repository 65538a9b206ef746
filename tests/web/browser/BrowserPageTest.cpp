/*
 * Drives BrowserPage through real loads in a shown QWebEngineView and checks two things: what the
 * user ends up reading, and whether errorPageShown fires. The helpers wait on local event loops.
 * ShowStartPage first puts a known page in place. LoadAndWait returns the first load status that
 * is not "started". PlainText fetches the rendered text asynchronously. Local servers produce each
 * outcome: RawServer replies with fixed HTTP bytes or resets the connection, ClosedPort yields a
 * port that refuses connections, a silent server never answers, and the HTTPS fixture runs the
 * local store with its own CA.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "engines/browser/BrowserPage.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TeststoreProcess.h"

namespace quillby {
namespace {

// Upper bound in milliseconds for every wait on a load, signal or connection in this file; a wait
// that runs out fails its assertion instead of hanging the test.
constexpr int kLoadTimeoutMs = 30000;
// The page shown for a server that cannot be reached, as the user reads it (three spaces).
const QString kErrorText = QString::fromUtf8("Cannot connect to server.   ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้");

// A port on 127.0.0.1 on which nothing listens: bound once, then released.
quint16 ClosedPort()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port. Reading the number before close keeps it after the
    // listener is gone, so later connections to it are refused.
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Blocks until the asynchronous toPlainText callback delivers the text, running a local event loop
// meanwhile so the web engine can answer.
QString PlainText(QWebEnginePage& page)
{
    std::optional<QString> text;
    QEventLoop loop;
    page.toPlainText([&](const QString& result) {
        text = result;
        loop.quit();
    });
    // Skips exec when the callback already ran, because a quit issued before exec does not stop a
    // later exec and the loop would wait to the end.
    if (!text)
        loop.exec();
    return *text;
}

// Loads a small page and waits for it.
void ShowStartPage(QWebEnginePage& page)
{
    // The spy exists before setHtml, so a loadFinished emitted quickly is still caught.
    QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
    page.setHtml(QStringLiteral("<html><body>start page</body></html>"));
    ASSERT_TRUE(finished.wait(kLoadTimeoutMs));
    // The argument is the ok flag. The start page must load, so later checks can tell a kept page
    // ("start page") from a replaced one.
    ASSERT_TRUE(finished.last().at(0).toBool());
}

// Records the states the page's main-frame loads pass through.
struct LoadRecorder {
    // The lambda captures this, so the recorder must stay alive as long as the page can emit
    // loadingChanged; the page is the connection's context.
    explicit LoadRecorder(QWebEnginePage& page)
    {
        QObject::connect(&page, &QWebEnginePage::loadingChanged, &page,
                         [this](const QWebEngineLoadingInfo& info) { statuses.push_back(info.status()); });
    }
    bool Saw(QWebEngineLoadingInfo::LoadStatus status) const
    {
        return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    }
    // Every status in the order it was emitted, duplicates kept, LoadStartedStatus included.
    std::vector<QWebEngineLoadingInfo::LoadStatus> statuses;
};

// Loads the URL and waits until the main frame's load has ended one way or another.
QWebEngineLoadingInfo::LoadStatus LoadAndWait(QWebEnginePage& page, const QUrl& url)
{
    // Stays empty until a status other than LoadStartedStatus arrives. If the timeout fires first,
    // LoadStartedStatus is returned, meaning the load never ended.
    std::optional<QWebEngineLoadingInfo::LoadStatus> ended;
    QEventLoop loop;
    // The timer and the connection both use the loop as context, so both are dropped when the loop
    // is destroyed on return and cannot touch these locals later.
    QTimer::singleShot(kLoadTimeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(&page, &QWebEnginePage::loadingChanged, &loop, [&](const QWebEngineLoadingInfo& info) {
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus) {
            ended = info.status();
            loop.quit();
        }
    });
    // The load starts only after connecting, so its end status cannot be missed.
    page.load(url);
    loop.exec();
    return ended.value_or(QWebEngineLoadingInfo::LoadStartedStatus);
}

// A server on 127.0.0.1 that answers every request with the same raw bytes, or resets the
// connection once the request arrived when there are none.
class RawServer {
public:
    explicit RawServer(QByteArray reply) : reply_(std::move(reply))
    {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        // Drains every pending connection in one signal, since several may be queued before the
        // handler runs.
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // The socket is the context, so this handler goes away with the socket.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (reply_.isEmpty()) {
                        socket->abort();  // unread request bytes make the close a reset
                        return;
                    }
                    // The request is read and ignored; every request gets the same reply whatever
                    // its path or method.
                    socket->readAll();
                    socket->write(reply_);
                    // Closing after the write matches the Connection: close header, so the client
                    // sees the whole body and then the end of the stream.
                    socket->disconnectFromHost();
                });
                // Each socket is deleted once the peer has disconnected.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // The port is the one chosen at listen; the path is never looked at by the server.
    QUrl Url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/page").arg(server_.serverPort())); }

private:
    // An empty reply means reset instead of answer.
    QByteArray reply_;
    QTcpServer server_;
};

// Builds a complete HTTP/1.1 response: the header block as Latin-1 followed by the raw body.
// Content-Length is the body's byte count, so a 40-byte body gives "Content-Length: 40" and the
// client knows where the body ends.
QByteArray HttpReply(int status, const char* reason, const QByteArray& body)
{
    return QStringLiteral("HTTP/1.1 %1 %2\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: %3\r\n"
                          "Connection: close\r\n\r\n")
               .arg(status)
               .arg(QLatin1String(reason))
               .arg(body.size())
               .toLatin1() +
        body;
}

// A server error status with its own HTML body must be shown as sent, not replaced by the fixed
// message, so errorPageShown stays silent for every row.
TEST(BrowserPage, ShowsTheServersOwnPageForAnErrorStatus)
{
    const struct {
        int status;
        const char* reason;
        const char* text;
    } rows[] = {
        {404, "Not Found", "No such book on this shelf"},
        {500, "Internal Server Error", "The store is resting"},
        {503, "Service Unavailable", "Back soon"},
    };
    for (const auto& row : rows) {
        // Failures are labelled with the row's status.
        SCOPED_TRACE(row.status);
        QWebEngineView view;
        auto* page = new BrowserPage(&view, BrowserPage::Profile::OffTheRecord);
        view.show();
        // The start page goes first, so the text check passes only if the server's page replaced
        // it.
        ShowStartPage(*page);
        QSignalSpy shown(page, &BrowserPage::errorPageShown);
        RawServer server(
            HttpReply(row.status, row.reason, QByteArray("<html><body><p>") + row.text + "</p></body></html>"));
        // The returned status is not checked; only the shown text and the signal count matter
        // here.
        LoadAndWait(*page, server.Url());
        EXPECT_EQ(PlainText(*page).toStdString(), row.text);
        EXPECT_EQ(shown.size(), 0);
    }
}

// With an empty reply the server resets the connection once the request arrives, and that must
// lead to the fixed message page.
TEST(BrowserPage, ADroppedConnectionShowsTheFixedMessage)
{
    QWebEngineView view;
    auto* page = new BrowserPage(&view, BrowserPage::Profile::OffTheRecord);
    view.show();
    ShowStartPage(*page);
    RawServer server {QByteArray()};
    QSignalSpy shown(page, &BrowserPage::errorPageShown);
    page->load(server.Url());
    // The loadFinished spy is created only after errorPageShown, so its wait is for a loadFinished
    // emitted later than the signal.
    ASSERT_TRUE(shown.wait(kLoadTimeoutMs));
    QSignalSpy finished(page, &QWebEnginePage::loadFinished);
    ASSERT_TRUE(finished.wait(kLoadTimeoutMs));
    EXPECT_EQ(PlainText(*page), kErrorText);
}

// The local store over HTTPS, with the CA it made at start.
class BrowserPageOverHttps : public ::testing::Test {
protected:
    // Built from the store's HTTPS base address; every call gives the same URL, which the tests
    // compare with errorPageShown's argument.
    QUrl StorePage() const
    {
        return QUrl(QString::fromStdString(store_.Https() + "/page_redirect.php?action=facebook_redirect"));
    }
    // The store process lives for the whole test and supplies both the HTTPS address and the CA
    // file.
    test::TeststoreProcess store_;
};

TEST_F(BrowserPageOverHttps, ShowsAPageWhoseCertificateComesFromTheBundle)
{
    QWebEngineView view;
    auto* page = new BrowserPage(&view, BrowserPage::Profile::OffTheRecord);
    // The bundle is set before the first load, so that load's certificate check already uses it.
    page->SetCaBundle(QString::fromStdString(store_.CaFile()));
    view.show();
    QSignalSpy shown(page, &BrowserPage::errorPageShown);
    EXPECT_EQ(LoadAndWait(*page, StorePage()), QWebEngineLoadingInfo::LoadSucceededStatus);
    EXPECT_EQ(PlainText(*page).toStdString(), "Thank you for sharing!");
    EXPECT_EQ(shown.size(), 0);
}

TEST_F(BrowserPageOverHttps, RefusesACertificateFromAnotherCa)
{
    const std::filesystem::path folder = test::MakeTempDir("bundles");
    // A CA that even carries the store CA's name, but not its key.
    test::WritePemFile(folder / "other.pem", {test::MakeTestAuthority("Quillby teststore CA")});
    // Two cases must both refuse the store's certificate: a bundle holding only a foreign CA with
    // the same name, and an empty bundle path.
    for (const QString& bundle : {QString::fromStdString((folder / "other.pem").string()), QString()}) {
        SCOPED_TRACE(bundle.toStdString());
        QWebEngineView view;
        auto* page = new BrowserPage(&view, BrowserPage::Profile::OffTheRecord);
        page->SetCaBundle(bundle);
        view.show();
        ShowStartPage(*page);
        QSignalSpy shown(page, &BrowserPage::errorPageShown);
        page->load(StorePage());
        ASSERT_TRUE(shown.wait(kLoadTimeoutMs));
        // The signal's argument is the URL that failed, and it must be the one requested.
        EXPECT_EQ(shown.last().at(0).toUrl(), StorePage());
        QSignalSpy finished(page, &QWebEnginePage::loadFinished);
        ASSERT_TRUE(finished.wait(kLoadTimeoutMs));
        EXPECT_EQ(PlainText(*page), kErrorText);
    }
}

TEST(BrowserPage, RefusedConnectionShowsTheFixedMessage)
{
    QWebEngineView view;
    auto* page = new BrowserPage(&view, BrowserPage::Profile::OffTheRecord);
    view.resize(800, 600);
    view.show();
    ShowStartPage(*page);

    // ClosedPort gives a port nothing listens on, so the connection is refused.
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

    // ErrorText is checked against the constant, so the displayed text and the static accessor
    // cannot drift apart.
    EXPECT_EQ(BrowserPage::ErrorText(), kErrorText);
    EXPECT_EQ(PlainText(*page).toStdString(), kErrorText.toStdString());  // the three spaces stay
    // Exactly one signal for the one failed load.
    EXPECT_EQ(shown.size(), 1);
}

// Refuses every navigation to the "stop" path, as a screen that handles a link itself does.
class RefusingPage : public BrowserPage {
public:
    using BrowserPage::BrowserPage;

protected:
    // Returns false for the /stop path only; every other URL goes through BrowserPage's own
    // decision.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (url.path() == QLatin1String("/stop"))
            return false;
        return BrowserPage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

// Neither a refused navigation nor a user stop may show an error page, and the start page must
// stay.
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
    // The closed port means no server could answer even if the navigation went ahead.
    page->load(QUrl(QStringLiteral("http://127.0.0.1:%1/stop").arg(ClosedPort())));
    ASSERT_TRUE(finished.wait(kLoadTimeoutMs));
    // The refused navigation ends as stopped.
    EXPECT_TRUE(recorder.Saw(QWebEngineLoadingInfo::LoadStoppedStatus));

    // A load stopped while the server has not answered yet.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Accepted sockets are held open and never read or answered, so the load stays pending; the
    // unique_ptrs delete them when the test ends.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            held.emplace_back(socket);
    });
    QSignalSpy connected(&silent, &QTcpServer::newConnection);
    page->load(QUrl(QStringLiteral("http://127.0.0.1:%1/slow").arg(silent.serverPort())));
    // Waiting for the connection ensures the load has reached the server before Stop is triggered.
    ASSERT_TRUE(connected.wait(kLoadTimeoutMs));
    finished.clear();
    page->triggerAction(QWebEnginePage::Stop);
    ASSERT_TRUE(finished.wait(kLoadTimeoutMs));
    // The stopped load must not be reported as failed.
    EXPECT_FALSE(recorder.Saw(QWebEngineLoadingInfo::LoadFailedStatus));

    EXPECT_EQ(shown.size(), 0);
    EXPECT_EQ(PlainText(*page).toStdString(), "start page");
}

// Off-the-record pages each get their own profile; pages built without a profile choice share one
// profile that is not off the record; a given profile is used as is.
TEST(BrowserPage, ProfilesAndContextMenu)
{
    QWebEngineView first;
    QWebEngineView second;
    auto* privateA = new BrowserPage(&first, BrowserPage::Profile::OffTheRecord);
    auto* privateB = new BrowserPage(&second, BrowserPage::Profile::OffTheRecord);
    // The constructor installs the page in its view and turns off the view's context menu.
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
// Collects every message above debug and info level, so the test can look for profile complaints.
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
}

TEST(BrowserPage, PrivateProfileIsReleasedAfterItsPage)
{
    g_warnings.clear();
    // The previous handler is kept and put back after the block, so later tests log as before.
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    {
        // The view is destroyed at the block's end together with its page and private profile; any
        // warning emitted then is collected.
        auto view = std::make_unique<QWebEngineView>();
        auto* page = new BrowserPage(view.get(), BrowserPage::Profile::OffTheRecord);
        view->show();
        ShowStartPage(*page);
    }
    qInstallMessageHandler(previous);
    // Only warnings that mention "profile", in any letter case, fail the test.
    for (const QString& warning : g_warnings)
        EXPECT_FALSE(warning.contains(QLatin1String("profile"), Qt::CaseInsensitive)) << warning.toStdString();
}

}  // namespace
}  // namespace quillby
