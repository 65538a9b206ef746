/*
 * Starts the store executable as a forked child whose standard output is piped back, waits up to
 * 30 seconds for a line beginning "ready ", and keeps that line's space-separated key=value words
 * in a map that the accessors read. The URLs in that line are cut down to host:port by HostOf.
 * Stop sends SIGTERM, reaps the child and marks the object as stopped, so the destructor's later
 * call does nothing. When the ready line never comes, the constructor stops the child before it
 * throws.
 */
#include "tests/support/TeststoreProcess.h"

#include "tests/support/TestEnvironment.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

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

// Reads lines from `fd` until one starts with "ready "; empty after the deadline or at its end.
std::string ReadReadyLine(int fd, std::chrono::steady_clock::time_point deadline)
{
    std::string buffered;
    for (;;) {
        // Checks each complete line and erases it once checked; a partial last line stays buffered
        // until more bytes arrive, and a matching line is returned without its newline.
        for (size_t end; (end = buffered.find('\n')) != std::string::npos; buffered.erase(0, end + 1)) {
            if (buffered.rfind("ready ", 0) == 0)
                return buffered.substr(0, end);
        }
        pollfd p {fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // The wait is recomputed from the deadline on every pass, so the total wait never exceeds
        // it; a poll timeout or error gives the empty result.
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            return {};
        char chunk[512];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // Zero bytes means end of file: the child closed its output or exited before it printed a
        // ready line.
        if (n <= 0)
            return {};
        buffered.append(chunk, static_cast<size_t>(n));
    }
}

}  // namespace

fs::path TeststoreProcess::BuiltExecutable()
{
    return QUILLBY_TESTSTORE_EXE;
}

TeststoreProcess::TeststoreProcess(fs::path dataFolder, std::vector<std::string> extraArgs, fs::path executable)
    : data_(dataFolder.empty() ? MakeTempDir("store") / "data" : std::move(dataFolder))
{
    if (executable.empty())
        executable = BuiltExecutable();
    // The child gets the executable path as argv[0], then "--data" and the folder, then the extra
    // arguments in their given order.
    std::vector<std::string> args {executable.string(), "--data", data_.string()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe");
    // Taken before the fork, so StartTime covers fork, exec and the store's own start-up.
    const auto started = std::chrono::steady_clock::now();
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork");
    // In the child, stdout becomes the pipe's write end and both original descriptors are closed,
    // so the dup'd one is the child's only handle on the pipe.
    if (pid_ == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        // The pointers point into the strings of args, which stay alive in the child until execv
        // replaces it; execv uses the path as given, without a PATH search.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // A failed exec ends the child at once; the parent then reads end of file, gets an empty
        // line and throws.
        _exit(127);
    }
    ::close(pipeFds[1]);
    // The store prints nothing after this line and ignores SIGPIPE, so the pipe can go.
    const std::string line = ReadReadyLine(pipeFds[0], started + std::chrono::seconds(30));
    startTime_ = std::chrono::steady_clock::now() - started;
    ::close(pipeFds[0]);
    // A constructor that throws gets no destructor call, so the child must be stopped here or it
    // would keep running.
    if (line.empty()) {
        Stop();
        throw std::runtime_error("teststore did not get ready: " + executable.string());
    }
    // Skips the six characters of "ready "; words without '=' are ignored, and a repeated key
    // keeps its last value.
    std::istringstream words(line.substr(6));
    std::string word;
    while (words >> word) {
        const size_t eq = word.find('=');
        if (eq != std::string::npos)
            ready_[word.substr(0, eq)] = word.substr(eq + 1);
    }
}

TeststoreProcess::~TeststoreProcess()
{
    Stop();
}

int TeststoreProcess::Stop()
{
    // Already stopped, or never started: nothing to signal or reap.
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // A normal exit gives its exit code; death by a signal gives 128 plus its number, e.g. 143 for
    // SIGTERM (15).
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string TeststoreProcess::Ready(const std::string& key) const
{
    const auto it = ready_.find(key);
    // A missing key gives empty text here, while Http, Https, Provider and CaFile use at() and
    // throw instead.
    return it == ready_.end() ? std::string() : it->second;
}

std::string TeststoreProcess::HttpHost() const
{
    return HostOf(Ready("http"));
}
std::string TeststoreProcess::HttpsHost() const
{
    return HostOf(Ready("https"));
}

}  // namespace quillby::test
