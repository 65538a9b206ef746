#include "app/startup/SecretFreeMessages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <filesystem>

#include "app/testhook/TestHook.h"
#include "tests/support/TestEnvironment.h"

namespace quillby {
namespace {

TEST(SecretFreeMessages, AddressesLoseWhatCanCarryASecret)
{
    const struct {
        const char* message;
        const char* printed;
    } cases[] = {
        {"Unable to detect a web browser to launch 'https://store.test:8443/buy.php?token=T0K3N&book=1'",
         "Unable to detect a web browser to launch 'https://store.test:8443/buy.php?…'"},
        {"load failed http://ann:secret@partner.test/page#code=XYZ now", "load failed http://partner.test/page?… now"},
        {"two: https://a.test/x?code=1 and file:///tmp/book.nuv", "two: https://a.test/x?… and file:///tmp/book.nuv"},
        {"no address here, only text: token=T0K3N stays as the caller wrote it",
         "no address here, only text: token=T0K3N stays as the caller wrote it"},
        {"https://plain.test/path", "https://plain.test/path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(WithoutAddressSecrets(QString::fromUtf8(c.message)).toStdString(), c.printed);
    }
}

QStringList g_printed;
void Capture(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_printed << message;
}

TEST(SecretFreeMessages, EveryQtMessageGoesThroughTheFilter)
{
    qInstallMessageHandler(Capture);
    InstallSecretFreeMessages();
    qWarning("Unable to detect a web browser to launch '%s'", "https://store.test/buy?token=T0K3N");
    qInstallMessageHandler(nullptr);
    ASSERT_EQ(g_printed.size(), 1);
    EXPECT_FALSE(g_printed[0].contains(QStringLiteral("T0K3N"))) << g_printed[0].toStdString();
    EXPECT_TRUE(g_printed[0].contains(QStringLiteral("https://store.test/buy"))) << g_printed[0].toStdString();
}

// The test socket never lands in the system's temporary folder and never replaces a file.
TEST(TestHookPath, OnlyAnAbsolutePathWhereNothingIsYet)
{
    const std::filesystem::path folder = test::MakeTempDir("hook");
    QFile existing(QString::fromStdString((folder / "file").string()));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    std::filesystem::create_symlink(folder / "nowhere", folder / "dangling");
    const struct {
        std::string path;
        bool accepted;
    } cases[] = {
        {"hook.sock", false},
        {"./hook.sock", false},
        {(folder / "file").string(), false},
        {folder.string(), false},
        {(folder / "dangling").string(), false},
        {(folder / "hook.sock").string(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TestHook::RefusalFor(QString::fromStdString(c.path)).isEmpty(), c.accepted);
    }
}

}  // namespace
}  // namespace quillby
