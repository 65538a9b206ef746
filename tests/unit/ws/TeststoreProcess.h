#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>

namespace quillby::test {

// The local store started as a child process on free ports with its own data folder; stopped
// when this object goes away.
class TeststoreProcess {
public:
    TeststoreProcess(const std::filesystem::path& executable, const std::filesystem::path& dataFolder);
    ~TeststoreProcess();
    TeststoreProcess(const TeststoreProcess&) = delete;
    TeststoreProcess& operator=(const TeststoreProcess&) = delete;

    // Values of its "ready" line: http, https, ca, control, user, password ...
    std::string Ready(const std::string& key) const;
    // host:port of its HTTP and HTTPS listeners.
    std::string HttpHost() const;
    std::string HttpsHost() const;

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;  // its standard output, open while it runs
    std::map<std::string, std::string> ready_;
};

}  // namespace quillby::test
