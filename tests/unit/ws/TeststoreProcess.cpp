/*
 * Starts the store executable as a child process with "--data" and its folder, then reads the
 * child's standard output until a line whose first word is "ready". That line's key=value words
 * are kept for Ready, HttpHost and HttpsHost. The constructor blocks until that line arrives or
 * output ends. The destructor sends SIGTERM, reaps the child and only then closes the pipe.
 */
#include "TeststoreProcess.h"

#include <csignal>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quillby::test {
namespace {

std::string HostOf(const std::string& url)
{
    const auto start = url.find("://");
    if (start == std::string::npos)
        return url;
    const std::string rest = url.substr(start + 3);
    return rest.substr(0, rest.find('/'));
}

}  // namespace

TeststoreProcess::TeststoreProcess(const std::filesystem::path& executable, const std::filesystem::path& dataFolder)
{
    int out[2];
    if (::pipe(out) != 0)
        throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork");
    // In the child, stdout is redirected to the pipe's write end. If execl fails, exit code 127
    // closes the pipe, so the parent sees end of output and throws.
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const std::string exe = executable.string();
        const std::string data = dataFolder.string();
        ::execl(exe.c_str(), exe.c_str(), "--data", data.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // Everything up to the "ready" line; the pipe stays open so later output never blocks it.
    FILE* stream = output_ = ::fdopen(out[0], "r");
    char line[4096];
    while (stream != nullptr && std::fgets(line, sizeof line, stream) != nullptr) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        // Lines are read up to 4096 bytes each; those not starting with "ready" are skipped, and
        // the first ready line ends the reading.
        if (word != "ready")
            continue;
        while (words >> word) {
            const auto eq = word.find('=');
            if (eq != std::string::npos)
                ready_[word.substr(0, eq)] = word.substr(eq + 1);
        }
        break;
    }
    // A throwing constructor runs no destructor, so the child is killed and reaped here. This also
    // covers a ready line that had no key=value word.
    if (ready_.empty()) {
        if (stream != nullptr)
            std::fclose(stream);
        output_ = nullptr;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        throw std::runtime_error("teststore did not become ready: " + executable.string());
    }
}

TeststoreProcess::~TeststoreProcess()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (output_ != nullptr)
        std::fclose(output_);
}

std::string TeststoreProcess::Ready(const std::string& key) const
{
    const auto it = ready_.find(key);
    // A key the ready line did not carry yields an empty string.
    return it == ready_.end() ? std::string() : it->second;
}

std::string TeststoreProcess::HttpHost() const { return HostOf(Ready("http")); }
std::string TeststoreProcess::HttpsHost() const { return HostOf(Ready("https")); }

}  // namespace quillby::test
