// Starts the reader while this process holds its instance lock, as a second instance would
// meet it, and times how long it takes to leave; beside it, the baseline: /bin/true, a process
// that loads nothing. Each figure is the median of the runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/paths/DataFolders.h"

extern char** environ;

namespace {

double RunMs(const char* program)
{
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program), nullptr};
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "%s ended with status %d\n", program, status);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(const char* program, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(RunMs(program));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main()
{
    // A private home, so the real reader's lock and data are never touched.
    char folder[] = "/tmp/quillby-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    setenv("HOME", folder, 1);
    setenv("XDG_DATA_HOME", (std::string(folder) + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);
    quillby::EnsureDataFolder();
    const int fd = open(quillby::GetInstanceLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0)
        return 1;

    const int runs = 21;
    const double baseline = Median("/bin/true", runs);
    const double second = Median(QUILLBY_NUV, runs);
    std::printf("second instance leaves after %.1f ms (median of %d); baseline /bin/true %.1f ms\n", second, runs,
                baseline);
    close(fd);
    std::system((std::string("rm -rf ") + folder).c_str());
    return 0;
}
