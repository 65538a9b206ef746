/*
 * Runs the test store and the program side by side and talks to the program through its test hook,
 * a local socket that takes one text command per line and answers with one line. StoreProcess
 * writes a deployment file that points every host at the store. ReaderProcess passes that file and
 * a fresh hook path to the program through environment variables, starts it, and connects on the
 * first Command. WaitFor and WaitUntil repeat a command every 50 ms until the answer matches or
 * the program ends; the free functions read and write the same settings and users table the
 * program uses.
 */
#include "tests/e2e/app/ReaderHarness.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "core/db/LocalDatabase.h"
#include "core/settings/Settings.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TeststoreHttp.h"

namespace quillby::e2e {

namespace fs = std::filesystem;

StoreProcess::StoreProcess(std::vector<std::string> arguments)
    : store_({}, std::move(arguments)), deployment_(store_.DataFolder() / "deployment.conf")
{
    const std::string httpsHost = store_.HttpsHost();
    std::ofstream out(deployment_);
    out << "store_api_host = " << httpsHost << "\nstore_api_http_host = " << store_.HttpHost()
        << "\nstore_web_host = " << httpsHost << "\npartner_host = " << httpsHost << "\ndownload_host = " << httpsHost
        << "\nsignin_host = localhost:" << httpsHost.substr(httpsHost.find(':') + 1)
        << "\nsignin_app_id = quillby-demo\nsignin_app_secret = quillby-demo-secret"
        << "\nca_bundle = " << store_.CaFile() << "\nverify_code_word = QuillbyDemo\n";
}

std::string StoreProcess::ControlGet(const std::string& path) const
{
    return test::HttpSend("GET", store_.Control() + "/" + path).body;
}

std::string StoreProcess::ControlSend(const std::string& verb, const std::string& path, const std::string& body) const
{
    // Control bodies are JSON; as a form they would be cut off at the server's form limit (8 KB).
    if (verb == "POST")
        return test::HttpPost(store_.Control() + "/" + path, body, "application/json").body;
    // Other verbs go through HttpSend with the body as it is.
    return test::HttpSend(verb, store_.Control() + "/" + path, body).body;
}

ReaderProcess::ReaderProcess(const StoreProcess& store, bool withHook)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLBY_DEPLOYMENT"), QString::fromStdString(store.DeploymentFile().string()));
    if (withHook) {
        // Each program gets its own temporary directory, so two programs never share a socket
        // path.
        hookPath_ = (test::MakeTempDir("hook") / "hook.sock").string();
        environment.insert(QStringLiteral("QUILLBY_TEST_HOOK"), QString::fromStdString(hookPath_));
    } else {
        // Without a hook the variable is removed, so a value inherited from the test's environment
        // cannot open one.
        environment.remove(QStringLiteral("QUILLBY_TEST_HOOK"));
    }
    process_.setProcessEnvironment(environment);
    process_.setProgram(QString::fromStdString((test::TestEnvironment::ProgramDir() / "nuv").string()));
    // The program's stdout and stderr go straight to the test's output.
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
}

ReaderProcess::~ReaderProcess()
{
    // A program that is still running is killed and waited for up to 10 s, so a failed test does
    // not leave it behind.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

void ReaderProcess::Start()
{
    process_.start();
    if (!process_.waitForStarted(10000))
        throw std::runtime_error("nuv did not start");
}

bool ReaderProcess::Connect()
{
    if (socket_.state() == QLocalSocket::ConnectedState)
        return true;
    // The program opens the socket once it has set up its forms; until then, try again.
    for (int attempt = 0; attempt < 200; ++attempt) {
        socket_.connectToServer(QString::fromStdString(hookPath_));
        if (socket_.waitForConnected(1000))
            return true;
        if (process_.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(50);
    }
    return false;
}

std::string ReaderProcess::Command(const std::string& line)
{
    if (!Connect())
        return "ERR not connected";
    const auto sent = std::chrono::steady_clock::now();
    socket_.write(QByteArray::fromStdString(line + "\n"));
    socket_.flush();
    // Each wait lasts up to 20 s and starts again after every partial read, until a whole line is
    // buffered.
    while (!socket_.canReadLine()) {
        if (!socket_.waitForReadyRead(20000))
            return "ERR no answer";
    }
    // The time from the write to the whole answer is kept with its command whenever it beats the
    // longest so far; LongestAnswer and LongestCommand read these.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    if (waited > longestAnswer_) {
        longestAnswer_ = waited;
        longestCommand_ = line;
    }
    // readLine keeps the trailing "\n", which chopped(1) removes.
    return socket_.readLine().chopped(1).toStdString();
}

bool ReaderProcess::WaitFor(const std::string& line, const std::string& expected, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The loop stops as soon as the program has ended, so a crashed program does not use up the
    // whole limit.
    while (std::chrono::steady_clock::now() < deadline && !Ended()) {
        if (Command(line) == expected)
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Like WaitFor, but any answer the predicate accepts ends the wait and is returned; it gives
// nullopt on timeout or exit.
std::optional<std::string> ReaderProcess::WaitUntil(const std::string& line,
                                                    const std::function<bool(const std::string&)>& accept,
                                                    std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline && !Ended()) {
        std::string answer = Command(line);
        if (accept(answer))
            return answer;
        QThread::msleep(50);
    }
    return std::nullopt;
}

bool ReaderProcess::Ended()
{
    // Without an event loop the process's state is brought up to date only by a wait.
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(0);
}

int ReaderProcess::WaitForExit(std::chrono::milliseconds limit)
{
    // -1 stands for both a timeout and a crash, so a test that expects 0 fails in either case.
    if (!process_.waitForFinished(static_cast<int>(limit.count())))
        return -1;
    if (process_.exitStatus() != QProcess::NormalExit)
        return -1;
    return process_.exitCode();
}

void ReaderProcess::Kill()
{
    process_.kill();
    process_.waitForFinished(10000);
    // The socket is aborted without waiting; Connect sees it is no longer connected and tries to
    // connect again.
    socket_.abort();
}

std::string SettingValue(const std::string& name)
{
    return GetRegistryString(name);
}

void SetSettingValue(const std::string& name, const std::string& value)
{
    SetRegistryString(name, value);
}

std::string UserField(const std::string& column)
{
    // A new LocalDatabase is opened on each call, reading the same table the program writes.
    return LocalDatabase().GetUserField(column);
}

void SetUserField(const std::string& column, const std::string& value)
{
    LocalDatabase().SetUserField(column, value);
}

void SignIn(ReaderProcess& reader, const std::string& user, const std::string& password)
{
    ASSERT_TRUE(reader.WaitFor("state", "login"));
    ASSERT_TRUE(reader.WaitFor("visible FormLogin", "1"));
    ASSERT_EQ(reader.Command("type Edit_User " + user), "OK");
    ASSERT_EQ(reader.Command("type Edit_Password " + password), "OK");
    ASSERT_EQ(reader.Command("click Button_Login"), "OK");
    // If the running state never comes, the failure message shows the message box text, which
    // usually holds the refusal.
    ASSERT_TRUE(reader.WaitFor("state", "running", std::chrono::seconds(40))) << reader.Command("msgbox");
    ASSERT_TRUE(reader.WaitFor("enabled FormMain", "1"));
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Empty parts are kept: "a,,b" gives {"a", "", "b"}, "a," gives {"a", ""}, and "" gives {""};
    // when no separator is left, end becomes text.size().
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace quillby::e2e
