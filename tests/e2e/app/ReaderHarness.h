#pragma once

#include <QLocalSocket>
#include <QProcess>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TeststoreProcess.h"

namespace quillby::e2e {

// The teststore on free ports with a data folder of its own, and a deployment file that points
// the reader at it.
class StoreProcess {
public:
    // `arguments`: the teststore's command line beyond its data folder and ports.
    explicit StoreProcess(std::vector<std::string> arguments = {});
    std::string Http() const { return store_.Http(); }
    std::string HttpsHost() const { return store_.HttpsHost(); }  // host:port of the store API
    std::string ControlGet(const std::string& path) const;  // GET /__control/<path>
    std::string ControlSend(const std::string& verb, const std::string& path, const std::string& body) const;
    std::filesystem::path DeploymentFile() const { return deployment_; }

private:
    test::TeststoreProcess store_;
    std::filesystem::path deployment_;
};

// One run of the reader with the test hook.
class ReaderProcess {
public:
    explicit ReaderProcess(const StoreProcess& store, bool withHook = true);
    ~ReaderProcess();

    void Start();
    // Sends one hook command; the answer line (escapes kept as "\r").
    std::string Command(const std::string& line);
    // Repeats `line` until the answer equals `expected`; false after the time-out.
    bool WaitFor(const std::string& line, const std::string& expected,
                 std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Repeats `line` until `accept` takes the answer; the last answer, or nothing after the time-out.
    std::optional<std::string> WaitUntil(const std::string& line, const std::function<bool(const std::string&)>& accept,
                                         std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Waits for the process to end; its exit code, or -1 when it did not end in time or crashed.
    int WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(40));
    void Kill();
    // The program has ended (exited, crashed or was killed): no answer will come any more.
    bool Ended();
    QProcess& Process() { return process_; }
    // The hook's socket, for a test that opens connections of its own beside the harness's.
    const std::string& HookPath() const { return hookPath_; }
    // The longest a hook command has waited for its answer since the last reset: how long the
    // window's thread went without answering while it was asked.
    std::chrono::milliseconds LongestAnswer() const { return longestAnswer_; }
    const std::string& LongestCommand() const { return longestCommand_; }  // the command that waited it
    void ResetLongestAnswer() { longestAnswer_ = {}; }

private:
    bool Connect();

    QProcess process_;
    QLocalSocket socket_;
    std::string hookPath_;
    std::chrono::milliseconds longestAnswer_ {};
    std::string longestCommand_;
};

// Signs `user` in through the login dialog; waits until the main window runs and takes input.
void SignIn(ReaderProcess& reader, const std::string& user = "demo", const std::string& password = "demo1234");

// A hook answer's parts ("a,b,c"); an empty answer is one empty part.
std::vector<std::string> Split(const std::string& text, char separator);

// The settings file and local database of this test's home.
std::string SettingValue(const std::string& name);
void SetSettingValue(const std::string& name, const std::string& value);
std::string UserField(const std::string& column);
void SetUserField(const std::string& column, const std::string& value);

}  // namespace quillby::e2e
