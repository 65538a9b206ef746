#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillby::test {

// The local store as a child process on free ports with a data folder of its own; the
// constructor returns once it printed its "ready" line, and it is stopped with SIGTERM.
class TeststoreProcess {
public:
    // An empty data folder means a fresh temporary one; an empty executable the teststore of
    // this build.
    explicit TeststoreProcess(std::filesystem::path dataFolder = {}, std::vector<std::string> extraArgs = {},
                              std::filesystem::path executable = {});
    ~TeststoreProcess();
    TeststoreProcess(const TeststoreProcess&) = delete;
    TeststoreProcess& operator=(const TeststoreProcess&) = delete;

    // Sends SIGTERM and waits; returns the exit status (0 for a clean stop).
    int Stop();

    // A value of its "ready" line (http, https, provider, ca, user, password ...); empty if absent.
    std::string Ready(const std::string& key) const;
    const std::string& Http() const { return ready_.at("http"); }
    const std::string& Https() const { return ready_.at("https"); }
    const std::string& Provider() const { return ready_.at("provider"); }
    const std::string& CaFile() const { return ready_.at("ca"); }
    // host:port of its HTTP and HTTPS listeners.
    std::string HttpHost() const;
    std::string HttpsHost() const;
    const std::filesystem::path& DataFolder() const { return data_; }
    std::string ApiUrl() const { return Https() + "/private/nuv/api/released/index.php"; }
    std::string Control() const { return Http() + "/__control"; }
    // From fork to the "ready" line.
    std::chrono::steady_clock::duration StartTime() const { return startTime_; }

    // The teststore executable of this build.
    static std::filesystem::path BuiltExecutable();

private:
    std::filesystem::path data_;
    pid_t pid_ = -1;
    std::map<std::string, std::string> ready_;
    std::chrono::steady_clock::duration startTime_ {};
};

}  // namespace quillby::test
